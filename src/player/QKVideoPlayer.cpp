/*
 * Drives one media core through a state machine and reports to a view, a track and a delegate. A
 * load asks the track for its URL, opens it in the core and waits for the core's reports; once
 * item and player are both ready, a notification the engine posts to itself leads from Loading
 * through Paused to Playing. setState is where timers, layer visibility, saved positions and most
 * play and pause calls are handled. m_hasItem and m_hasPlayer say whether the core may be asked
 * about the current asset, and m_loadSequence marks late URL answers as stale.
 */
#include "player/QKVideoPlayer.h"

#include "platform/NotificationBus.h"
#include "player/MpvPlayer.h"
#include "player/QKRunOnMainThread.h"
#include "player/QKVideoPlayerLayerView.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace {
constexpr char kUrlIsNilMessage[] = "player URL is Nil;";
constexpr char kAssetUrlMismatchMessage[] = "_asset.URL is not equal streamURL!!!;";
// Only web streams are handed to the media core.
constexpr char kUrlNotAllowedMessage[] = "player URL is not an http or https URL;";

constexpr char kHasPreviousVideoKey[] = "hasPreviousVideo";

// Limits in seconds, shared by all engines. setState reads them as it starts a timer, so a new
// value does not touch a timer already running.
std::atomic<quint64> gLoadingTimeOut{60};
std::atomic<quint64> gSeekTimeOut{60};
std::atomic<quint64> gSuspendTimeOut{60};

std::unique_ptr<QKPlayer> defaultPlayer() {
    return std::make_unique<MpvPlayer>();
}

QKVideoPlayer::PlayerFactory &playerFactory() {
    static QKVideoPlayer::PlayerFactory factory = &defaultPlayer;
    return factory;
}

constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();

// QTimer takes an int of milliseconds: 60 s becomes 60000, while 3000000 s would not fit and
// becomes the largest int.
int timerMilliseconds(quint64 seconds) {
    const quint64 ms = seconds * 1000;
    return ms > quint64(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                         : int(ms);
}

bool isWebUrl(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}
} // namespace

// Resumes five seconds early, in whole seconds: 12.7 gives 7, 5.5 gives 0. Up to 5 nothing is
// taken off, so 3.9 gives 3. A missing, infinite, not-a-number or negative position gives 0.
double QKVideoPlayer::startSecondsFor(std::optional<double> saved) {
    double start = saved && std::isfinite(*saved) ? *saved : 0;
    if (start > 5)
        start -= 5;
    return start > 0 ? std::trunc(start) : 0;
}

QKVideoPlayer::QKVideoPlayer(QObject *parent) : QKVideoPlayer(nullptr, parent) {}

QKVideoPlayer::QKVideoPlayer(QKVideoPlayerViewTemple *view, QObject *parent)
    : QKVideoPlayer(view, playerFactory()(), parent) {}

// A null player falls back on the factory, so m_mediaPlayer can be used without a test everywhere
// below, as long as the factory returns one.
QKVideoPlayer::QKVideoPlayer(QKVideoPlayerViewTemple *view, std::unique_ptr<QKPlayer> player,
                             QObject *parent)
    : QObject(parent), m_mediaPlayer(player ? std::move(player) : playerFactory()()), m_view(view) {
    m_mediaPlayer->setObserver(this);
    for (QTimer *t : {&m_loadingTimer, &m_seekTimer, &m_suspendTimer})
        t->setSingleShot(true);
    connect(&m_loadingTimer, &QTimer::timeout, this, &QKVideoPlayer::URLAssetTimeOut);
    connect(&m_seekTimer, &QTimer::timeout, this, &QKVideoPlayer::SeekTimeOut);
    connect(&m_suspendTimer, &QTimer::timeout, this, &QKVideoPlayer::SuspendTimeOut);
    initialize();
}

QKVideoPlayer::~QKVideoPlayer() {
    removeObservers();
    m_hasPlayer = false;
    m_hasItem = false;
    // The observer is removed before the close, so nothing the core reports while closing reaches
    // an engine that is being destroyed.
    m_mediaPlayer->setObserver(nullptr);
    m_mediaPlayer->close();
    m_delegate = nullptr;
    m_delegateObject = nullptr;
}

void QKVideoPlayer::setPlayerFactory(PlayerFactory factory) {
    // An empty factory brings back the default. Engines already made keep the core they have.
    playerFactory() = factory ? std::move(factory) : &defaultPlayer;
}

void QKVideoPlayer::initialize() {
    addObservers();
    initializeProperties();
    initializePlayerView();
}

