/*
 * Takes a view from a video id to reported playback. applyNet() clears the old load and asks for
 * the source; a successful answer becomes a VideoPlayerTrack that the engine loads, and the
 * engine's reports come back here as statistics, retries or a failure shown on the player view.
 * m_loadCount ties delayed retries to the load they were scheduled for. m_isDismissed, set by
 * didDisappear(), shuts out late answers, failure notices and alerts.
 */
#include "player/VideoView.h"

#include "player/CDNApi.h"
#include "player/PlaybackFailureNotice.h"
#include "player/QKVideoPlayer.h"
#include "player/Video.h"
#include "player/VideoAuthentication.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoPlayerView.h"
#include "player/VideoSource.h"

#include "BaseKit/utils/VyroReachability.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"
#include "NetworkModel/ServiceConfig.h"
#include "StatisticsModel/VyroStatisticsConn.h"
#include "StatisticsModel/VyroStatisticsHelper.h"
#include "platform/SystemOpener.h"
#include "uikit/Alert.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// One value for all views; a timer already started keeps the delay it was given.
double &delayScale() {
    static double scale = 1.0;
    return scale;
}

// The cast drops the fraction, so 12.9 gives 12. Clamping comes first because converting a double
// outside the range of qint32 is undefined: 3000000000.0 gives 2147483647. NaN and infinity give
// 0, as a missing value does.
qint32 wholeSecondsOrZero(const std::optional<double> &seconds) {
    if (!seconds || !std::isfinite(*seconds))
        return 0;
    return qint32(std::clamp(*seconds, -2147483648.0, 2147483647.0));
}
} // namespace

VideoView::VideoView(QWidget *parent, PlaybackPreparation *preparation) : VHPlayerView(parent) {
    setObjectName(QStringLiteral("VideoView"));
    setVideoPlayerView(new VideoPlayerView);
    awakeFromNib(preparation);
    m_isPlayEnd = false;
    m_shouldPlay = true;
    playerView()->setDelegate(this);
}

VideoView::~VideoView() {
    // Takes the view out of the request as its delegate, so an answer arriving later cannot call
    // into a destroyed object.
    cancelOperation();
}

void VideoView::setDelayScale(double scale) {
    delayScale() = scale;
}

int VideoView::scaled(int ms) {
    // Rounds to the nearest millisecond, halves away from zero: 25 ms at a scale of 0.5 is 12.5
    // and becomes 13.
    return int(std::lround(ms * delayScale()));
}

VideoPlayerView *VideoView::playerView() const {
    // The cast is valid because the constructor installs a VideoPlayerView; putting another kind
    // of view there would break every caller. A null view stays null, which callers test for.
    return static_cast<VideoPlayerView *>(videoPlayerView());
}

// ---- Starting, the source request and its answer

void VideoView::playVideoById(const QString &videoId) {
    // Sent before the id changes, while the track and the statistics record still describe the
    // video being left.
    if (m_vyroStatisticsData)
        sendStopReport();
    setVideoID(videoId);
}

void VideoView::applyNet() {
    // The engine stops (saving the position through the old track) and the bar forgets
    // the old video.
    VHPlayerView::applyNet();
    // Then the old video goes: should this one's source fail, nothing (a definition, the
    // engine's reload) may reopen the old stream while the view stands for the new id.
    releaseTrack();
    m_video.reset();
    // Makes source retries and reconnects still waiting for the old video lapse when their timers
    // fire.
    ++m_loadCount;
    m_isEndLoadingSucessfully = false;
    m_heartbeat = 0;
    startOperation();
    // A fresh record starts at index 0, and with m_isEndLoadingSucessfully cleared above, the new
    // video gets its own play report.
    initStatisticData();
}

void VideoView::startOperation() {
    cancelOperation();
    // As the play record reads it: "42abc" and "42.0" are video 42.
    m_videoOperation = Video::getSourceWithVideoId(ModelValue::leadingInteger(videoID()), this);
    m_videoOperation->startOperation();
}

