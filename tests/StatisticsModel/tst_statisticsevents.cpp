/*
 * Builds statistics events with VyroStatisticsConn and checks them twice over: as the map
 * published on NotificationBus, and as the request that then reaches a local fake service.
 * initTestCase must run first: it starts the service, writes a bundle with its address, fixes the
 * machine's identity and only then loads the module. Tests that look at the map go through
 * publishedBy; tests that look at requests call settle first, as the module and the service log
 * are shared by the whole run. The remaining tests cover the configuration rules, play ids and the
 * install and record notifications.
 */
#include "BaseKit/utils/CocoaSystemInformation.h"
#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/CommUtils.h"
#include "NetworkModel/UserInfoData.h"
#include "StatisticsModel/StatisticsConfig.h"
#include "StatisticsModel/StatisticsModel.h"
#include "StatisticsModel/StatisticsNotification.h"
#include "StatisticsModel/VyroStatisticsConn.h"
#include "StatisticsModel/VyroStatisticsHelper.h"
#include "platform/CredentialStore.h"
#include "platform/NotificationBus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "StatisticsBundle.h"
#include "support/FakeService.h"
#include "support/TempHome.h"

#include <functional>

namespace {

// Keys found in every event built here. "act" and "bid" are left out because their values differ
// per event; keySet adds them where whole events are compared.
const QStringList CommonKeys{"time", "guid", "did", "uuid", "ch",
                             "aver", "sver", "mod", "net",  "gps"};
// Keys a video event adds to the common ones. The tests compare complete sets, so a key added to
// or dropped from the builder fails until this list changes with it.
const QStringList VideoKeys{"suuid", "idx",  "src", "ref",   "pt",   "cf",     "ct",  "et",
                            "td",    "vts",  "vid", "sovid", "plid", "soplid", "cid", "cdnip",
                            "url",   "purl", "pay", "ap",    "def",  "istry"};
// Live events have their own list rather than an extension of VideoKeys: "vid" and "cf", for
// example, are absent here. The spelling "camaraid" is the key as it is sent.
const QStringList LiveKeys{"suuid",    "idx",  "ref",      "pt",       "cdnip", "purl",
                           "url",      "pay",  "ap",       "def",      "istry", "liveid",
                           "camaraid", "lcid", "sourceid", "streamid", "ln"};

// Joins up to three lists into one set, so order and repeated keys play no part in a comparison.
QSet<QString> keySet(const QStringList &a, const QStringList &b = {}, const QStringList &c = {}) {
    QSet<QString> s(a.cbegin(), a.cend());
    s.unite(QSet<QString>(b.cbegin(), b.cend()));
    s.unite(QSet<QString>(c.cbegin(), c.cend()));
    return s;
}

// The smallest record that passes the video guard, since "42" reads as a positive number. Other
// fields stay untouched, which unsetFieldsGoOutAsZeroOrEmpty relies on.
VyroStatisticsData vodRecord() {
    VyroStatisticsData d;
    d.suuid = "S1";
    d.vid = "42";
    return d;
}

// Live events have no guard, so the id is set only to be recognised later in the request, as "7".
VyroStatisticsLiveData liveRecord() {
    VyroStatisticsLiveData d;
    d.suuid = "L1";
    d.liveid = 7;
    return d;
}

using Builder = std::function<void()>;

} // namespace

// Lets a Builder travel inside a QVariant, which test columns and QFETCH need. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Builder)

class TestStatisticsEvents : public QObject {
    Q_OBJECT

    FakeService m_service;
    // Both directories are members so that their files last for the whole run; QTemporaryDir
    // deletes them when the test object goes.
    QTemporaryDir m_bundle;
    QTemporaryDir m_identity;
    // Filled by the two subscriptions made in initTestCase. Tests that do not use publishedBy add
    // to it as well.
    QList<Notification> m_published;

