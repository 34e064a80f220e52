/*
 * Builds the playback, application and error events and publishes them on the notification bus.
 * Each event starts from getCommDictionary; playback events add the record's keys through
 * putShared and then the "act" and "bid" of their EventKind. On-demand, open and error events go
 * out as PlayerNotification, live ones as LivePlayerNotification, which decides the address they
 * reach. Building the common keys calls VyroStatisticsHelper::shared(), whose first use subscribes
 * the statistics module, so the subscription is in place before the event is posted.
 */
#include "StatisticsModel/VyroStatisticsConn.h"

#include "BaseKit/utils/CocoaSystemInformation.h"
#include "NetworkModel/Classes/deprecated/mapping/ModelValue.h"
#include "NetworkModel/CommUtils.h"
#include "NetworkModel/UserInfoData.h"
#include "StatisticsModel/StatisticsModel.h"
#include "StatisticsModel/VyroStatisticsHelper.h"
#include "platform/NotificationBus.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

constexpr char kTimeFormat[] = "yyyyMMddHHmmss";
constexpr char kChannel[] = "vyro";
constexpr char kVersionFormat[] = "mac-%1";

constexpr char kPlayBid[] = "8.1.1";
constexpr char kBufferBid[] = "8.1.6";
constexpr char kErrorBid[] = "8.1.3";
constexpr char kOpenBid[] = "8.1.8";
constexpr char kLiveBid[] = "8.1.1.1";

// What distinguishes one event from another of the same record kind.
struct EventKind {
    const char *act;
    const char *bid;
    bool heartbeat; // adds "pstatus" = ""
};

// "act" alone does not identify an event: "play", "stop" and "heartbeat" occur for both on-demand
// and live, and there "bid" tells them apart.
constexpr EventKind kVideoPlay{"play", kPlayBid, false};
constexpr EventKind kVideoStop{"stop", kPlayBid, false};
constexpr EventKind kVideoPause{"pause", kPlayBid, false};
constexpr EventKind kVideoResume{"resume", kPlayBid, false};
constexpr EventKind kVideoDrag{"drag", kPlayBid, false};
constexpr EventKind kVideoBufferStart{"buffer_start", kBufferBid, false};
constexpr EventKind kVideoBufferEnd{"buffer_end", kBufferBid, false};
// Carries the playback "bid", not the one that the buffer start and end events use.
constexpr EventKind kVideoBufferFail{"fail", kPlayBid, false};
constexpr EventKind kVideoHeartbeat{"heartbeat", kPlayBid, true};
constexpr EventKind kLivePlay{"play", kLiveBid, false};
constexpr EventKind kLiveStop{"stop", kLiveBid, false};
constexpr EventKind kLiveHeartbeat{"heartbeat", kLiveBid, true};

QString text(const QString &value) {
    // An unset text is stored as an empty one that is not null, so its key stays in the event.
    return value.isNull() ? QString(QLatin1String("")) : value;
}

void put(QVariantMap &map, const char *key, const QString &value) {
    map.insert(QLatin1String(key), text(value));
}

void put(QVariantMap &map, const char *key, qint64 value) {
    // Numbers are stored as decimal text, so that every value in an event is a QString: an idx of
    // 3 becomes "3".
    map.insert(QLatin1String(key), QString::number(value));
}

// The signed-in user's id as decimal text, or "" when nobody is signed in.
QString userIdText() {
    // Looked up anew for each event, so a sign-in or sign-out shows in the next one. An id of 42
    // gives "42".
    const ModelValue uid = CommUtils::getUserInfo()->uid();
    return uid.isNull() ? QString(QLatin1String("")) : QString::number(uid.integer());
}

void addKind(QVariantMap &event, const EventKind &kind) {
    put(event, "act", QLatin1String(kind.act));
    put(event, "bid", QLatin1String(kind.bid));
    // The key is present, though empty, in heartbeats only; other events lack it altogether.
    if (kind.heartbeat)
        put(event, "pstatus", QString());
}

void publish(const QString &name, const QVariantMap &event) {
    // The dictionary is wrapped in a QVariant explicitly; the module's handlers ignore an object
    // of any other type.
    NotificationBus::shared().post(name, QVariant(event));
}

void publishVideo(const VyroStatisticsData &data, const EventKind &kind) {
    // Tested before anything is built, so a rejected record costs no lookups and posts nothing.
    if (!VyroStatisticsConn::passesVideoGuard(data))
        return;
    QVariantMap event = VyroStatisticsConn::buildVideoCommon(data);
    addKind(event, kind);
    publish(StatisticsModel::PlayerNotification, event);
}

// Unlike the on-demand path this has no guard: a live record is published even when all its fields
// are unset.
void publishLive(const VyroStatisticsLiveData &data, const EventKind &kind) {
    QVariantMap event = VyroStatisticsConn::buildLiveCommon(data);
    addKind(event, kind);
    publish(StatisticsModel::LivePlayerNotification, event);
}

// The keys the on-demand and live records share.
void putShared(QVariantMap &event, const VyroStatisticsData &data) {
    // A live record is passed here as a VyroStatisticsData. Its on-demand fields, such as vid or
    // ct, are not among these keys and so do not reach a live event.
    put(event, "suuid", data.suuid);
    put(event, "idx", data.idx);
    put(event, "ref", data.ref);
    put(event, "pt", data.pt);
    put(event, "cdnip", data.cdnip);
    put(event, "purl", data.purl);
    put(event, "url", data.url);
    put(event, "pay", data.pay);
    put(event, "ap", data.ap);
    put(event, "def", data.def);
    put(event, "istry", data.istry);
}

} // namespace