void VideoView::cancelOperation() {
    if (!m_videoOperation)
        return;
    // The delegate is cleared as well as the request cancelled, so nothing the operation still
    // delivers reaches this view.
    m_videoOperation->cancel();
    m_videoOperation->setDelegate(nullptr);
    m_videoOperation.reset();
}

void VideoView::didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                                      const HttpError &error) {
    if (m_isDismissed || !m_videoOperation || operation != m_videoOperation.get())
        return;
    auto answer = std::dynamic_pointer_cast<Video>(object.value<ArchivablePtr>());
    if (!answer || error.isError()) {
        if (m_sourceReconnetNum < kSourceRetries) {
            // Dropped with the view; while it lives, a pending retry is still sent after
            // didDisappear and its answer ignored. It belongs to this load: once another
            // video was asked for, it would ask for that one again and restart it.
            QTimer::singleShot(scaled(kSourceRetryDelayMs), this, [this, load = m_loadCount] {
                if (load != m_loadCount)
                    return;
                // Counted when the retry is sent, not when it is scheduled, so one that lapses for
                // another video uses up none of the allowance.
                ++m_sourceReconnetNum;
                startOperation();
            });
        } else {
            m_sourceReconnetNum = 0;
            showPlaybackFailure(PlaybackFailureNotice::codeOfAnswer(object, error));
        }
        return;
    }
    // Kept before the code is looked at, because the error handlers below take their message from
    // m_video.
    m_video = answer;
    const qint64 code = answer->err_code().integer();
    if (code == MacJsonData::SuccessCode) {
        m_isNeedAuthentication = false;
        m_isFailedGetPlayUrl = false;
        playVideo();
    } else if (code == kPaidContentCode) {
        vipErrorHandle();
    } else {
        defaultErrorHandle();
    }
}

void VideoView::releaseTrack() {
    // The member is emptied first, so code called back while the track is being taken down finds
    // no current track. The engine's pointer is cleared only if it is this track, and before
    // deletion, so that it is not left dangling.
    VideoPlayerTrack *track = std::exchange(m_videoTrack, nullptr);
    if (!track)
        return;
    track->stopDispatch();
    if (videoPlayer() && videoPlayer()->track() == track)
        videoPlayer()->setTrack(nullptr);
    // An engine report about it may be on the stack.
    track->deleteLater();
}

void VideoView::playVideo() {
    releaseTrack();
    m_videoTrack = new VideoPlayerTrack(this);
    m_videoTrack->setHasNext(hasNextVideo());
    // An answer without video data still makes a track, with a null video object; hasNextVideo()
    // is then false as well.
    m_videoTrack->setVideoObject(m_video ? m_video->videoData() : nullptr);
    if (videoPlayer())
        videoPlayer()->loadVideoWithTrack(m_videoTrack);
}

bool VideoView::hasNextVideo() const {
    const auto data = m_video ? m_video->videoData() : nullptr;
    return data && !data->nextVideoId().isEmpty();
}

void VideoView::nextVideo() {
    if (m_vyroStatisticsData)
        sendStopReport();
    if (hasNextVideo()) {
        // A copy: the answer it comes from goes as the next video is asked for.
        const QString next = m_video->videoData()->nextVideoId();
        setVideoID(next);
        sendScreenEvent(PlayerScreenEventNextVideo);
    } else {
        // Without a next video the view keeps its current video and shows the end of play instead
        // of asking for another source.
        m_isPlayEnd = true;
        if (playerView())
            playerView()->endPlay();
    }
}

void VideoView::didDisappear() {
    // Set before the engine is dropped, so an error it reports on the way out is ignored by
    // handleErrorCode(). The stop report follows while m_videoTrack still exists, since its
    // position and URLs are read from there; the track's dispatch is stopped but the track is not
    // released here.
    m_isDismissed = true;
    dropVideoPlayer();
    if (playerView())
        playerView()->setDelegate(nullptr);
    if (m_vyroStatisticsData)
        sendStopReport();
    cancelOperation();
    if (m_videoTrack)
        m_videoTrack->stopDispatch();
}

void VideoView::sendScreenEvent(qint64 event) {
    if (VHPlayerViewDelegate *screen = delegate())
        screen->playerControlEvent(event, QVariant());
}

// ---- The player view's events