    // Runs `build` and hands back what it published (nothing or one event).
    QList<Notification> publishedBy(const std::function<void()> &build) {
        // Clearing first drops what earlier tests published. Reading the list straight after
        // build() relies on the bus delivering within the publishing call when both are on this
        // thread.
        m_published.clear();
        build();
        return m_published;
    }

    // Lets every event request sent so far end, then forgets them.
    void settle() {
        // The wait has to come before the clearing: a request still under way could otherwise
        // reach the service afterwards and be taken for one of the next test's.
        QTRY_COMPARE(StatisticsModel::sharedModel().requestsInFlight(), 0);
        m_service.clearLog();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        // The process id in the scope name keeps test processes that run side by side from sharing
        // stored credentials.
        CredentialStore::shared().setScope(
            QStringLiteral("test-statistics-%1").arg(QCoreApplication::applicationPid()));
        // One answer for any GET path, so the video and the live address both work without a route
        // each.
        m_service.routePrefix("GET", "/", FakeResponse::text("ok"));
        const QString base = m_service.baseUrl().toString();
        QVERIFY(StatisticsBundle::write(m_bundle.path(), base, base));
        // Set before the helper is first touched below, so the bundle is in place by the time the
        // module loads.
        qputenv("VYROTV_BUNDLE_DIR", m_bundle.path().toUtf8());

        // Fixed identity files make "did" and "mod" independent of the computer the test runs on.
        QFile id(m_identity.filePath("machine-id"));
        QVERIFY(id.open(QIODevice::WriteOnly));
        id.write("0123456789abcdef0123456789abcdef\n");
        // Closing flushes the buffered write; without it the text might not be in the file when it
        // is read below.
        id.close();
        QFile model(m_identity.filePath("product_name"));
        QVERIFY(model.open(QIODevice::WriteOnly));
        // The line break has to be gone by the time the name is sent: the event test expects
        // "TestBook 3" without it.
        model.write("TestBook 3\n");
        model.close();
        // The sources are redirected before the two save calls, which would otherwise record the
        // real machine's values.
        CocoaSystemInformation::setIdentitySources({id.fileName()}, model.fileName());
        CocoaSystemInformation::saveUUID();
        CocoaSystemInformation::saveDeviceModel();
        // With an empty id the later "did" comparison would pass as empty against empty and prove
        // nothing.
        QVERIFY(!CocoaSystemInformation::uuid().isEmpty());

        VyroStatisticsHelper::shared(); // loads and subscribes the module
        // Both names feed the same list, so an event published under the wrong name still shows up
        // and fails the name check instead of looking like no event.
        NotificationBus::shared().subscribe(StatisticsModel::PlayerNotification, this,
                                            [this](const Notification &n) { m_published << n; });
        NotificationBus::shared().subscribe(StatisticsModel::LivePlayerNotification, this,
                                            [this](const Notification &n) { m_published << n; });
    }

