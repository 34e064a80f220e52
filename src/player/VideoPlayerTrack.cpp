/*
 * Carries one on-demand video from its authentication answer to its CDN reports. setVideoObject()
 * keeps the answer, sets the video id, loads the resume position and then asks for the source of
 * the chosen definition; the id must come first because the position is looked up by it. Dispatch
 * takes the excluded hosts through dispatchInput() and returns the CDN kind, node and uuid through
 * applyDispatchResult(), and these decide where the start, heartbeat and offline reports go. A
 * mutex guards the host list, while the resend count is shared by the reports of the whole
 * process.
 */
#include "player/VideoPlayerTrack.h"

#include "account/VyroTVPlayRecords.h"
#include "player/VideoAuthentication.h"
#include "player/VideoSource.h"
#include "player/VyroTVWatchedStartTimes.h"

#include "BaseKit/utils/Encoding.h"
#include "NetworkModel/ServiceConfig.h"
#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <cmath>

namespace {
constexpr char kNodeScheme[] = "http://";
// A report's answer is only looked at for its status.
constexpr qint64 kMaxReportAnswerBytes = 64 * 1024;
constexpr double kReportDeadline = 60.0;

// Failed reports resent since the last success or give-up; touched on the main thread only.
int gResendCount = 0;

// Whole seconds of a duration; 0 for none or for a value that is not a number.
qint64 wholeSeconds(std::optional<double> seconds) {
    return seconds && std::isfinite(*seconds) ? qint64(*seconds) : 0;
}
} // namespace

VideoPlayerTrack::VideoPlayerTrack(QObject *parent) : SourcePlayerTrack(parent) {}

// The offline report is built here while the node, uuid and stream URL still exist. sendMsg()
// keeps only a copy of the URL text, so the answer may arrive after the track is gone.
VideoPlayerTrack::~VideoPlayerTrack() {
    offlineHeartCDN();
    clearCDNList();
}

std::unique_ptr<QKVideoPlayerTrack> VideoPlayerTrack::newInstance() const {
    // The copy takes the answer as it is: no resume position is read, no record written.
    auto copy = std::make_unique<VideoPlayerTrack>();
    copy->m_videoObject = m_videoObject;
    copyChoiceTo(*copy);
    // The node and uuid stay behind: without a node of its own, from a dispatch or setNodeip(),
    // the copy sends no node reports.
    copy->m_isOtherCDN = m_isOtherCDN;
    return copy;
}

void VideoPlayerTrack::setVideoObject(const std::shared_ptr<VideoAuthentication> &object) {
    m_videoObject = object;
    // A null answer only drops the old one; the video id and resume position set before stay.
    if (!object)
        return;
    setVideoID(object->videoId());
    if (videoID().isNull())
        return;
    videoLoadedBefore();
    OriginalURL(defineType());
}

ModelValue VideoPlayerTrack::answerSources() const {
    return m_videoObject ? m_videoObject->videoSources() : ModelValue();
}

ModelValue VideoPlayerTrack::answerDomains() const {
    return m_videoObject ? m_videoObject->videoDomains() : ModelValue();
}

int VideoPlayerTrack::getRetryNum() const {
    QMutexLocker lock(&m_retryCDNUrlListLock);
    return int(m_retryCDNUrlList.size());
}

void VideoPlayerTrack::videoLoadedBefore() {
    // This runs the override below, which passes the position to the base and writes no record as
    // long as there is no current duration.
    setLastDurationWatchedInSeconds(
        VyroTVWatchedStartTimes::singleton().startTimeForVideoId(videoID()));
    setIsVideoLoadedBefore(true);
}

void VideoPlayerTrack::setLastDurationWatchedInSeconds(std::optional<double> seconds) {
    SourcePlayerTrack::setLastDurationWatchedInSeconds(seconds);
    if (isLiving() || !currentVideoDuration())
        return;
    // Without a position the stored resume time is left alone, but a play record is still added,
    // with a play time of "0".
    if (seconds) {
        VyroTVWatchedStartTimes &store = VyroTVWatchedStartTimes::singleton();
        // A video played to its end is stored at 0, so the next start is from the beginning
        // instead of the last seconds.
        if (isPlayedToEnd()) {
            SourcePlayerTrack::setLastDurationWatchedInSeconds(0.0);
            store.setWatched(videoID(), 0);
        } else {
            store.setWatched(videoID(), *seconds);
        }
        store.save();
    }
    auto record = std::make_shared<UserPlayRecordVideo>();
    if (m_videoObject) {
        record->setTitle(m_videoObject->videoName());
        record->setImage(m_videoObject->imageUrl());
    }
    record->setDuration(QString::number(wholeSeconds(totalVideoDuration())));
    // Taken from the argument, not from the value reset above: a video that ends at 1500.8 is
    // stored at 0 but recorded as "1500".
    record->setPlayTime(QString::number(wholeSeconds(seconds)));
    record->setVideoId(QVariant::fromValue(ModelValue::leadingInteger(videoID())));
    record->setIsEnd(isPlayedToEnd());
    record->setFrom(QString::fromLatin1(kPlayRecordOrigin));
    VyroTVPlayRecords &records = VyroTVPlayRecords::singleton();
    records.addRecord(record);
    records.save();
}

void VideoPlayerTrack::changeDefine(int define) {
    SourcePlayerTrack::changeDefine(define);
    clearCDNList();
}

