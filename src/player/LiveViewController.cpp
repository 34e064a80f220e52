/*
 * Runs the live screen: it requests a camera's source, plays the answer, handles the camera panel
 * and sends the playback statistics. interiorLiveById() drops the old camera and starts a request;
 * didDownloadedJsonData() checks the answer and hands it to process(), which builds the track and
 * loads it into the engine. Statistics live in one record per requested camera, filled when
 * playback begins and reused for heartbeats and the stop event. m_isDismissed ends all this: once
 * it is set, late answers and engine reports are ignored.
 */
#include "player/LiveViewController.h"

#include "player/CDNApi.h"
#include "player/Live.h"
#include "player/LiveAuthentication.h"
#include "player/LiveControlView.h"
#include "player/LiveSource.h"
#include "player/PlaybackFailureNotice.h"
#include "player/PlaybackPreparation.h"
#include "player/PlayerViewController.h"
#include "player/QKVideoPlayer.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"
#include "StatisticsModel/VyroStatisticsConn.h"
#include "StatisticsModel/VyroStatisticsHelper.h"
#include "browse/LiveAssembleViewController.h"
#include "uikit/MainWindowAccess.h"

#include <utility>

LiveViewController::LiveViewController() = default;

// The operation holds this object as its delegate, so it has to be cancelled even if the screen
// goes without didDisappear().
LiveViewController::~LiveViewController() {
    cancelOperation();
}

QWidget *LiveViewController::loadView() {
    m_livePlayerView = new LivePlayerView;
    return makeScreenView(QStringLiteral("LiveViewController"), m_livePlayerView);
}

void LiveViewController::viewDidLoad() {
    PlayerScreenViewController::viewDidLoad();
    m_livePlayer =
        new QKVideoPlayer(m_livePlayerView, PlaybackPreparation::takeCoreOf(preparation()), this);
    m_livePlayer->setDelegate(this);
    m_livePlayerView->setDelegate(this);
    m_livePlayerView->initLoadingView();
}

LiveAssembleViewController *LiveViewController::liveAssembleVC() const {
    // The cast relies on makeAssembleVC(), which creates the panel with this type.
    return static_cast<LiveAssembleViewController *>(assemblePanel());
}

void LiveViewController::didDisappear() {
    // Once: the stop event of the camera goes only once.
    if (m_isDismissed)
        return;
    PlayerScreenViewController::didDisappear();
    // Set before engine->stop(), which runs with the delegate still attached: a report made during
    // the stop then meets the dismissed checks. m_livePlayer is emptied first for the same reason.
    m_isDismissed = true;
    if (QKVideoPlayer *engine = std::exchange(m_livePlayer, nullptr)) {
        engine->stop();
        engine->setDelegate(nullptr);
        // A report of the engine may be on the stack.
        engine->deleteLater();
    }
    if (m_livePlayerView)
        m_livePlayerView->setDelegate(nullptr);
    if (m_vyroStatisticsLiveData)
        sendStopEvent();
    cancelOperation();
    if (m_liveTrack)
        m_liveTrack->stopDispatch();
}

// ---- Starting a camera, the source request and its answer

void LiveViewController::playLiveById(qint64 liveId, qint64 cameraId) {
    // A start from outside closes the panel and resets the bar. switchVideo() skips both, so the
    // panel stays open while the user moves between cameras.
    if (assemblePanel())
        removeAssembleVC();
    if (m_livePlayerView)
        m_livePlayerView->controlView()->reset();
    interiorLiveById(liveId, cameraId);
}

void LiveViewController::interiorLiveById(qint64 liveId, qint64 cameraId) {
    if (m_isDismissed)
        return;
    // Has to come before initStatisticData() replaces the record, because the stop event belongs
    // to the old camera and carries its fields.
    if (m_vyroStatisticsLiveData)
        sendStopEvent();
    // Cleared so that the new camera's first playing state sends its own play event and its
    // heartbeats are counted from zero.
    m_isEndLoadingSucessfully = false;
    m_heartbeat = 0;
    // The camera list belongs to the channel: another channel's answer says nothing of it.
    if (liveId != m_liveId)
        m_live.reset();
    m_liveId = liveId;
    m_cameraId = cameraId;
    if (m_livePlayer)
        m_livePlayer->stop();
    // The old camera goes: should this one's source fail, play and a definition must not
    // reopen the old stream.
    releaseTrack();
    if (m_livePlayerView)
        m_livePlayerView->initLoadingView();
    startOperation();
    initStatisticData();
}