void QKVideoPlayer::initializeProperties() {
    setState(QKVideoPlayerStateUnknown);
    m_beforeSeek = 0;
}

void QKVideoPlayer::initializePlayerView() {
    // The core needs its renderer before it opens any video, so the layer view gets
    // the core now; it is hidden until the first frame plays anyway.
    if (m_view && m_view->playerLayerView())
        m_view->playerLayerView()->setPlayer(m_mediaPlayer.get());
}

void QKVideoPlayer::addObservers() {
    // The ready notification names its engine, so one engine's item never starts another.
    NotificationBus::shared().subscribe(QString::fromLatin1(kQKVideoPlayerItemReadyToPlay), this,
                                        [this](const Notification &n) {
                                            if (n.object.value<QObject *>() == this)
                                                playerItemReadyToPlay();
                                        });
}

void QKVideoPlayer::removeObservers() {
    NotificationBus::shared().unsubscribeAll(this);
}

// m_delegateIsObject tells a delegate that never was a QObject from one that was and has been
// deleted; the latter yields null. A delegate that is no QObject cannot be watched, so its owner
// must clear it before it goes.
QKVideoPlayerDelegate *QKVideoPlayer::delegate() const {
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void QKVideoPlayer::setDelegate(QKVideoPlayerDelegate *delegate) {
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

void QKVideoPlayer::setTrack(QKVideoPlayerTrackDelegate *track) {
    // Done while m_track is still the old track, so the new one is never paired with the old
    // asset.
    clearPlayer();
    m_track = track;
}

void QKVideoPlayer::clearPlayer() {
    // Whatever load was under way is over: its track's late answer must not play.
    ++m_loadSequence;
    // A seek cut off by the close must not go on blocking the move to Suspend in
    // playerBufferEmptyDidChange.
    m_isFinishSeek = true;
    m_hasItem = false;
    m_previousIndicatedBandwidth = 0;
    m_hasPlayer = false;
    m_assetUrl.clear();
    m_mediaPlayer->close();
}

// Unknown until the load is reported, whatever the core says; pauseContent relies on this to treat
// an engine without an item as loading.
QKPlayer::Status QKVideoPlayer::itemStatus() const {
    return m_hasItem ? m_mediaPlayer->itemStatus() : QKPlayer::Status::Unknown;
}

QKPlayer::Status QKVideoPlayer::playerStatus() const {
    return m_hasPlayer ? m_mediaPlayer->playerStatus() : QKPlayer::Status::Unknown;
}

void QKVideoPlayer::setLayerHidden(bool hidden) {
    if (m_view && m_view->playerLayerView())
        m_view->playerLayerView()->setPlayerHidden(hidden);
}

// ---- State machine

QString QKVideoPlayer::playerStateDescription(qint32 state) {
    switch (state) {
    case QKVideoPlayerStateUnknown:
        return QStringLiteral("Unknown");
    case QKVideoPlayerStateLoading:
        return QStringLiteral("ContentLoading");
    case QKVideoPlayerStatePlaying:
        return QStringLiteral("ContentPlaying");
    case QKVideoPlayerStatePaused:
        return QStringLiteral("ContentPaused");
    case QKVideoPlayerStateSuspend:
        return QStringLiteral("PlayerSuspend");
    case QKVideoPlayerStateSeeking:
        return QStringLiteral("player Seeking");
    case QKVideoPlayerStateDismissed:
        return QStringLiteral("Player Dismissed");
    case QKVideoPlayerStateError:
        return QStringLiteral("Player Error");
    default:
        return QString();
    }
}

// The delegate can refuse any change, so callers cannot assume the new state afterwards. Otherwise
// the order is: will-change report, timer of the old state stopped, view and delegate told,
// m_state set, the new state's effects, did-change report. Callbacks before the assignment still
// read the old state. The delegate is fetched anew for each report because an earlier callback may
// have replaced or deleted it.
void QKVideoPlayer::setState(qint32 newState) {
    if (auto *d = delegate(); d && !d->shouldVideoPlayerChangeStateTo(this, newState))
        return;
    const qint32 oldState = m_state;
    // Loading to Paused is the quiet step of every start: only the view and the
    // did-change report hear it.
    const bool quietStart =
        newState == QKVideoPlayerStatePaused && oldState == QKVideoPlayerStateLoading;
    if (auto *d = delegate(); d && !quietStart)
        d->videoPlayerWillChangeStateTo(this, m_track, newState);

    // Entering Playing again restarts a core that has stopped by itself. Any other repeat does
    // nothing, so Loading twice does not extend the loading time-out.
    if (newState == oldState) {
        if (newState == QKVideoPlayerStatePlaying) {
            setLayerHidden(false);
            if (m_hasPlayer)
                m_mediaPlayer->play();
        }
        return;
    }

    // Each timer guards one state; left running, it would report a time-out for a wait that is
    // over.
    switch (oldState) {
    case QKVideoPlayerStateLoading:
        m_loadingTimer.stop();
        break;
    case QKVideoPlayerStateSuspend:
        m_suspendTimer.stop();
        break;
    case QKVideoPlayerStateSeeking:
        m_seekTimer.stop();
        break;
    default:
        break;
    }
    // After a stop, a late playContent cannot bring the video back; a new load has to pass through
    // Loading first.
    if (oldState == QKVideoPlayerStateDismissed && newState == QKVideoPlayerStatePlaying)
        return;

    if (m_view)
        m_view->freshPlayerState(oldState, newState);
    if (auto *d = delegate(); d && !quietStart)
        d->videoPlayerOldState(this, oldState, newState);
    m_state = newState;

    switch (newState) {
    case QKVideoPlayerStateLoading:
        m_loadingTimer.start(timerMilliseconds(gLoadingTimeOut));
        setLayerHidden(true);
        break;
    case QKVideoPlayerStatePlaying:
        // A normal start comes by way of Paused. Straight from Loading only the state changes: the
        // core is not told to play, the layer stays hidden and no did-change report is sent.
        if (oldState == QKVideoPlayerStateLoading)
            return;
        setLayerHidden(false);
        if (m_hasPlayer)
            m_mediaPlayer->play();
        break;
    case QKVideoPlayerStatePaused:
        // While loading, nothing has been watched yet, and saving would overwrite the position to
        // resume from.
        if (oldState != QKVideoPlayerStateLoading)
            saveWatchedPosition();
        if (m_hasPlayer)
            m_mediaPlayer->pause();
        break;
    case QKVideoPlayerStateSuspend:
        m_suspendTimer.start(timerMilliseconds(gSuspendTimeOut));
        break;
    case QKVideoPlayerStateSeeking:
        m_seekTimer.start(timerMilliseconds(gSeekTimeOut));
        break;
    case QKVideoPlayerStateDismissed:
        setLayerHidden(true);
        // Must come before the flags are cleared below: the cancel needs m_hasItem, and saving
        // needs m_hasPlayer, without which currentTime gives not-a-number instead of the position.
        cancelSeekHandler();
        if (oldState != QKVideoPlayerStateLoading)
            saveWatchedPosition();
        if (m_hasPlayer)
            m_mediaPlayer->pause();
        m_hasPlayer = false;
        m_hasItem = false;
        m_previousIndicatedBandwidth = 0;
        m_assetUrl.clear();
        m_mediaPlayer->close();
        break;
    case QKVideoPlayerStateError:
        setLayerHidden(true);
        if (m_hasPlayer)
            m_mediaPlayer->pause();
        // Reaching this state by a change reports a player error without a message;
        // handleErrorCode itself never changes the state.
        handleErrorCode(QKVideoPlayerErrorPlayer, m_track);
        break;
    default:
        break;
    }

    if (auto *d = delegate())
        d->videoPlayerDidChangeStateFrom(this, m_track, oldState);
}

void QKVideoPlayer::saveWatchedPosition() {
    if (!m_track)
        return;
    // Cleared before the read: with the flag set, currentTime would return the saved position
    // instead of the core's, and the save would store the old value again.
    m_track->setIsVideoLoadedBefore(false);
    m_track->setLastDurationWatchedInSeconds(currentTime());
}

void QKVideoPlayer::cancelSeekHandler() {
    if (m_hasItem)
        m_mediaPlayer->cancelPendingSeeks();
}

// ---- Loading

void QKVideoPlayer::loadVideoWithTrack(QKVideoPlayerTrackDelegate *track) {
    setTrack(track);
    setState(QKVideoPlayerStateLoading);
    // Looks at the state actually reached, since the delegate may have refused Loading. If it
    // stayed Playing, the pause goes first; setTrack has already dropped the item, so pauseContent
    // tries Loading and runs its completion. In the states not listed nothing is loaded.
    switch (m_state) {
    case QKVideoPlayerStateLoading:
    case QKVideoPlayerStatePaused:
    case QKVideoPlayerStateError:
        playVideoTrack(m_track);
        break;
    case QKVideoPlayerStatePlaying:
        pauseContent(false, [this] { playVideoTrack(m_track); });
        break;
    default:
        break;
    }
}

// Does nothing while suspended or seeking.
void QKVideoPlayer::reloadCurrentVideoTrack() {
    auto reload = [this] {
        setState(QKVideoPlayerStateLoading);
        loadCurrentVideoTrack();
    };
    QKRunOnMainThread([&] {
        switch (m_state) {
        case QKVideoPlayerStateUnknown:
        case QKVideoPlayerStateLoading:
        case QKVideoPlayerStatePaused:
        case QKVideoPlayerStateDismissed:
        case QKVideoPlayerStateError:
            reload();
            break;
        case QKVideoPlayerStatePlaying:
            // Pausing first saves the watched position, from which the new load then resumes:
            // stopped at 100.4 s, it opens at 95 s.
            pauseContent(false, reload);
            break;
        default:
            break;
        }
    });
}

void QKVideoPlayer::loadCurrentVideoTrack() {
    QKRunOnMainThread([this] { playVideoTrack(m_track); });
}

// A refusal by the delegate comes before clearPlayer, so what is open now stays open.
void QKVideoPlayer::playVideoTrack(QKVideoPlayerTrackDelegate *track) {
    if (auto *d = delegate(); d && !d->shouldVideoPlayerStartVideo(this, track))
        return;
    clearPlayer();
    if (!track)
        return;
    // Played again from the start or a saved position: no longer at its end.
    track->setIsPlayedToEnd(false);
    QPointer<QKVideoPlayer> self(this);
    QPointer<QKVideoPlayerTrackDelegate> requested(track);
    // Read after clearPlayer has raised the counter, so it names this load; any later clearPlayer
    // makes the two differ.
    const quint64 load = m_loadSequence;
    track->getTruthUrl([self, requested, load](const QUrl &url) {
        // An answer for an earlier load (a reload, another track) is dropped: the URL check
        // of the asset cannot tell, since the URL comes from that same answer.
        if (!self || load != self->m_loadSequence)
            return;
        if (url.isEmpty()) {
            self->handleErrorCode(QKVideoPlayerErrorLoading, requested,
                                  QString::fromLatin1(kUrlIsNilMessage));
            return;
        }
        if (!isWebUrl(url)) {
            self->handleErrorCode(QKVideoPlayerErrorLoading, requested,
                                  QString::fromLatin1(kUrlNotAllowedMessage));
            return;
        }
        // Subscribers run inside this call and may delete the engine, hence the test that follows.
        NotificationBus::shared().post(QString::fromLatin1(kNotifyPlayerGetURL));
        if (!self)
            return;
        QKVideoPlayerLayerView *layer = self->m_view ? self->m_view->playerLayerView() : nullptr;
        self->playOnAVPlayer(url, layer, self->m_track);
    });
}

void QKVideoPlayer::playOnAVPlayer(const QUrl &url, QKVideoPlayerLayerView *layerView,
                                   QKVideoPlayerTrackDelegate *track) {
    // The engine may have been stopped while the track was still looking up its URL.
    if (m_state == QKVideoPlayerStateDismissed)
        return;
    if (m_view)
        m_view->initVideoView(track);
    const double start = track ? startSecondsFor(track->lastDurationWatchedInSeconds()) : 0;
    m_assetUrl = url;
    m_assetTrack = track;
    m_assetLayerView = layerView;
    // Both flags stay false until playerAssetDidLoad, so status, time and buffer queries do not
    // reach the core for an asset that is still opening.
    m_hasItem = false;
    m_hasPlayer = false;
    if (layerView)
        layerView->setPlayer(m_mediaPlayer.get());
    m_mediaPlayer->openAsset(url, start);
}

void QKVideoPlayer::playerAssetDidLoad(const QUrl &url, double duration) {
    // An empty m_assetUrl means clearPlayer or a stop has dropped the asset, so a late report is
    // ignored.
    if (m_state == QKVideoPlayerStateDismissed || m_assetUrl.isEmpty())
        return;
    QKVideoPlayerTrackDelegate *track = m_assetTrack;
    // Compared in fully encoded form, so the same address does not differ merely by its
    // percent-encoding.
    if (url.toString(QUrl::FullyEncoded) != m_assetUrl.toString(QUrl::FullyEncoded)) {
        handleErrorCode(QKVideoPlayerErrorLoading, track,
                        QString::fromLatin1(kAssetUrlMismatchMessage));
        return;
    }
    // The core reports a duration of 0 for a stream without a fixed end, which is how a live
    // stream is recognised.
    if (track)
        track->setIsLiving(duration == 0);
    m_isFinishSeek = true;
    m_hasItem = true;
    m_previousIndicatedBandwidth = 0;
    m_hasPlayer = true;
    // Only while the view is still this engine's.
    if (m_assetLayerView && m_view && m_view->playerLayerView() == m_assetLayerView)
        m_assetLayerView->setPlayer(m_mediaPlayer.get());
    if (track)
        track->setTotalVideoDuration(duration);
}

void QKVideoPlayer::playerAssetDidFail(const QUrl &, const QString &error) {
    if (m_state == QKVideoPlayerStateDismissed || m_assetUrl.isEmpty())
        return;
    m_mediaPlayer->cancelAsset();
    handleErrorCode(QKVideoPlayerErrorLoading, m_assetTrack, error);
}

// ---- Playing and pausing

void QKVideoPlayer::playContent() {
    QKRunOnMainThread([this] { setState(QKVideoPlayerStatePlaying); });
}

void QKVideoPlayer::pauseContent() {
    pauseContent(false, nullptr);
}

void QKVideoPlayer::pauseContentWithCompletionHandler(Completion completion) {
    pauseContent(false, std::move(completion));
}

// The completion runs in two cases: no item yet, where the engine goes to Loading, and item and
// player both ready, where it goes to Paused. It then runs even if the delegate refused the
// change. A failure, a player of unknown status, or a ready engine in state Unknown or Dismissed
// drops it, so callers must not count on it.
void QKVideoPlayer::pauseContent(bool, Completion completion) {
    // Capturing by reference works because QKRunOnMainThread returns only after the work has run.
    QKRunOnMainThread([&] {
        const QKPlayer::Status item = itemStatus();
        const QKPlayer::Status player = playerStatus();
        if (item == QKPlayer::Status::Unknown) {
            setState(QKVideoPlayerStateLoading);
            if (completion)
                completion();
        } else if (item == QKPlayer::Status::Failed) {
            setState(QKVideoPlayerStateError);
        } else if (player == QKPlayer::Status::Unknown) {
            setState(QKVideoPlayerStateLoading);
        } else if (player == QKPlayer::Status::Failed) {
            setState(QKVideoPlayerStateError);
        } else if (m_state != QKVideoPlayerStateUnknown && m_state != QKVideoPlayerStateDismissed) {
            setState(QKVideoPlayerStatePaused);
            if (completion)
                completion();
        }
    });
}

// Ignored before a video is ready; the ready notification starts it anyway.
void QKVideoPlayer::play() {
    if (m_state != QKVideoPlayerStateUnknown && m_state != QKVideoPlayerStateLoading)
        playContent();
}

void QKVideoPlayer::pause() {
    if (isPlayingVideo())
        pauseContent();
}

void QKVideoPlayer::stop() {
    QKRunOnMainThread([this] {
        if (m_state == QKVideoPlayerStateUnknown)
            return;
        // The order matters: entering Dismissed saves the position and clears the loaded-before
        // flag, which is set again only afterwards so that the next currentTime returns the saved
        // position.
        setState(QKVideoPlayerStateDismissed);
        if (m_track)
            m_track->setIsVideoLoadedBefore(true);
    });
}

// Reading can change the track: the first call after a stop uses up the loaded-before flag and
// returns the saved position. Later calls ask the core, or give not-a-number without a player.
double QKVideoPlayer::currentTime() {
    if (m_track && m_track->isVideoLoadedBefore()) {
        m_track->setIsVideoLoadedBefore(false);
        const double saved = m_track->lastDurationWatchedInSeconds().value_or(0);
        return saved > 0 ? saved : 0;
    }
    return m_hasPlayer ? m_mediaPlayer->currentCMTime() : kNoTime;
}

// Judged by the core's rate, not by m_state, so a stalled video in state Playing counts as not
// playing.
bool QKVideoPlayer::isPlayingVideo() const {
    return m_hasPlayer && m_mediaPlayer->rate() != 0;
}

float QKVideoPlayer::availableDuration() const {
    return m_hasItem ? float(m_mediaPlayer->loadedTimeRangeEnd()) : 0.f;
}

// ---- Seeking

void QKVideoPlayer::seekTime(float seconds) {
    if (m_state == QKVideoPlayerStateLoading)
        return;
    m_beforeSeek = currentTime();
    setState(QKVideoPlayerStateSeeking);
    const float target = nearEndTimeHandler(seconds);
    QPointer<QKVideoPlayer> self(this);
    // An interrupted seek reports false and is left to the newer one. A finished one passes
    // through Paused, which saves the position it landed on, and then to Playing.
    scrubbingEndAtSecond(target, false, [self](bool finished) {
        if (self && finished)
            self->pauseContent(false, [self] {
                if (self)
                    self->playContent();
            });
    });
}

void QKVideoPlayer::beginSeek() {
    // Done in the completion, so a failed item or player ends in Error and does not enter Seeking.
    pauseContent(false, [this] {
        m_scrubbing = true;
        m_beforeSeek = currentTime();
        setState(QKVideoPlayerStateSeeking);
    });
}

void QKVideoPlayer::SeekToTime(float seconds) {
    m_scrubbing = false;
    if (m_track)
        m_track->setIsPlayedToEnd(false);
    // Ends a scrub that beginSeek started. Playing resumes when the seek lands, and leaving
    // Seeking stops the seek timer.
    const float target = nearEndTimeHandler(seconds);
    if (!m_hasPlayer)
        return;
    QPointer<QKVideoPlayer> self(this);
    m_mediaPlayer->seekToTimeInSeconds(target, [self](bool finished) {
        if (self && finished)
            self->playContent();
    });
}

// The target is passed on as given: the near-end rule of seekTime and SeekToTime is not applied
// here.
void QKVideoPlayer::seekToTimeInSecond(float seconds, bool userAction, SeekCompletion completion) {
    beginSeek();
    scrubbingEndAtSecond(seconds, userAction, std::move(completion));
}

void QKVideoPlayer::scrubbingEndAtSecond(float seconds, bool, SeekCompletion completion) {
    // Holds back Suspend while the seek refills the buffer; playerLikelyToKeepUpDidChange sets it
    // again.
    m_isFinishSeek = false;
    // Moved away from the end: the next save stores this position, not 0.
    if (m_track)
        m_track->setIsPlayedToEnd(false);
    // Without a player the completion is not called at all.
    if (m_hasPlayer)
        m_mediaPlayer->seekToTimeInSeconds(seconds, std::move(completion));
}

// With a known total of 120 s, 118 becomes 113, so there is still something to play after the
// seek.
float QKVideoPlayer::nearEndTimeHandler(float seconds) const {
    // The player seeks to whole seconds, so the near-end rule judges the second it will
    // land on: 115.6 of 120 s lands on 115, five seconds from the end, and stays there.
    seconds = std::trunc(seconds);
    if (m_track) {
        if (const auto total = m_track->totalVideoDuration(); total && *total - seconds < 5)
            seconds -= 5;
    }
    // Second 2 of a 3-second video would give -3 and becomes 0.
    return seconds < 0 ? 0.f : seconds;
}

// Queued, so it runs in a later turn of the event loop; by then the engine or its track may have
// gone. The notification moves the scrubber to the target first, and the seek follows.
void QKVideoPlayer::seekToLastWatchedDuration() {
    QPointer<QKVideoPlayer> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->m_track)
                return;
            double s = self->m_track->lastDurationWatchedInSeconds().value_or(0);
            // The same step back as in startSecondsFor, but not cut here: a saved 12.7 shows 7.7
            // on the scrubber, and the seek then cuts it to 7.
            if (s > 5)
                s -= 5;
            QVariantMap info{{kScrubberValueKey, float(s)},
                             {kLoadingTimeKey, double(self->availableDuration())},
                             {kDurationKey, self->m_hasItem
                                                ? self->m_mediaPlayer->currentItemDuration()
                                                : kNoTime}};
            NotificationBus::shared().post(QString::fromLatin1(kQKNotifyVideoPlayerDurationDidLoad),
                                           QVariant::fromValue<QObject *>(self.data()), info);
            // Tested again because a subscriber to the notification may have deleted the engine.
            if (self && self->m_hasPlayer)
                self->m_mediaPlayer->seekToTimeInSeconds(float(s), [self](bool finished) {
                    if (self && finished)
                        self->playContent();
                });
        },
        Qt::QueuedConnection);
}