    // Each row holds a builder, the notification name it must use, its keys without "act" and
    // "bid", and the values expected for those two.
    void everyEventHasItsKeysActionAndClass_data() {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("bid");
        const QString vodName = StatisticsModel::PlayerNotification;
        const QString liveName = StatisticsModel::LivePlayerNotification;
        const QStringList vod = QStringList(CommonKeys) + VideoKeys;
        const QStringList live = QStringList(CommonKeys) + LiveKeys;
        // The inner lambda copies the function pointer, because the row's builder runs long after
        // vodRow has returned. `more` takes keys that only one event has.
        const auto vodRow = [&](const char *row, void (*f)(const VyroStatisticsData &),
                                const char *act, const char *bid, const QStringList &more = {}) {
            QTest::newRow(row) << Builder([f] { f(vodRecord()); }) << vodName << vod + more
                               << QString(act) << QString(bid);
        };
        vodRow("play", VyroStatisticsConn::buildVideoPlay, "play", "8.1.1");
        vodRow("stop", VyroStatisticsConn::buildVideoStop, "stop", "8.1.1");
        vodRow("pause", VyroStatisticsConn::buildVideoPause, "pause", "8.1.1");
        vodRow("resume", VyroStatisticsConn::buildVideoResume, "resume", "8.1.1");
        vodRow("drag", VyroStatisticsConn::buildVideoDrag, "drag", "8.1.1");
        // Buffer start and end share a "bid" of their own, while a buffer failure goes back to
        // that of the playback events.
        vodRow("buffer start", VyroStatisticsConn::buildVideoBufferStart, "buffer_start", "8.1.6");
        vodRow("buffer end", VyroStatisticsConn::buildVideoBufferEnd, "buffer_end", "8.1.6");
        vodRow("buffer fail", VyroStatisticsConn::buildVideoBufferFail, "fail", "8.1.1");
        // Heartbeats, video and live alike, carry one key more than the other events of their
        // kind.
        vodRow("heartbeat", VyroStatisticsConn::buildHeartbeat, "heartbeat", "8.1.1", {"pstatus"});
        const auto liveRow = [&](const char *row, void (*f)(const VyroStatisticsLiveData &),
                                 const char *act, const QStringList &more = {}) {
            // All live rows share one "bid", so unlike vodRow this helper takes no parameter for
            // it.
            QTest::newRow(row) << Builder([f] { f(liveRecord()); }) << liveName << live + more
                               << QString(act) << QString("8.1.1.1");
        };
        liveRow("live play", VyroStatisticsConn::buildLivePlay, "play");
        liveRow("live stop", VyroStatisticsConn::buildLiveStop, "stop");
        liveRow("live heartbeat", VyroStatisticsConn::buildLiveHeartbeat, "heartbeat", {"pstatus"});
        // Opening the application and errors travel under the video notification's name but carry
        // none of the video keys apart from "ref", which the open event has.
        QTest::newRow("app open") << Builder(VyroStatisticsConn::buildAppOpen) << vodName
                                  << QStringList(CommonKeys) + QStringList{"ref"} << "open"
                                  << "8.1.8";
        QTest::newRow("error") << Builder([] { VyroStatisticsConn::buildError("03.", "boom"); })
                               << vodName
                               << QStringList(CommonKeys) + QStringList{"errorCode", "errorMess"}
                               << "error"
                               << "8.1.3";
    }
    void everyEventHasItsKeysActionAndClass() {
        QFETCH(Builder, build);
        QFETCH(QString, name);
        QFETCH(QStringList, keys);
        QFETCH(QString, act);
        QFETCH(QString, bid);
        const QList<Notification> out = publishedBy(build);
        // A failed comparison leaves the function, so out[0] is read only when there is an event.
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].name, name);
        const QVariantMap event = out[0].object.toMap();
        // An exact match of sets: an unexpected extra key fails just as a missing one does.
        QCOMPARE(QSet<QString>(event.keyBegin(), event.keyEnd()), keySet(keys, {"act", "bid"}));
        QCOMPARE(event.value("act").toString(), act);
        QCOMPARE(event.value("bid").toString(), bid);
        // Values must be text, numbers included: theDevelopmentSwitchPicksTheDevelopmentAddress
        // shows that a map holding only a number yields no address at all.
        for (auto it = event.cbegin(); it != event.cend(); ++it)
            QVERIFY2(it.value().typeId() == QMetaType::QString, qPrintable(it.key()));
        QCOMPARE(event.value("ch").toString(), QString("vyro"));
        QCOMPARE(event.value("aver").toString(), "mac-" + QCoreApplication::applicationVersion());
        QCOMPARE(event.value("sver").toString(), "mac-" + CocoaSystemInformation::version());
        QCOMPARE(event.value("did").toString(), CocoaSystemInformation::uuid());
        QCOMPARE(event.value("mod").toString(), QString("TestBook 3"));
    }

    // Calls the functions for the common part directly, so nothing has to be published to see how
    // fields are turned into text.
    void unsetFieldsGoOutAsZeroOrEmpty() {
        const QVariantMap vod = VyroStatisticsConn::buildVideoCommon(vodRecord());
        // These four go out as "0" when unset; the loop below expects empty text for the others.
        for (const char *key : {"idx", "ct", "vts", "istry"})
            QCOMPARE(vod.value(key).toString(), QString("0"));
        // A missing key would also read as empty text, so isNull() is what proves that the key is
        // really there.
        for (const QString &key : VideoKeys)
            if (!QStringList{"idx", "ct", "vts", "istry", "suuid", "vid"}.contains(key))
                QVERIFY2(vod.value(key).toString() == "" && !vod.value(key).isNull(),
                         qPrintable(key));
        QCOMPARE(vod.value("suuid").toString(), QString("S1"));

        VyroStatisticsLiveData live = liveRecord();
        // 2^40 + 3 is 1099511627779, far beyond 32 bits, so a conversion through a narrower
        // integer would show. The negative id checks that the sign survives.
        live.liveid = (qint64(1) << 40) + 3;
        live.camaraid = -2;
        live.idx = 4;
        live.ln = "频道";
        const QVariantMap l = VyroStatisticsConn::buildLiveCommon(live);
        QCOMPARE(l.value("liveid").toString(), QString("1099511627779"));
        QCOMPARE(l.value("camaraid").toString(), QString("-2"));
        QCOMPARE(l.value("idx").toString(), QString("4"));
        QCOMPARE(l.value("ln").toString(), QString("频道"));
        QCOMPARE(l.value("streamid").toString(), QString(""));
    }

    // The guard lets an event through when "vid" starts with a positive number or a url is
    // present. "12abc" counts as 12 and passes, "abc" counts as 0 and is dropped, and "0" passes
    // only with a url.
    void theVideoGuardDropsEventsWithoutAVideo_data() {
        QTest::addColumn<QString>("vid");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("sent");
        // A null and an empty url get a row each, because QString tells them apart while the guard
        // must treat them alike.
        QTest::newRow("zero, no url") << "0" << QString() << false;
        QTest::newRow("zero, empty url") << "0"
                                         << "" << false;
        QTest::newRow("none, no url") << QString() << QString() << false;
        QTest::newRow("negative") << "-3" << QString() << false;
        QTest::newRow("text") << "abc" << QString() << false;
        QTest::newRow("zero with url") << "0"
                                       << "http://cdn/v.m3u8" << true;
        QTest::newRow("leading digits") << "12abc" << QString() << true;
        QTest::newRow("id") << "1" << QString() << true;
    }
    void theVideoGuardDropsEventsWithoutAVideo() {
        QFETCH(QString, vid);
        QFETCH(QString, url);
        QFETCH(bool, sent);
        VyroStatisticsData d;
        d.vid = vid;
        d.url = url;
        // Play and heartbeat are both tried, as a heartbeat follows the same rule although it adds
        // a key.
        QCOMPARE(publishedBy([&] { VyroStatisticsConn::buildVideoPlay(d); }).size(), sent ? 1 : 0);
        QCOMPARE(publishedBy([&] { VyroStatisticsConn::buildHeartbeat(d); }).size(), sent ? 1 : 0);
        // Live and application events have no guard.
        QCOMPARE(publishedBy([&] { VyroStatisticsConn::buildLivePlay({}); }).size(), 1);
    }

    void timeIsLocalAndFourteenDigits() {
        // The second of margin on either side allows for the clock moving on while the test runs.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const QString time = VyroStatisticsConn::getCommDictionary().value("time").toString();
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        QVERIFY(QRegularExpression("^\\d{14}$").match(time).hasMatch());
        // The text names no zone, so it is parsed as local time. A UTC value would land hours away
        // and miss the range wherever local time differs from UTC.
        const QDateTime parsed = QDateTime::fromString(time, "yyyyMMddHHmmss");
        QVERIFY(parsed.isValid());
        QCOMPARE(parsed.timeSpec(), Qt::LocalTime);
        // The sent time has whole seconds only, so the lower bound loses its milliseconds:
        // 12:00:04.700 becomes 12:00:04.000.
        QVERIFY(parsed >= before.addMSecs(-before.time().msec()) && parsed <= after);
    }

    void guidAndUserAreEmptyWhenUnknown() {
        // Removed up front so that a guid stored earlier cannot hide the empty case.
        UserDefaults::standardUserDefaults().removeObjectForKey(
            VyroStatisticsHelper::GUIDDefaultsKey);
        QVariantMap event = VyroStatisticsConn::getCommDictionary();
        QCOMPARE(event.value("guid").toString(), QString(""));
        QCOMPARE(event.value("uuid").toString(), QString(""));
        // The next call has to return the new value, so the guid must be looked up anew for each
        // event and not remembered from the call above.
        UserDefaults::standardUserDefaults().setObject("G-9",
                                                       VyroStatisticsHelper::GUIDDefaultsKey);
        QCOMPARE(VyroStatisticsConn::getCommDictionary().value("guid").toString(), QString("G-9"));
        UserDefaults::standardUserDefaults().removeObjectForKey(
            VyroStatisticsHelper::GUIDDefaultsKey);
    }

    // Signed in, "uuid" is the user id from the sign-in answer as decimal text, also one
    // beyond 32 bits; signed out again, it is empty.
    void theUserFieldIsTheSignedInUsersId() {
        settle();
        const MappingResult user = UserInfoData::restObjectMapping()->mapData(
            R"({"uid": 5000000001, "nickname": "ming", "ticket": "TK"})");
        QVERIFY2(!user.failed(), qPrintable(user.error));
        // Signing in here means storing both the user record and the ticket; both are taken back
        // below.
        CommUtils::saveUserData(user.as<UserInfoData>());
        CommUtils::saveUserTicket(QStringLiteral("TK"));
        VyroStatisticsConn::buildVideoPlay(vodRecord());
        const auto request = m_service.waitForRequest("/stat");
        // Signs out before anything is checked, because a failed check returns at once and would
        // leave the user signed in for later tests.
        CommUtils::saveUserData(nullptr);
        CommUtils::saveUserTicket(std::nullopt);
        QVERIFY(request);
        QCOMPARE(request->queryItem("uuid"), QString("5000000001"));
        QCOMPARE(VyroStatisticsConn::getCommDictionary().value("uuid").toString(), QString(""));
        settle();
    }

    void eventsGoOutAsOneGetWithKeysInCaseInsensitiveOrder() {
        settle();
        VyroStatisticsData d = vodRecord();
        // The space, "?", "&", "=" and the non-Latin sign all need escaping. A bare "&" would cut
        // the value short and add a stray key "y" to the sets compared below.
        d.purl = "http://cdn.example/a b?x=1&y=二";
        VyroStatisticsConn::buildVideoPlay(d);
        const auto request = m_service.waitForRequest("/stat");
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("GET"));
        QStringList keys;
        for (const auto &[key, value] : request->queryItems())
            keys << key;
        QStringList sorted = keys;
        // The same rule is applied to a copy of the received keys, so the test needs no fixed list
        // that would have to grow with each new key.
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(keys, sorted);
        QCOMPARE(keys.first(), QString("act"));
        // Spelled out once by hand: "act", "ap", "aver" and "bid" come first, whatever the
        // comparison above makes of the rest.
        QCOMPARE(keys.mid(1, 3), QStringList({"ap", "aver", "bid"}));
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()),
                 keySet(CommonKeys, VideoKeys, {"act", "bid"}));
        QCOMPARE(request->queryItem("purl"), d.purl);
        // A video event must leave the live address alone; liveEventsGoToTheLiveLog checks the
        // reverse.
        QCOMPARE(m_service.requestCount("/live/dispatcher.do"), 0);
        QTRY_COMPARE(StatisticsModel::sharedModel().requestsInFlight(), 0);
    }

    void liveEventsGoToTheLiveLog() {
        settle();
        VyroStatisticsConn::buildLiveHeartbeat(liveRecord());
        const auto request = m_service.waitForRequest("/live/dispatcher.do");
        QVERIFY(request);
        QCOMPARE(request->queryItem("act"), QString("heartbeat"));
        QCOMPARE(request->queryItem("liveid"), QString("7"));
        // The count below means something only once sending is over, as an extra request could
        // otherwise still be on its way.
        QTRY_COMPARE(StatisticsModel::sharedModel().requestsInFlight(), 0);
        QCOMPARE(m_service.requestCount("/stat"), 0);
    }

    void eventsPublishedOnAnotherThreadAreSentFromTheMainThread() {
        settle();
        QThread *worker =
            QThread::create([] { VyroStatisticsConn::buildError("03.", "reason:x____track:y"); });
        worker->start();
        // This blocks the main thread, so work queued to it by the publisher starts only
        // afterwards. A publisher that waited for the main thread would use up the 5000 ms and
        // fail here.
        QVERIFY(worker->wait(5000));
        // A QThread may only be deleted once it has finished, which the wait above has
        // established.
        delete worker;
        const auto request = m_service.waitForRequest("/stat");
        QVERIFY(request);
        QCOMPARE(request->queryItem("act"), QString("error"));
        QCOMPARE(request->queryItem("errorMess"), QString("reason:x____track:y"));
        QTRY_COMPARE(StatisticsModel::sharedModel().requestsInFlight(), 0);
    }

    void playIdsDifferOverTimeAndNeedAMachine() {
        const QString a = VyroStatisticsHelper::shared().getSUUID();
        // The id depends on the time, so the clock gets a few milliseconds to move on between the
        // two calls.
        QTest::qWait(3);
        const QString b = VyroStatisticsHelper::shared().getSUUID();
        QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(a).hasMatch());
        QVERIFY(a != b);
        // Kept aside and put back at the end, because other tests compare fields with this machine
        // id.
        const QVariant saved = UserDefaults::standardUserDefaults().objectForKey(
            CocoaSystemInformation::UUIDDefaultsKey);
        UserDefaults::standardUserDefaults().removeObjectForKey(
            CocoaSystemInformation::UUIDDefaultsKey);
        // Without a stored machine id the result is empty text, not an id made from the time
        // alone.
        QCOMPARE(VyroStatisticsHelper::shared().getSUUID(), QString(""));
        UserDefaults::standardUserDefaults().setObject(saved,
                                                       CocoaSystemInformation::UUIDDefaultsKey);
    }

    void aConfigurationNeedsEveryKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value"); // null: the key is left out
        // The rows come from the helper's own configuration, so a key added there gets its row
        // without a change here.
        for (const QString &key : StatisticsBundle::statisticsConfig("x").keys())
            QTest::newRow(qPrintable("without " + key)) << key << QVariant();
        // The last two rows keep the key but give it the wrong type: text where a number is due,
        // and a number where text is due.
        QTest::newRow("text level") << "logLevel" << QVariant("8");
        QTest::newRow("number url") << "baseUrl" << QVariant(qlonglong(5));
    }
    void aConfigurationNeedsEveryKey() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QVariantMap values;
        const auto texts = StatisticsBundle::statisticsConfig("http://stats");
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            bool isInteger = false;
            // The helper hands out text only, so whatever parses as an integer becomes a number,
            // as fromDictionary checks types too.
            const qlonglong n = it.value().toLongLong(&isInteger);
            values.insert(it.key(), isInteger ? QVariant(n) : QVariant(it.value()));
        }
        // The complete set has to be accepted first; only then is the refusal below due to the one
        // changed key.
        QVERIFY(StatisticsConfig::fromDictionary(values));
        if (value.isNull())
            values.remove(key);
        else
            values.insert(key, value);
        QString error;
        QVERIFY(!StatisticsConfig::fromDictionary(values, &error));
        // The message has to name the key at fault, whether it is absent or of the wrong type.
        QVERIFY(error.contains(key));
    }

    // The two publishers: the install event only fills the module's default parameters
    // (an absent nickname as ""); neither it nor the record event sends anything.
    void installAndRecordEventsSendNothing() {
        settle();
        QList<QVariant> records;
        // Declared after `records`, so it is destroyed first; the handler tied to it writes into
        // that list by reference.
        QObject owner;
        NotificationBus::shared().subscribe(StatisticsModel::RecordNotification, &owner,
                                            [&](const Notification &n) { records << n.object; });
        StatisticsNotification::publishInstallNotification("77", QString());
        StatisticsNotification::publishRecordNotification("E1", QString(), true);
        StatisticsNotification::publishRecordNotification(QString(), "detail", false);
        // Two records for three publications: the install event must not appear under the record
        // name. Absent texts arrive as "" and the flag as "1" or "0".
        QTRY_COMPARE(records.size(), 2);
        QCOMPARE(records[0].toMap(),
                 (QVariantMap{{"error_code", "E1"}, {"error_detail", ""}, {"use_sync", "1"}}));
        QCOMPARE(records[1].toMap(),
                 (QVariantMap{{"error_code", ""}, {"error_detail", "detail"}, {"use_sync", "0"}}));
        const QVariantMap params = StatisticsModel::sharedModel().defaultParams();
        QCOMPARE(params.value("user_id").toString(), QString("77"));
        // A missing key would also read as "", so the type is checked to show that an empty text
        // was really stored.
        QCOMPARE(params.value("user_account").typeId(), QMetaType::QString);
        QCOMPARE(params.value("user_account").toString(), QString(""));
        QCOMPARE(params.value("mac").toString(), CocoaSystemInformation::uuid());
        QCOMPARE(params.value("platform").toString(), QString("pc"));
        QCOMPARE(params.value("os").toString(), QString("MacOSX"));
        QCOMPARE(StatisticsModel::sharedModel().requestsInFlight(), 0);
        // Gives a request sent late the time to arrive before the count, which covers all paths.
        QTest::qWait(50);
        QCOMPARE(m_service.requestCount(), 0);
    }

    // Qt Test finds this by name and runs it last, wherever it stands. The second call destroys
    // objects still waiting from deleteLater(), which would otherwise need a running event loop.
    void cleanupTestCase() {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void theDevelopmentSwitchPicksTheDevelopmentAddress() {
        // A model of its own, so the shared one keeps the configuration that the other tests
        // depend on.
        StatisticsModel model;
        auto config = std::make_shared<StatisticsConfig>();
        config->setBaseUrl("http://127.0.0.1:1/live-stats");
        config->setDevelopmentBaseUrl("http://127.0.0.1:1/dev-stats");
        config->setDevelopmentEnvironment(true);
        model.loadWithConfig(config);
        QVERIFY(
            model.playerEventUrl({{"act", "open"}}).startsWith("http://127.0.0.1:1/dev-stats?"));
        QCOMPARE(model.playerEventUrl({{"n", 3}}), QString()); // no text value: nothing to send
        // Loading again replaces the earlier configuration: the same event that had an address
        // above now has none.
        model.loadWithConfig(std::make_shared<StatisticsConfig>()); // an empty configuration
        QCOMPARE(model.playerEventUrl({{"act", "open"}}), QString());
    }
};

// The .moc file has to be included after this class, because a class with Q_OBJECT declared in a
// .cpp file has its generated code compiled in here.
VYRO_TEST_MAIN_CORE(TestStatisticsEvents)
#include "tst_statisticsevents.moc"