void LiveViewController::startOperation() {
    cancelOperation();
    m_liveOperation = Live::buildOperation(this, m_liveId, m_cameraId);
    m_liveOperation->startOperation();
}

void LiveViewController::cancelOperation() {
    if (!m_liveOperation)
        return;
    m_liveOperation->cancel();
    // Without the delegate, a cancelled operation that still finishes has nobody here to call.
    m_liveOperation->setDelegate(nullptr);
    m_liveOperation.reset();
}

void LiveViewController::didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                                               const HttpError &error) {
    // Drops the answer of a request that has since been replaced or cancelled.
    if (m_isDismissed || !m_liveOperation || operation != m_liveOperation.get())
        return;
    auto answer = std::dynamic_pointer_cast<Live>(object.value<ArchivablePtr>());
    // A failed or refused answer, or one without data, has nothing to play and is not
    // asked for again: the camera is given up.
    if (!jsonProcess(operation, object, error) || !answer || !answer->liveData()) {
        showPlaybackFailure(PlaybackFailureNotice::codeOfAnswer(object, error));
        return;
    }
    // Held weakly so that the waiting call does not keep a cancelled operation alive. If camera B
    // is asked for while A's answer waits, lock() gives either null or an operation other than the
    // current one, and A's answer is dropped.
    std::weak_ptr<MacJsonHttpOperation> asked = m_liveOperation;
    completeCall(
        [this, answer, asked] {
            // Another camera may have been asked for while this answer waited.
            if (const auto current = asked.lock(); current && current == m_liveOperation)
                process(answer);
        },
        0);
}

void LiveViewController::process(std::shared_ptr<Live> answer) {
    if (m_isDismissed || !m_livePlayer || !answer)
        return;
    m_live = std::move(answer);
    releaseTrack();
    m_liveTrack = new LivePlayerTrack(this);
    // The answer goes in before the engine gets the track, since the track's sources and domains
    // come from it.
    m_liveTrack->setLiveObject(m_live->liveData());
    m_livePlayer->loadVideoWithTrack(m_liveTrack);
    // The panel opens by itself for a channel with a camera list. After a switch made inside the
    // panel it is already there and is kept.
    if (!assemblePanel() && haveList())
        loadAssembleVC();
}

void LiveViewController::releaseTrack() {
    // The member is emptied first, so code reached from the calls below finds no current track.
    LivePlayerTrack *track = std::exchange(m_liveTrack, nullptr);
    if (!track)
        return;
    track->stopDispatch();
    // The engine has to let go of the track before it is deleted; a different track in the engine
    // is left alone.
    if (m_livePlayer && m_livePlayer->track() == track)
        m_livePlayer->setTrack(nullptr);
    // An engine report about it may be on the stack.
    track->deleteLater();
}

// No answer, no data or a value other than 1 means there is no camera list to show.
bool LiveViewController::haveList() const {
    const auto data = m_live ? m_live->liveData() : nullptr;
    return data && data->haveList().integer() == 1;
}

// ---- The camera panel

void LiveViewController::assembleAction() {
    // A click while the panel is still moving is ignored, so opening and closing do not overlap.
    if (animating())
        return;
    // A panel that is shown closes, also once another channel is being asked for.
    if (assemblePanel()) {
        removeAssembleVC();
        return;
    }
    if (!haveList())
        return;
    // The panel and the bar's popups exclude each other: they close here, and the definition and
    // volume events close the panel in controlEvent().
    if (m_livePlayerView) {
        LiveControlView *bar = m_livePlayerView->controlView();
        bar->removeDefinitionView();
        bar->removeVolumeView();
    }
    loadAssembleVC();
}