void QKVideoPlayer::playerTicket() {
    if (m_track)
        m_track->timerFired();
}

float QKVideoPlayer::currentBitRateInKbps() const {
    // Dividing by 1000 gives kilobits and multiplying by 0.125 gives kilobytes: 2400000 bits per
    // second return 300.
    return m_hasItem ? float(m_mediaPlayer->observedBitRate() / 1000 * 0.125) : 0.f;
}

void QKVideoPlayer::fadePlayerFromVolume(double fromVolume, double toVolume, double duration) {
    // The ramp's length is cut to whole seconds: 2.9 becomes 2, and anything under 1 becomes 0, an
    // immediate change.
    if (m_hasItem)
        m_mediaPlayer->setVolumeRamp(fromVolume, toVolume, std::trunc(duration));
}

// ---- Observation

void QKVideoPlayer::playerItemStatusDidChange() {
    if (!m_hasItem)
        return;
    switch (m_mediaPlayer->itemStatus()) {
    case QKPlayer::Status::Failed:
        handleErrorCode(QKVideoPlayerErrorItem, m_track, m_mediaPlayer->itemErrorString());
        break;
    case QKPlayer::Status::ReadyToPlay:
        // Item and player become ready in either order. Each handler checks the other's status, so
        // whichever comes last posts; a second post is ignored once the state has moved on.
        if (playerStatus() == QKPlayer::Status::ReadyToPlay)
            NotificationBus::shared().post(QString::fromLatin1(kQKVideoPlayerItemReadyToPlay),
                                           QVariant::fromValue<QObject *>(this));
        break;
    case QKPlayer::Status::Unknown:
        break;
    }
}