void VideoView::controlEvent(qint32 event) {
    // Play, pause and next are carried out here; the other events listed are passed on to the
    // screen through its delegate.
    switch (event) {
    case PlayerControlEventPlay:
        if (videoPlayer())
            videoPlayer()->play();
        break;
    case PlayerControlEventPause:
        if (videoPlayer())
            videoPlayer()->pause();
        break;
    case PlayerControlEventNext:
        nextVideo();
        break;
    case PlayerControlEventLeave:
        sendScreenEvent(PlayerScreenEventBack);
        break;
    case PlayerControlEventPanel:
        sendScreenEvent(PlayerScreenEventPanel);
        break;
    case PlayerControlEventDefinition:
        sendScreenEvent(PlayerScreenEventDefinition);
        break;
    case PlayerControlEventVolume:
        sendScreenEvent(PlayerScreenEventVolume);
        break;
    default:
        break;
    }
}

void VideoView::seekTime(float seconds) {
    m_seekToTime = seconds;
    if (videoPlayer())
        videoPlayer()->seekTime(seconds);
}

void VideoView::videoQualityButtonTapped(qint32 definition) {
    if (!videoPlayer() || !m_videoTrack)
        return;
    // A reconnect still waiting would exclude the host the new definition may well need
    // and load the track a second time.
    ++m_loadCount;
    videoPlayer()->pause();
    // The same track is kept and switched to the new definition before the engine reloads it, so
    // the reload picks up the change.
    m_videoTrack->changeDefine(definition);
    videoPlayer()->reloadCurrentVideoTrack();
}

// ---- The engine's reports

bool VideoView::shouldVideoPlayerChangeStateTo(QKVideoPlayer *, qint32 state) {
    // Refuses only the step into Playing, and only while m_shouldPlay is false; other states pass.
    return !(state == QKVideoPlayerStatePlaying && !m_shouldPlay);
}

void VideoView::videoPlayerOldState(QKVideoPlayer *, qint32 oldState, qint32 newState) {
    const qint32 current = currentSecond();
    const qint32 total = totalSeconds();
    // Reports that close the old state go out before those that open the new one. Going from
    // Seeking to Paused at second 40 of 100 sends buffer end and then pause, with consecutive
    // indexes. A pause left before second 1 sends no resume.
    if (oldState == QKVideoPlayerStatePaused && current >= 1)
        reportNext(&VyroStatisticsConn::buildVideoResume);
    if (oldState == QKVideoPlayerStateSuspend || oldState == QKVideoPlayerStateSeeking)
        reportNext(&VyroStatisticsConn::buildVideoBufferEnd);
    switch (newState) {
    case QKVideoPlayerStatePlaying:
        // The first Playing state of a load sends play and heartbeat, both with index 0; the
        // following reportNext() sends 1. Later returns to Playing skip this block.
        if (!m_isEndLoadingSucessfully) {
            m_isEndLoadingSucessfully = true;
            if (m_vyroStatisticsData) {
                setStatisticData(0, current);
                VyroStatisticsConn::buildVideoPlay(*m_vyroStatisticsData);
                VyroStatisticsConn::buildHeartbeat(*m_vyroStatisticsData);
            }
        }
        if (m_videoTrack) {
            // Playing again proves the track works, so its retry allowance is restored for the
            // next failure.
            m_videoTrack->setIsReplay(false);
            m_videoTrack->resetCanRetry();
        }
        break;
    case QKVideoPlayerStatePaused:
        // A pause at the very end, such as second 120 of 120, is not reported as a pause.
        if (current < total)
            reportNext(&VyroStatisticsConn::buildVideoPause);
        break;
    case QKVideoPlayerStateSuspend:
        // The test for a positive total comes first, as it guards the division while the duration
        // is still unknown and reads as 0.
        if (total > 0 && double(current) / double(total) < kBufferStartLimit)
            reportNext(&VyroStatisticsConn::buildVideoBufferStart);
        break;
    case QKVideoPlayerStateSeeking:
        reportNext(&VyroStatisticsConn::buildVideoDrag);
        reportNext(&VyroStatisticsConn::buildVideoBufferStart);
        break;
    default:
        break;
    }
    m_playerState = newState;
}