std::shared_ptr<AssembleListViewController> LiveViewController::makeAssembleVC() {
    const auto data = m_live ? m_live->liveData() : nullptr;
    // The answer's camera id is text and is converted to a number; before an answer has come, the
    // requested id is used.
    const qint64 camera = data ? ModelValue(data->cameraId()).integer() : m_cameraId;
    auto panel = CocoaBaseViewController::create<LiveAssembleViewController>(m_liveId, camera);
    panel->setDelegate(this);
    return panel;
}

// From here on the panel can no longer call switchVideo() or assembleDidRetract() on this screen.
void LiveViewController::detachAssembleVC(AssembleListViewController &panel) {
    static_cast<LiveAssembleViewController &>(panel).setDelegate(nullptr);
}

void LiveViewController::switchVideo(LiveAssembleViewController *, qint64 liveId, qint64 cameraId) {
    interiorLiveById(liveId, cameraId);
}

void LiveViewController::assembleDidRetract(LiveAssembleViewController *) {
    removeAssembleVC();
}

// ---- The player view's events

void LiveViewController::controlEvent(qint32 event) {
    switch (event) {
    case PlayerControlEventPlay:
        // Without a track (the camera's source failed) there is nothing to play again.
        if (m_livePlayer && m_liveTrack)
            m_livePlayer->reloadCurrentVideoTrack();
        break;
    case PlayerControlEventPause:
        // The event pauses the engine but counts as a stop in the statistics, and the record is
        // kept for later use.
        if (m_livePlayer)
            m_livePlayer->pause();
        if (m_vyroStatisticsLiveData)
            sendStopEvent();
        break;
    case PlayerControlEventLeave:
        // Done before the tab's switch, after which this screen may be gone; for that reason no
        // member is used after it.
        MainWindowAccess::shared()->backFromPlayer();
        // The tab's switch makes this screen disappear and lets it go.
        if (auto *tab = dynamic_cast<PlayerViewController *>(parentVC()))
            tab->switchDefaultViewController();
        break;
    case PlayerControlEventPanel:
        assembleAction();
        break;
    case PlayerControlEventDefinition:
    case PlayerControlEventVolume:
        if (assemblePanel())
            removeAssembleVC();
        break;
    default:
        break;
    }
}

void LiveViewController::videoQualityButtonTapped(qint32 definition) {
    if (!m_livePlayer || !m_liveTrack)
        return;
    // The definition has to change between the pause and the reload, because the reload plays the
    // source the track has chosen by then.
    m_livePlayer->pause();
    m_liveTrack->changeDefine(definition);
    m_livePlayer->reloadCurrentVideoTrack();
    // At once: the source fields describe the new definition while the route and stream
    // still are those before the change, whose dispatch runs in the background.
    setStatisticData();
}

// ---- The engine's reports

void LiveViewController::videoPlayerOldState(QKVideoPlayer *, qint32, qint32 newState) {
    if (m_isDismissed || newState != QKVideoPlayerStatePlaying)
        return;
    // Playback has succeeded, so a later error may be answered with a retry again in
    // handleErrorCode().
    if (m_liveTrack)
        m_liveTrack->resetCanRetry();
    if (m_isEndLoadingSucessfully || !m_vyroStatisticsLiveData)
        return;
    // Stays set until interiorLiveById() clears it, so a resume, a retry or a change of definition
    // sends no second play event.
    m_isEndLoadingSucessfully = true;
    // The record is filled before the two events are built from it; at this point the track has
    // the route and stream in use.
    setStatisticData();
    VyroStatisticsConn::buildLivePlay(*m_vyroStatisticsLiveData);
    VyroStatisticsConn::buildLiveHeartbeat(*m_vyroStatisticsLiveData);
}