void QKVideoPlayer::playerStatusDidChange() {
    if (!m_hasPlayer)
        return;
    switch (m_mediaPlayer->playerStatus()) {
    case QKPlayer::Status::Failed:
        handleErrorCode(QKVideoPlayerErrorPlayer, m_track, m_mediaPlayer->playerErrorString());
        break;
    case QKPlayer::Status::ReadyToPlay:
        if (itemStatus() == QKPlayer::Status::ReadyToPlay)
            NotificationBus::shared().post(QString::fromLatin1(kQKVideoPlayerItemReadyToPlay),
                                           QVariant::fromValue<QObject *>(this));
        break;
    case QKPlayer::Status::Unknown:
        break;
    }
}

void QKVideoPlayer::playerBufferEmptyDidChange() {
    if (!m_hasItem)
        return;
    const double current = currentTime();
    const double duration = m_hasPlayer ? m_mediaPlayer->currentItemDuration() : kNoTime;
    // An empty buffer counts as a stall only while playing, past the start, with no seek open and
    // more than a second before the end: at 119.5 of 120 s it is just the end approaching. An
    // unknown duration is not-a-number, for which the comparison is false, so it is tested
    // separately.
    if (m_mediaPlayer->isPlaybackBufferEmpty() && currentTime() > 0 &&
        (current < duration - 1 || std::isnan(duration)) && m_state == QKVideoPlayerStatePlaying &&
        m_isFinishSeek)
        setState(QKVideoPlayerStateSuspend);
}