void VideoView::videoPlayerDidPlayFrame(QKVideoPlayer *, QKVideoPlayerTrackDelegate *, double,
                                        double) {
    // Compared before the count goes up, so the report falls on the call after kHeartbeatTicks
    // others: with a value of 10, on the 11th. The count then starts again from 0.
    const bool due = m_heartbeat == kHeartbeatTicks;
    ++m_heartbeat;
    if (!due)
        return;
    reportNext(&VyroStatisticsConn::buildHeartbeat);
    m_heartbeat = 0;
}

void VideoView::videoPlayerNotifyTimeOut(QKVideoPlayer *engine, QKVideoPlayerTrackDelegate *,
                                         quint64) {
    if (!engine)
        return;
    // The engine that timed out is stopped even if the view has moved on to another, but the
    // failure is shown only for the current one.
    engine->stop();
    if (engine == videoPlayer())
        showPlaybackFailure(PlaybackFailureNotice::kTimedOutCode);
}

void VideoView::handleErrorCode(qint32 code, QKVideoPlayerTrackDelegate *track, const QString &) {
    if (m_isDismissed)
        return;
    if (videoPlayer())
        videoPlayer()->stop();
    // A track of another type becomes null here, and both retry paths below then end in the
    // failure notice.
    auto *videoTrack = dynamic_cast<VideoPlayerTrack *>(track);
    switch (code) {
    case QKVideoPlayerErrorLoading:
    case QKVideoPlayerErrorItem:
        reconnectCDN(videoTrack, code);
        break;
    case QKVideoPlayerErrorPlayToEnd:
        // The current track is reloaded in place, without a delay and without leaving out a host,
        // as long as it may still retry.
        if (videoTrack && videoTrack->canRetry() && videoPlayer())
            videoPlayer()->reloadCurrentVideoTrack();
        else
            showPlaybackFailure(code);
        break;
    default:
        showPlaybackFailure(code);
        break;
    }
}

bool VideoView::isNetConnected() const {
    return VyroReachability::shareInstance()->isReachable();
}

void VideoView::reconnectCDN(VideoPlayerTrack *track, qint32 code) {
    // The comparison is strict: with a limit of 3, a track whose retry number is 3 still gets
    // another attempt and one at 4 does not.
    if (!track || !isNetConnected() || track->getRetryNum() > kMaxExcludedHosts) {
        showPlaybackFailure(code);
        return;
    }
    // The QPointer turns null if the track is deleted during the wait, and the handler then
    // returns without touching it.
    QTimer::singleShot(scaled(kReconnectDelayMs), this,
                       [this, track = QPointer<VideoPlayerTrack>(track), load = m_loadCount, code] {
                           // Another video or definition may have been asked for meanwhile
                           // (its track may not even exist yet): the old load must not
                           // replace it.
                           if (load == m_loadCount)
                               reconnectCDNWithDelay(track, code);
                       });
}

void VideoView::reconnectCDNWithDelay(VideoPlayerTrack *track, qint32 code) {
    // Only the track that plays now, and only while the view has its engine.
    if (!track || track != m_videoTrack || !videoPlayer())
        return;
    // Without a stream URL (the dispatch found none) there is no host to leave out.
    if (track->writeToCDN())
        videoPlayer()->loadVideoWithTrack(track);
    else
        showPlaybackFailure(code);
}

void VideoView::showPlaybackFailure(qint64 code) {
    // Failures that come after the screen has gone are dropped here, so callers need not test for
    // it themselves.
    if (!m_isDismissed && playerView())
        playerView()->showPlaybackFailure(code);
}

// ---- Alerts

long VideoView::runFailureAlert(const QString &message, const QStringList &buttons) {
    Alert alert;
    alert.setMessageText(QString::fromUtf8(kAlertMessage));
    alert.setInformativeText(message);
    for (const QString &title : buttons)
        alert.addButtonWithTitle(title);
    alert.setIconName(QString::fromLatin1(kAlertIcon));
    return alert.runModal();
}