void LiveViewController::videoPlayerDidPlayFrame(QKVideoPlayer *, QKVideoPlayerTrackDelegate *,
                                                 double, double) {
    if (m_isDismissed)
        return;
    // Counts calls up to kHeartbeatTicks and sends on the one after. If the constant were 3, three
    // calls would raise the counter from 0 to 3 and the fourth would send and start again at 0.
    if (m_heartbeat != kHeartbeatTicks) {
        ++m_heartbeat;
        return;
    }
    m_heartbeat = 0;
    if (!m_vyroStatisticsLiveData)
        return;
    // Raised before sending, so each of these heartbeats has a higher index than the one sent when
    // playback began.
    ++m_vyroStatisticsLiveData->idx;
    VyroStatisticsConn::buildLiveHeartbeat(*m_vyroStatisticsLiveData);
}

void LiveViewController::videoPlayerNotifyTimeOut(QKVideoPlayer *engine,
                                                  QKVideoPlayerTrackDelegate *, quint64) {
    if (!engine)
        return;
    engine->stop();
    // The engine that timed out is stopped in either case, but the notice is shown just for the
    // current one; after didDisappear() m_livePlayer is null and nothing matches.
    if (engine == m_livePlayer)
        showPlaybackFailure(PlaybackFailureNotice::kTimedOutCode);
}

void LiveViewController::handleErrorCode(qint32 code, QKVideoPlayerTrackDelegate *track,
                                         const QString &) {
    if (m_isDismissed || !m_livePlayer)
        return;
    // The engine is stopped first, whether a retry or the notice follows.
    m_livePlayer->stop();
    switch (code) {
    case QKVideoPlayerErrorLoading:
    case QKVideoPlayerErrorItem:
    case QKVideoPlayerErrorPlayToEnd:
        // For these three codes a track that may still retry is reloaded without a notice. Once
        // canRetry() says no, the failure is shown.
        if (auto *live = dynamic_cast<SourcePlayerTrack *>(track); live && live->canRetry()) {
            m_livePlayer->reloadCurrentVideoTrack();
            return;
        }
        break;
    default:
        break;
    }
    showPlaybackFailure(code);
}

// Failed source requests, timeouts and engine errors all end here, and a dismissed screen shows
// none of them.
void LiveViewController::showPlaybackFailure(qint64 code) {
    if (!m_isDismissed && m_livePlayerView)
        m_livePlayerView->showPlaybackFailure(code);
}

// ---- Statistics

void LiveViewController::initStatisticData() {
    // A new record with its own suuid for each requested camera. The stream and channel fields
    // stay unset until setStatisticData() runs.
    m_vyroStatisticsLiveData = std::make_unique<VyroStatisticsLiveData>();
    m_vyroStatisticsLiveData->suuid = VyroStatisticsHelper::shared().getSUUID();
    m_vyroStatisticsLiveData->pt = QStringLiteral("4");
    m_vyroStatisticsLiveData->ap = QStringLiteral("0");
    m_vyroStatisticsLiveData->istry = 0;
}

void LiveViewController::setStatisticData() {
    if (!m_vyroStatisticsLiveData)
        return;
    VyroStatisticsLiveData &data = *m_vyroStatisticsLiveData;
    // Without a track the stream and source fields keep what they held; the channel fields below
    // depend on the answer instead.
    if (m_liveTrack) {
        const QString stream = m_liveTrack->streamURLText();
        data.cdnip = CDNApi::getCDNIP(stream);
        data.url = m_liveTrack->currentRouteURL();
        data.purl = stream;
        if (const auto source = m_liveTrack->currentVideoSource()) {
            data.def = source->definition().text();
            data.lcid = source->lcid().integer();
            data.sourceid = source->sourceId().integer();
            data.streamid = source->streamid();
        }
    }
    if (const auto answer = m_live ? m_live->liveData() : nullptr) {
        data.pay = answer->pay();
        // The answer holds both ids as text, while the record takes numbers.
        data.liveid = ModelValue(answer->videoId()).integer();
        data.camaraid = ModelValue(answer->cameraId()).integer();
        data.ln = answer->videoName();
    }
}

void LiveViewController::sendStopEvent() {
    // Dereferences the record without a test, so callers check m_vyroStatisticsLiveData first.
    VyroStatisticsConn::buildLiveStop(*m_vyroStatisticsLiveData);
}