QVariantMap VyroStatisticsConn::getCommDictionary() {
    QVariantMap event;
    // Local time at the moment of building, not of sending: 9 May, 14:07:09 ends in "0509140709".
    put(event, "time", QDateTime::currentDateTime().toString(QLatin1String(kTimeFormat)));
    // Empty until VyroStatisticsHelper::pullGUID has stored an answer.
    put(event, "guid", VyroStatisticsHelper::shared().getGUID());
    put(event, "did", CocoaSystemInformation::uuid());
    put(event, "uuid", userIdText());
    put(event, "ch", QLatin1String(kChannel));
    // Application version 2.3 gives "mac-2.3"; "sver" is formed the same way from the system
    // version.
    put(event, "aver",
        QString::fromLatin1(kVersionFormat).arg(QCoreApplication::applicationVersion()));
    put(event, "sver", QString::fromLatin1(kVersionFormat).arg(CocoaSystemInformation::version()));
    put(event, "mod", CocoaSystemInformation::deviceModel());
    put(event, "net", QString());
    put(event, "gps", QString());
    return event;
}

QVariantMap VyroStatisticsConn::buildVideoCommon(const VyroStatisticsData &data) {
    QVariantMap event = getCommDictionary();
    putShared(event, data);
    put(event, "src", data.src);
    put(event, "cf", data.cf);
    put(event, "ct", data.ct);
    put(event, "et", data.et);
    put(event, "td", data.td);
    put(event, "vts", data.vts);
    put(event, "vid", data.vid);
    put(event, "sovid", data.sovid);
    put(event, "plid", data.plid);
    put(event, "soplid", data.soplid);
    put(event, "cid", data.cid);
    return event;
}

QVariantMap VyroStatisticsConn::buildLiveCommon(const VyroStatisticsLiveData &data) {
    QVariantMap event = getCommDictionary();
    putShared(event, data);
    put(event, "liveid", data.liveid);
    put(event, "camaraid", data.camaraid);
    put(event, "lcid", data.lcid);
    put(event, "sourceid", data.sourceid);
    put(event, "streamid", data.streamid);
    put(event, "ln", data.ln);
    return event;
}

bool VyroStatisticsConn::passesVideoGuard(const VyroStatisticsData &data) {
    // Either condition is enough: a record with an empty vid passes if it has a URL, and one with
    // vid "57" passes without a URL. With vid "0" and no URL it is dropped.
    return ModelValue::leadingInteger(data.vid) >= 1 || !data.url.isEmpty();
}

// The on-demand builders differ only in the EventKind they pass. A new event needs a constant
// above and a builder like these; the guard and the common keys then come with publishVideo.
void VyroStatisticsConn::buildVideoPlay(const VyroStatisticsData &data) {
    publishVideo(data, kVideoPlay);
}
void VyroStatisticsConn::buildVideoStop(const VyroStatisticsData &data) {
    publishVideo(data, kVideoStop);
}
void VyroStatisticsConn::buildVideoPause(const VyroStatisticsData &data) {
    publishVideo(data, kVideoPause);
}
void VyroStatisticsConn::buildVideoResume(const VyroStatisticsData &data) {
    publishVideo(data, kVideoResume);
}
void VyroStatisticsConn::buildVideoDrag(const VyroStatisticsData &data) {
    publishVideo(data, kVideoDrag);
}
void VyroStatisticsConn::buildVideoBufferStart(const VyroStatisticsData &data) {
    publishVideo(data, kVideoBufferStart);
}
void VyroStatisticsConn::buildVideoBufferEnd(const VyroStatisticsData &data) {
    publishVideo(data, kVideoBufferEnd);
}
void VyroStatisticsConn::buildVideoBufferFail(const VyroStatisticsData &data) {
    publishVideo(data, kVideoBufferFail);
}
void VyroStatisticsConn::buildHeartbeat(const VyroStatisticsData &data) {
    publishVideo(data, kVideoHeartbeat);
}

// Has no play record, so neither the guard nor the record keys apply; "ref" is added by hand as an
// empty text.
void VyroStatisticsConn::buildAppOpen() {
    QVariantMap event = getCommDictionary();
    put(event, "act", QStringLiteral("open"));
    put(event, "bid", QLatin1String(kOpenBid));
    put(event, "ref", QString());
    publish(StatisticsModel::PlayerNotification, event);
}

// Published without a guard, from whichever thread the error occurs on; the module moves the
// sending to the main thread. Both texts are stored as given, or as "" when unset.
void VyroStatisticsConn::buildError(const QString &errorCode, const QString &errorMess) {
    QVariantMap event = getCommDictionary();
    put(event, "act", QStringLiteral("error"));
    put(event, "bid", QLatin1String(kErrorBid));
    put(event, "errorCode", errorCode);
    put(event, "errorMess", errorMess);
    publish(StatisticsModel::PlayerNotification, event);
}

// The live builders go through publishLive, so their events take the live log address instead of
// the statistics base URL.
void VyroStatisticsConn::buildLivePlay(const VyroStatisticsLiveData &data) {
    publishLive(data, kLivePlay);
}
void VyroStatisticsConn::buildLiveStop(const VyroStatisticsLiveData &data) {
    publishLive(data, kLiveStop);
}
void VyroStatisticsConn::buildLiveHeartbeat(const VyroStatisticsLiveData &data) {
    publishLive(data, kLiveHeartbeat);
}