void QKVideoPlayer::playerLikelyToKeepUpDidChange() {
    if (!m_hasItem || !m_mediaPlayer->isPlaybackLikelyToKeepUp())
        return;
    if (!isPlayingVideo()) {
        // The core has enough data but is standing still: a seek, if there was one, has filled its
        // buffer. In state Playing the core must be started again here, since no state change will
        // do it.
        m_isFinishSeek = true;
        if (m_state == QKVideoPlayerStatePlaying && m_hasPlayer)
            m_mediaPlayer->play();
    }
    // Leaving Suspend stops its timer, and entering Playing starts the core.
    if (m_state == QKVideoPlayerStateSuspend)
        setState(QKVideoPlayerStatePlaying);
}

void QKVideoPlayer::playerItemReadyToPlay() {
    QKRunOnMainThread([this] {
        // Only a start or a recovery from an error is wanted here; in other states a repeated
        // ready notice would pause and restart a running video.
        if (m_state != QKVideoPlayerStateLoading && m_state != QKVideoPlayerStateError)
            return;
        QPointer<QKVideoPlayer> self(this);
        // The detour through Paused is needed because setState does not start the core on a direct
        // change from Loading to Playing.
        pauseContent(false, [self] {
            if (self)
                self->playContent();
        });
    });
}

