/*
 * Links the engine's hooks to the on-demand control bar, and the bar's buttons to control events
 * for the owner. Engine states arrive in freshPlayerState() and times in durationDidLoad(); clicks
 * and seeks come back through the controlViewClickButton() and controlViewSliderFinished() calls.
 * m_isPlaying joins the two directions: a scrub clears it, which stops time updates on the bar and
 * lets the seek through, and the next Playing state sets it again.
 */
#include "player/VideoPlayerView.h"

#include "player/QKVideoPlayer.h"
#include "player/VideoAuthentication.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoSource.h"

#include <QTimer>

VideoPlayerView::VideoPlayerView(QWidget *parent) : ControlledPlayerView(parent) {
    setObjectName(QStringLiteral("VideoPlayerView"));
    // The member is a QPointer and reads null once the bar is deleted, hence the tests before its
    // use in the hooks.
    m_controlView = new VideoControlView(this);
    setControlBar(m_controlView);
}

void VideoPlayerView::initLoadingView() {
    ControlledPlayerView::initLoadingView();
    m_isPlaying = false;
    m_isLoading = true;
    // With a duration of 0 the play button does nothing until durationDidLoad() brings a real one.
    m_duration = 0;
    m_videoPlayerTrack = nullptr;
}

void VideoPlayerView::initVideoView(QKVideoPlayerTrackDelegate *track) {
    // A track of another kind gives null here, and the bar then keeps its title, definitions and
    // buttons.
    m_videoPlayerTrack = dynamic_cast<VideoPlayerTrack *>(track);
    setControlHideCountdown(0);
    if (!m_videoPlayerTrack || !m_controlView)
        return;
    const auto video = m_videoPlayerTrack->videoObject();
    if (!video)
        return;
    m_controlView->setDefineButton(video->videoSources().objects<VideoSource>(),
                                   m_videoPlayerTrack->defineType());
    m_controlView->setVideoTitle(video->videoName());
    m_controlView->setNextEnabled(!video->nextVideoId().isEmpty());
    m_controlView->setAssembleEnabled(video->hasList().integer() != 0);
}

void VideoPlayerView::freshPlayerState(qint32 oldState, qint32 newState) {
    m_videoPlayerState = newState;
    // Leaving Playing clears the flag whatever comes next, even a state the switch does not
    // handle; Playing followed by Playing sets it again below.
    if (oldState == QKVideoPlayerStatePlaying)
        m_isPlaying = false;
    switch (newState) {
    case QKVideoPlayerStateLoading:
    case QKVideoPlayerStateSuspend:
    case QKVideoPlayerStateSeeking:
        showSpinner();
        m_isLoading = true;
        break;
    case QKVideoPlayerStatePlaying:
        m_isPlaying = true;
        if (m_controlView)
            m_controlView->setPlayStatus(true);
        m_isLoading = false;
        removeSpinner();
        break;
    case QKVideoPlayerStatePaused:
        if (m_controlView)
            m_controlView->setPlayStatus(false);
        m_isPlaying = false;
        break;
    default:
        break;
    }
}

void VideoPlayerView::durationDidLoad(const Notification &notification) {
    const QVariantMap &info = notification.userInfo;
    // A key missing from the notification reads as 0.
    m_duration = info.value(QLatin1String(kDurationKey)).toFloat();
    m_loadingTime = info.value(QLatin1String(kLoadingTimeKey)).toFloat();
    m_currentTime = info.value(QLatin1String(kScrubberValueKey)).toFloat();
    // Applied after the tick, so a scrub that began meanwhile keeps its time on the bar.
    QTimer::singleShot(0, this, [this] {
        // The flag and the times are read when the timer fires, not when it was set, so a scrub or
        // a new load in between cancels the update.
        if (m_isPlaying && m_controlView)
            m_controlView->setPlayTime(m_currentTime, m_loadingTime, m_duration);
    });
}

void VideoPlayerView::controlViewClickButton(qint64 tag) {
    setControlHideCountdown(0);
    switch (tag) {
    case PlayerControlView::ControlButtonBack:
        sendControlEvent(PlayerControlEventLeave);
        break;
    case PlayerControlView::ControlButtonPlay:
        if (!(m_duration > 0))
            break;
        // The engine state decides here, not m_isPlaying, which a scrub clears while the engine
        // may still be playing. In other states, such as Loading, the click is ignored.
        if (m_videoPlayerState == QKVideoPlayerStatePaused)
            sendControlEvent(PlayerControlEventPlay);
        else if (m_videoPlayerState == QKVideoPlayerStatePlaying)
            sendControlEvent(PlayerControlEventPause);
        break;
    case PlayerControlView::ControlButtonNext:
        sendControlEvent(PlayerControlEventNext);
        break;
    case PlayerControlView::ControlButtonDefinition:
        sendControlEvent(PlayerControlEventDefinition);
        break;
    case PlayerControlView::ControlButtonVolume:
        sendControlEvent(PlayerControlEventVolume);
        break;
    case PlayerControlView::ControlButtonPanel:
        sendControlEvent(PlayerControlEventPanel);
        break;
    case PlayerControlView::ControlButtonScrub:
        // Keeps incoming times from moving the knob away from the user's target.
        m_isPlaying = false;
        break;
    default:
        break;
    }
}

void VideoPlayerView::controlViewSliderFinished(double seconds) {
    setControlHideCountdown(0);
    // The flag is false after a scrub and also while paused, so a paused video can be sought too.
    if (!m_isPlaying && delegate())
        delegate()->seekTime(float(seconds));
}
