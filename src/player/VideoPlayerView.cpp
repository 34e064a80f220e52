#include "player/VideoPlayerView.h"

#include "player/PlayerViewSupport.h"
#include "player/QKVideoPlayer.h"
#include "player/VideoAuthentication.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoSource.h"

#include "uikit/CursorVisibility.h"

#include <QTimer>

VideoPlayerView::VideoPlayerView(QWidget *parent) : QKVideoPlayerViewTemple(parent) {
    setObjectName(QStringLiteral("VideoPlayerView"));
    m_layer = createPlayerLayerView();
    m_controlView = new VideoControlView(this);
    awakeFromNib();
    m_controlView->setDelegate(this);
    PlayerViewSupport::trackMouseMoves(this);
}

VideoPlayerView::~VideoPlayerView() {
    PlayerViewSupport::stopTrackingMouseMoves(this);
}

void VideoPlayerView::resizeEvent(QResizeEvent *event) {
    QKVideoPlayerViewTemple::resizeEvent(event);
    m_layer->setGeometry(rect());
    if (m_controlView)
        m_controlView->setGeometry(rect());
}

bool VideoPlayerView::eventFilter(QObject *watched, QEvent *event) {
    if (PlayerViewSupport::isMouseMoveOver(this, watched, event))
        mouseMoved();
    return false;
}

void VideoPlayerView::initLoadingView() {
    QKVideoPlayerViewTemple::initLoadingView();
    m_isPlaying = false;
    m_isLoading = true;
    m_duration = 0;
}

void VideoPlayerView::initVideoView(QKVideoPlayerTrackDelegate *track) {
    m_videoPlayerTrack = dynamic_cast<VideoPlayerTrack *>(track);
    resetCountdown();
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
    if (oldState == QKVideoPlayerStatePlaying)
        m_isPlaying = false;
    switch (newState) {
    case QKVideoPlayerStateLoading:
    case QKVideoPlayerStateSuspend:
    case QKVideoPlayerStateSeeking:
        PlayerViewSupport::showSpinner(m_controlView);
        m_isLoading = true;
        break;
    case QKVideoPlayerStatePlaying:
        m_isPlaying = true;
        if (m_controlView)
            m_controlView->setPlayStatus(true);
        m_isLoading = false;
        PlayerViewSupport::removeSpinner(m_controlView);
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
    m_duration = info.value(QLatin1String(kDurationKey)).toFloat();
    m_loadingTime = info.value(QLatin1String(kLoadingTimeKey)).toFloat();
    m_currentTime = info.value(QLatin1String(kScrubberValueKey)).toFloat();
    // Applied after the tick, so a scrub that began meanwhile keeps its time on the bar.
    QTimer::singleShot(0, this, [this] {
        if (m_isPlaying && m_controlView)
            m_controlView->setPlayTime(m_currentTime, m_loadingTime, m_duration);
    });
}

void VideoPlayerView::hideControlsIfNecessary() {
    if (PlayerViewSupport::countQuietTick(this) && m_controlView)
        m_controlView->setControlViewHidden(true);
}

void VideoPlayerView::mouseMoved() {
    resetCountdown();
    if (m_controlView && m_controlView->isHidden())
        m_controlView->setControlViewHidden(false);
    CursorVisibility::unhide(this);
}

void VideoPlayerView::controlViewClickButton(qint64 tag) {
    resetCountdown();
    VideoPlayerViewDelegate *owner = delegate();
    switch (tag) {
    case PlayerControlView::ControlButtonBack:
        if (owner)
            owner->controlEvent(PlayerControlEventLeave);
        break;
    case PlayerControlView::ControlButtonPlay:
        if (!(m_duration > 0) || !owner)
            break;
        if (m_videoPlayerState == QKVideoPlayerStatePaused)
            owner->controlEvent(PlayerControlEventPlay);
        else if (m_videoPlayerState == QKVideoPlayerStatePlaying)
            owner->controlEvent(PlayerControlEventPause);
        break;
    case PlayerControlView::ControlButtonNext:
        if (owner)
            owner->controlEvent(PlayerControlEventNext);
        break;
    case PlayerControlView::ControlButtonDefinition:
        if (owner)
            owner->controlEvent(PlayerControlEventDefinition);
        break;
    case PlayerControlView::ControlButtonVolume:
        if (owner)
            owner->controlEvent(PlayerControlEventVolume);
        break;
    case PlayerControlView::ControlButtonPanel:
        if (owner)
            owner->controlEvent(PlayerControlEventPanel);
        break;
    case PlayerControlView::ControlButtonScrub:
        m_isPlaying = false;
        break;
    default:
        break;
    }
}

void VideoPlayerView::controlViewSliderFinished(double seconds) {
    resetCountdown();
    if (!m_isPlaying && delegate())
        delegate()->seekTime(float(seconds));
}

void VideoPlayerView::controlViewChoiceDefine(qint32 definition) {
    if (delegate())
        delegate()->videoQualityButtonTapped(definition);
}