void QKVideoPlayer::playerPeriodicTime(double seconds) {
    if (m_hasPlayer)
        periodicTimeObserver(seconds);
}

void QKVideoPlayer::periodicTimeObserver(double seconds) {
    // Written as a negation so that not-a-number is turned away along with zero and negative
    // times.
    if (!(seconds > 0))
        return;
    const double previous = m_previousPlaybackTime;
    // While playing, reports less than half a second from the last accepted one are dropped: after
    // 10.0, 10.3 is skipped and 10.6 passes. The absolute value lets a jump backwards through.
    // While stopped, every report passes and the remembered time stays.
    if (isPlayingVideo()) {
        const double step = seconds - previous;
        if (step == 0 || std::fabs(step) < 0.5)
            return;
        m_previousPlaybackTime = seconds;
        if (m_track)
            m_track->setCurrentVideoDuration(seconds);
    }
    const double duration = m_hasItem ? m_mediaPlayer->currentItemDuration() : kNoTime;
    // False for not-a-number as well, so without a known duration no progress is posted; the view,
    // track and delegate are still told below.
    if (duration > 1) {
        if (m_track)
            m_track->setTotalVideoDuration(duration);
        const QVariantMap info{
            {kHasPreviousVideoKey, m_track ? m_track->hasPrevious() : false},
            {kHasNextVideoKey, m_track ? m_track->hasNext() : false},
            {kScrubberValueKey, float(seconds)},
            {kLoadingTimeKey, double(availableDuration())},
            {kDurationKey, duration},
        };
        NotificationBus::shared().post(QString::fromLatin1(kQKNotifyVideoPlayerDurationDidLoad),
                                       QVariant::fromValue<QObject *>(this), info);
    }
    if (m_view)
        m_view->hideControlsIfNecessary();
    if (m_track)
        m_track->timerFired();
    // The last argument is the time remembered on entry, not the one stored above.
    if (auto *d = delegate())
        d->videoPlayerDidPlayFrame(this, m_track, seconds, previous);
}