bool VideoPlayerTrack::writeToCDN() {
    return writeCDNIP(streamURL());
}

bool VideoPlayerTrack::writeCDNIP(const QUrl &url) {
    // A URL without a host, such as one for a local file, has nothing to exclude, and the caller
    // learns it from the false result.
    if (url.isEmpty() || url.toString().isEmpty() || url.host().isEmpty())
        return false;
    QMutexLocker lock(&m_retryCDNUrlListLock);
    // Hosts are not checked for duplicates, so excluding the same one twice makes getRetryNum()
    // return 2.
    m_retryCDNUrlList.append(url.host());
    return true;
}

QString VideoPlayerTrack::retryCDN(const QString &text) const {
    if (text.isNull())
        return QString();
    QMutexLocker lock(&m_retryCDNUrlListLock);
    return CDNRouteDispatch::withExcludedHosts(text, m_retryCDNUrlList);
}

void VideoPlayerTrack::clearCDNList() {
    QMutexLocker lock(&m_retryCDNUrlListLock);
    m_retryCDNUrlList.clear();
}

CDNRouteDispatch::Input VideoPlayerTrack::dispatchInput() const {
    CDNRouteDispatch::Input input = SourcePlayerTrack::dispatchInput();
    {
        // The list is copied under the lock, and the inner block releases it before the rest of
        // the input is filled in.
        QMutexLocker lock(&m_retryCDNUrlListLock);
        input.excludedHosts = m_retryCDNUrlList;
    }
    input.readsNodeInfo = true;
    input.videoId = QStringLiteral("");
    input.videoName = m_videoObject ? m_videoObject->videoName() : QString();
    return input;
}

void VideoPlayerTrack::applyDispatchResult(const CDNRouteDispatch::Result &result) {
    SourcePlayerTrack::applyDispatchResult(result);
    // Fields the dispatch did not return keep their earlier values, so a partial result does not
    // wipe a known node or uuid.
    if (result.isOtherCDN)
        m_isOtherCDN = *result.isOtherCDN;
    if (result.nodeip)
        m_nodeip = *result.nodeip;
    if (result.uuid)
        m_uuid = *result.uuid;
}

void VideoPlayerTrack::dispatchDidEnd() {
    startHeartCDN();
}

void VideoPlayerTrack::timerFired() {
    setHeartBeatCount(heartBeatCount() + 1);
    // The count runs from 1 to 60 and goes back to 0, so heartbeats leave at ticks 60, 120, 180
    // and so on.
    if (heartBeatCount() == kHeartbeatTicks) {
        holdHeartCDN();
        setHeartBeatCount(0);
    }
}

void VideoPlayerTrack::startHeartCDN() {
    // Only the statistics endpoint has a start report; the service's own node first hears of the
    // track at a heartbeat or at the offline report.
    if (m_isOtherCDN)
        sendStatisticsReport(kStartPath);
}

void VideoPlayerTrack::holdHeartCDN() {
    if (m_isOtherCDN)
        sendStatisticsReport(kHeartbeatPath);
    else
        sendNodeReport(kNodeHeartbeatPath);
}

void VideoPlayerTrack::offlineHeartCDN() {
    if (m_isOtherCDN)
        sendStatisticsReport(kOfflinePath);
    else
        sendNodeReport(kNodeOfflinePath);
}

void VideoPlayerTrack::sendNodeReport(const char *path) {
    // Without a node there is nobody to report to; without a "uuid=" pair the query is empty.
    if (m_nodeip.isEmpty())
        return;
    // An IPv6 node stands in brackets in a URL ("::1" would read as a port).
    const bool ipv6 = m_nodeip.contains(QLatin1Char(':')) && !m_nodeip.startsWith(QLatin1Char('['));
    const QString host = ipv6 ? QLatin1Char('[') + m_nodeip + QLatin1Char(']') : m_nodeip;
    sendMsg(QLatin1String(kNodeScheme) + host + QLatin1String(path) + m_uuid);
}

void VideoPlayerTrack::sendStatisticsReport(const char *path) {
    const QString base = ServiceConfig::sharedConfig().cdnStatisticsBaseUrl();
    const QString stream = streamURLText();
    if (base.isEmpty() || stream.isEmpty())
        return;
    // The peer reads the stream URL from the rest of the query as it stands, unescaped.
    sendMsg(base + QLatin1String(path) + stream);
}

void VideoPlayerTrack::sendMsg(const QString &url) {
    // A track released after the application has gone has nothing left to send with.
    if (!QCoreApplication::instance())
        return;
    HttpRequest request;
    request.url = QUrl::fromEncoded(Encoding::escapedURLString(url), QUrl::StrictMode);
    request.maxBodyBytes = kMaxReportAnswerBytes;
    request.deadline = kReportDeadline;
    request.readErrorBody = false; // only its status is read
    // The callback captures the URL text and no track, which lets a resend outlive the track that
    // asked for it.
    HttpClient::shared().start(request, [url](const HttpResponse &response) {
        if (!response.error && response.isSuccessStatus()) {
            // A success of any report gives the full number of resends back to all of them.
            gResendCount = 0;
        } else if (gResendCount < kReportResends) {
            // A lone report that keeps failing is sent four times: once, then three resends as the
            // count goes 1, 2, 3. The fourth failure gives up and sets the count to 0 for later
            // reports. Reports failing at the same time share those three resends.
            ++gResendCount;
            sendMsg(url);
        } else {
            gResendCount = 0;
        }
    });
}
