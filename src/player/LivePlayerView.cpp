/*
 * Connects the live control bar with the engine and the screen. Engine calls come in through
 * initVideoView() and freshPlayerState(), which fill the bar and switch the spinner. Clicks come
 * in as tags through controlViewClickButton() and leave as control events for the screen to act
 * on.
 */
#include "player/LivePlayerView.h"

#include "player/LiveAuthentication.h"
#include "player/LiveControlView.h"
#include "player/LivePlayerTrack.h"
#include "player/QKVideoPlayer.h"
#include "player/VideoSource.h"

LivePlayerView::LivePlayerView(QWidget *parent) : ControlledPlayerView(parent) {
    setObjectName(QStringLiteral("LivePlayerView"));
    m_controlView = new LiveControlView(this);
    setControlBar(m_controlView);
}

void LivePlayerView::initVideoView(QKVideoPlayerTrackDelegate *track) {
    setControlHideCountdown(0);
    auto *live = dynamic_cast<LivePlayerTrack *>(track);
    const auto object = live ? live->liveObject() : nullptr;
    // A track of another type or one without an answer leaves the bar's title and definitions as
    // they were.
    if (!object || !m_controlView)
        return;
    m_controlView->setDefineButton(object->videoSources().objects<VideoSource>(),
                                   live->defineType());
    m_controlView->setVideoTitle(object->videoName());
}

void LivePlayerView::freshPlayerState(qint32, qint32 newState) {
    m_videoPlayerState = newState;
    switch (newState) {
    case QKVideoPlayerStateLoading:
    case QKVideoPlayerStateSuspend:
    case QKVideoPlayerStateSeeking:
        showSpinner();
        break;
    case QKVideoPlayerStatePlaying:
        removeSpinner();
        break;
    // Other states leave the spinner as it is, so an engine that stops while loading does not
    // remove it here.
    default:
        break;
    }
}

void LivePlayerView::controlViewClickButton(qint64 tag) {
    setControlHideCountdown(0);
    switch (tag) {
    case PlayerControlView::ControlButtonBack:
        sendControlEvent(PlayerControlEventLeave);
        break;
    case PlayerControlView::ControlButtonPlay:
        sendControlEvent(PlayerControlEventPlay);
        break;
    case PlayerControlView::ControlButtonDefinition:
        sendControlEvent(PlayerControlEventDefinition);
        break;
    case PlayerControlView::ControlButtonVolume:
        sendControlEvent(PlayerControlEventVolume);
        break;
    case PlayerControlView::ControlButtonStop:
        // A stop during loading has to clear the spinner itself, since freshPlayerState() does so
        // just for the playing state.
        removeSpinner();
        sendControlEvent(PlayerControlEventPause);
        break;
    case PlayerControlView::ControlButtonPanel:
        sendControlEvent(PlayerControlEventPanel);
        break;
    default:
        break;
    }
}