void QKVideoPlayer::playerItemDidPlayToEnd() {
    if (m_hasItem)
        playerDidPlayToEnd();
}

void QKVideoPlayer::playerItemDidFailToPlayToEnd(const QString &error) {
    if (m_hasItem)
        playerDidFailToEnd(error);
}

void QKVideoPlayer::playerDidPlayToEnd() {
    QKRunOnMainThread([this] {
        // Marked before the pause, because pausing saves the position and a track at its end is to
        // store 0, not its last second.
        if (m_track)
            m_track->setIsPlayedToEnd(true);
        QPointer<QKVideoPlayer> self(this);
        pauseContent(false, [self] {
            if (!self)
                return;
            if (auto *d = self->delegate())
                d->videoPlayerDidPlayToEnd(self, self->m_track);
        });
    });
}

void QKVideoPlayer::playerDidFailToEnd(const QString &error) {
    handleErrorCode(QKVideoPlayerErrorPlayToEnd, m_track, error);
}

// ---- Time-outs and errors

void QKVideoPlayer::setLoadingTimeOutTime(quint64 seconds) {
    gLoadingTimeOut = seconds;
}
void QKVideoPlayer::setSeekTimeOutTime(quint64 seconds) {
    gSeekTimeOut = seconds;
}
void QKVideoPlayer::setSuspendTimeOutTime(quint64 seconds) {
    gSuspendTimeOut = seconds;
}
quint64 QKVideoPlayer::loadingTimeOutTime() {
    return gLoadingTimeOut;
}
quint64 QKVideoPlayer::seekTimeOutTime() {
    return gSeekTimeOut;
}
quint64 QKVideoPlayer::suspendTimeOutTime() {
    return gSuspendTimeOut;
}