void VideoView::defaultErrorHandle() {
    // The zero timer lets the answer's handler return before the modal alert starts its own event
    // loop. The message is copied now, so an answer for another video cannot change what is shown.
    QTimer::singleShot(0, this, [this, message = m_video ? m_video->err_msg() : QString()] {
        if (m_isDismissed)
            return;
        QPointer<VideoView> self(this);
        const long answer = runFailureAlert(message, {QString::fromUtf8(kAlertOk)});
        // The screen may have gone during the modal run.
        if (self && !m_isDismissed && answer == Alert::kFirstButtonReturn)
            sendScreenEvent(PlayerScreenEventBack);
    });
}

void VideoView::vipErrorHandle() {
    QTimer::singleShot(0, this, [this, message = m_video ? m_video->err_msg() : QString()] {
        if (m_isDismissed)
            return;
        QPointer<VideoView> self(this);
        const long answer = runFailureAlert(
            message, {QString::fromUtf8(kAlertBuy), QString::fromUtf8(kAlertWatchOther)});
        // Needs nothing of the view, so the purchase page opens even if the view was destroyed
        // during the modal run. Either button then leads back, provided the view is still there
        // and not dismissed.
        if (answer == Alert::kFirstButtonReturn)
            SystemOpener::openURL(QUrl(ServiceConfig::sharedConfig().purchaseUrl()));
        if (self && !m_isDismissed)
            sendScreenEvent(PlayerScreenEventBack);
    });
}

// ---- Statistics

void VideoView::initStatisticData() {
    m_vyroStatisticsData = std::make_unique<VyroStatisticsData>();
    m_vyroStatisticsData->suuid = VyroStatisticsHelper::shared().getSUUID();
    m_vyroStatisticsData->pt = QStringLiteral("0");
    m_vyroStatisticsData->src = QStringLiteral("1");
    m_vyroStatisticsData->ap = QStringLiteral("1");
    m_vyroStatisticsData->istry = 0;
    m_vyroStatisticsData->idx = 0;
}

void VideoView::setStatisticData(qint32 index, qint32 currentSecond) {
    // Nothing is filled in before the first applyNet() has made a record.
    if (!m_vyroStatisticsData)
        return;
    VyroStatisticsData &data = *m_vyroStatisticsData;
    data.idx = index;
    data.ct = currentSecond;
    const auto video = m_videoTrack ? m_videoTrack->videoObject() : nullptr;
    // Without a video object these fields keep the values an earlier report gave them, as the
    // record is reused for the whole load.
    if (video) {
        data.cf = video->isfull();
        data.vid = video->videoId();
        data.plid = video->collectionId();
        data.cid = video->cid();
        data.pay = video->pay();
    }
    if (!m_videoTrack)
        return;
    data.vts = wholeSecondsOrZero(m_videoTrack->totalVideoDuration());
    const QString stream = m_videoTrack->streamURLText();
    data.cdnip = CDNApi::getCDNIP(stream);
    data.url = m_videoTrack->currentRouteURL();
    data.purl = stream;
    const auto source = m_videoTrack->currentVideoSource();
    // Empty text stands for a track that has no current source.
    data.def = source ? source->definition().text() : QString();
}

qint32 VideoView::currentSecond() const {
    // Reads 0 when there is no track or its position is missing or not finite, so callers need no
    // separate test.
    return m_videoTrack ? wholeSecondsOrZero(m_videoTrack->currentVideoDuration()) : 0;
}

qint32 VideoView::totalSeconds() const {
    return m_videoTrack ? wholeSecondsOrZero(m_videoTrack->totalVideoDuration()) : 0;
}

void VideoView::reportNext(void (*report)(const VyroStatisticsData &)) {
    if (!m_vyroStatisticsData)
        return;
    // Each report sent this way takes the index after the last one and refreshes the whole record
    // first: after a play report with index 0, a pause gets 1 and the resume 2.
    setStatisticData(m_vyroStatisticsData->idx + 1, currentSecond());
    report(*m_vyroStatisticsData);
}

void VideoView::sendStopReport() {
    // Reads the position and URLs at the moment of the call, so it has to run before the track is
    // released.
    reportNext(&VyroStatisticsConn::buildVideoStop);
}
