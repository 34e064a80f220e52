#include "player/LivePlayerView.h"

#include "player/LiveAuthentication.h"
#include "player/LiveControlView.h"
#include "player/LivePlayerTrack.h"
#include "player/PlayerViewSupport.h"
#include "player/QKVideoPlayer.h"
#include "player/VideoSource.h"

#include "uikit/CursorVisibility.h"

LivePlayerView::LivePlayerView(QWidget *parent) : QKVideoPlayerViewTemple(parent) {
    setObjectName(QStringLiteral("LivePlayerView"));
    m_layer = createPlayerLayerView();
    m_controlView = new LiveControlView(this);
    awakeFromNib();
    m_controlView->setDelegate(this);
    PlayerViewSupport::trackMouseMoves(this);
}

LivePlayerView::~LivePlayerView() {
    PlayerViewSupport::stopTrackingMouseMoves(this);
}

void LivePlayerView::resizeEvent(QResizeEvent *event) {
    QKVideoPlayerViewTemple::resizeEvent(event);
    m_layer->setGeometry(rect());
    if (m_controlView)
        m_controlView->setGeometry(rect());
}

bool LivePlayerView::eventFilter(QObject *watched, QEvent *event) {
    if (PlayerViewSupport::isMouseMoveOver(this, watched, event))
        mouseMoved();
    return false;
}

void LivePlayerView::initVideoView(QKVideoPlayerTrackDelegate *track) {
    setControlHideCountdown(0);
    auto *live = dynamic_cast<LivePlayerTrack *>(track);
    const auto object = live ? live->liveObject() : nullptr;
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
        PlayerViewSupport::showSpinner(m_controlView);
        break;
    case QKVideoPlayerStatePlaying:
        PlayerViewSupport::removeSpinner(m_controlView);
        break;
    default:
        break;
    }
}

void LivePlayerView::hideControlsIfNecessary() {
    if (PlayerViewSupport::countQuietTick(this) && m_controlView)
        m_controlView->setControlViewHidden(true);
}

void LivePlayerView::mouseMoved() {
    setControlHideCountdown(0);
    if (m_controlView && m_controlView->isHidden())
        m_controlView->setControlViewHidden(false);
    CursorVisibility::unhide(this);
}

void LivePlayerView::controlViewClickButton(qint64 tag) {
    setControlHideCountdown(0);
    VideoPlayerViewDelegate *owner = delegate();
    switch (tag) {
    case PlayerControlView::ControlButtonBack:
        if (owner)
            owner->controlEvent(PlayerControlEventLeave);
        break;
    case PlayerControlView::ControlButtonPlay:
        if (owner)
            owner->controlEvent(PlayerControlEventPlay);
        break;
    case PlayerControlView::ControlButtonDefinition:
        if (owner)
            owner->controlEvent(PlayerControlEventDefinition);
        break;
    case PlayerControlView::ControlButtonVolume:
        if (owner)
            owner->controlEvent(PlayerControlEventVolume);
        break;
    case PlayerControlView::ControlButtonStop:
        PlayerViewSupport::removeSpinner(m_controlView);
        if (owner)
            owner->controlEvent(PlayerControlEventPause);
        break;
    case PlayerControlView::ControlButtonPanel:
        if (owner)
            owner->controlEvent(PlayerControlEventPanel);
        break;
    default:
        break;
    }
}

void LivePlayerView::controlViewChoiceDefine(qint32 definition) {
    if (delegate())
        delegate()->videoQualityButtonTapped(definition);
}