void QKVideoPlayer::URLAssetTimeOut() {
    auto *d = delegate();
    // Only the delegate is told; the state stays Loading, and what happens next is the delegate's
    // decision.
    if (m_state == QKVideoPlayerStateLoading && m_track && d)
        d->videoPlayerNotifyTimeOut(this, m_track, QKVideoPlayerTimeOutLoading);
}

void QKVideoPlayer::SeekTimeOut() {
    if (auto *d = delegate())
        d->videoPlayerNotifyTimeOut(this, m_track, QKVideoPlayerTimeOutSeek);
}

void QKVideoPlayer::SuspendTimeOut() {
    if (auto *d = delegate())
        d->videoPlayerNotifyTimeOut(this, m_track, QKVideoPlayerTimeOutSuspend);
}

void QKVideoPlayer::handleErrorCode(qint32 code, QKVideoPlayerTrackDelegate *track,
                                    const QString &message) {
    // Guarded, because the delegate gets the track only when its turn on the main thread comes; a
    // track deleted by then arrives as null.
    QPointer<QKVideoPlayerTrackDelegate> t(track);
    QKRunOnMainThread([&] {
        if (auto *d = delegate())
            d->handleErrorCode(code, t, message);
    });
}

void QKVideoPlayer::handleErrorCode(qint32 code, QKVideoPlayerTrackDelegate *track) {
    handleErrorCode(code, track, QString());
}
