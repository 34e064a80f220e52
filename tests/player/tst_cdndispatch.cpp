// The tracks' CDN dispatch against the fake service, read from its request log: which
// domains are asked in which order, what the request carries, what a track takes from the
// answer and when, and the reports to the CDN node and the CDN-statistics endpoint. The
// node is reached at port 80 of the stream's host, so the test runs in a network
// namespace of its own, where 127.0.0.1:80 is free whatever else runs on the machine.
#include "player/CDNApi.h"
#include "player/CDNDispatchQueue.h"
#include "player/CDNRouteDispatch.h"
#include "player/LiveAuthentication.h"
#include "player/LivePlayerTrack.h"
#include "player/Video.h"
#include "player/VideoAuthentication.h"
#include "player/VideoPlayerTrack.h"

#include "BaseKit/utils/UserDefaults.h"
#include "platform/HttpTask.h"
#include "player/Live.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "support/FakeService.h"
#include "support/PrivateNetwork.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

namespace {
// The GUID the track code reads from the defaults. It is stored before the cases and again in
// init(), and the expected request and stream URLs spell it out as guid=G-1.
constexpr char kGuid[] = "G-1";
// Short, so that a dispatch whose three attempts fail costs about 300 ms. A case that sets another
// wait has to put this one back, because the setting is static and outlives the case.
constexpr int kWaitMs = 100;

// What dispatch() saw when the callback ran. If the callback never came in time, called stays
// false and the URLs stay empty, so an expected failure must check called as well as the empty
// url.
struct Answer {
    bool called = false;
    bool onMainThread = false;
    bool calledInside = false; // before getTruthUrl returned
    QUrl url;
    QUrl trackStreamURL; // what the track held when the callback ran
    QString trackNode;
};

// Runs the track's dispatch and waits for its callback.
Answer dispatch(QKVideoPlayerTrackDelegate &track, int timeoutMs = 20000) {
    auto answer = std::make_shared<Answer>();
    bool returned = false;
    // Becomes null if the track is destroyed before the callback. The dynamic_cast below then
    // gives null too, and the two track fields keep their empty values.
    QPointer<QKVideoPlayerTrackDelegate> guard(&track);
    track.getTruthUrl([answer, &returned, guard](const QUrl &url) {
        answer->called = true;
        // The flag is still false while getTruthUrl runs, so a callback made synchronously, as for
        // a track without sources, is told apart from one delivered later by the event loop.
        answer->calledInside = !returned;
        answer->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        answer->url = url;
        // The track's state is read here and not after the wait, because the order matters: the
        // stream and node must already be in the track when its callback runs. A track of a class
        // that fails this cast leaves both fields empty.
        if (auto *vod = dynamic_cast<VideoPlayerTrack *>(guard.data())) {
            answer->trackStreamURL = vod->streamURL();
            answer->trackNode = vod->nodeip();
        }
    });
    returned = true;
    (void)QTest::qWaitFor([&] { return answer->called; }, timeoutMs);
    return *answer;
}

} // namespace

// The services and their routes are shared by all cases, and only the request logs are cleared
// between them. Cases that need an answer of their own therefore register a separate prefix such
// as /e5 or /r and leave the scripted /d route as it is.
class TestCDNDispatch : public QObject {
    Q_OBJECT
    QTemporaryDir m_bundle;
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<FakeService> m_node;  // the CDN node, at 127.0.0.1:80
    std::unique_ptr<FakeService> m_node6; // a CDN node at [::1]:80
    // Collects why the node tests can't run, first from entering the private network and then from
    // binding port 80. Those cases show it as their reason for being skipped.
    QString m_nodeProblem;

    // Dispatch answers by attempt: 'S' answers a stream, anything else a server error.
    QMutex m_scriptMutex;
    // Guarded by m_scriptMutex together with m_answered, since the route handler uses both while
    // serving requests and script() replaces both from the test.
    QString m_script;
    int m_answered = 0;
    // How many more requests to the resend route get a 503. The handler counts down on every
    // request, so the value drops below zero once the failures are used up, and a case assigns a
    // fresh number instead of adding to it.
    std::atomic<int> m_reportFailures{0};

    QString base() const { return m_fake->baseUrl().toString(); }
    // The number goes into both the path and the query: stream(1) ends in
    // /stream/1.m3u8?uuid=u1&a=1. Passing "k=%1" as the query gives a stream without a uuid pair.
    QString stream(int n, const QString &query = "uuid=u%1&a=1") const {
        return base() + QString("/stream/%1.m3u8?").arg(n) + query.arg(n);
    }

    // Starts a new script at its first letter. Requests beyond the end of the script get a server
    // error, so script("S") lets just one attempt succeed. Resetting the count also restarts the
    // stream numbers at 0.
    void script(const QString &outcomes) {
        QMutexLocker lock(&m_scriptMutex);
        m_script = outcomes;
        m_answered = 0;
    }

    // The paths (the domain's part) asked since the log was cleared.
    QStringList asked() const {
        // Reports under /cdnstat are left out. Field 0 is the empty text before the leading slash,
        // so "/d0/src" gives field 1, "d0".
        QStringList paths;
        for (const FakeRequest &r : m_fake->requests())
            if (r.path.startsWith("/d"))
                paths << r.path.section('/', 1, 1);
        return paths;
    }

    // Counts by plain text prefix: "/s" takes in /s0/src and /s1/src alike, which is how a case
    // counts attempts over all its domains.
    int requestsUnder(const QString &prefix) const {
        int n = 0;
        for (const FakeRequest &r : m_fake->requests())
            n += r.path.startsWith(prefix);
        return n;
    }

    // One source of definition 1, whose relative URL is joined to each domain: "/src?v=1" on the
    // domain ending in /d0 is asked as /d0/src?v=1.
    QByteArray videoAnswer(const QStringList &domains, const QString &source = "/src?v=1") const {
        QJsonArray list;
        for (const QString &d : domains)
            list.append(d);
        QJsonObject data{
            {"videoId", "42"},
            {"videoName", "片名"},
            {"imageUrl", "http://p/1.png"},
            {"videoSources", QJsonArray{QJsonObject{{"definition", 1}, {"url", source}}}},
            {"videoDomains", list}};
        return QJsonDocument(QJsonObject{{"err_code", 200}, {"data", data}}).toJson();
    }

    // Builds domains ending in /d0, /d1 and so on. They share one host and differ only in the
    // path, so the scripted route answers them all and the log still tells them apart.
    std::unique_ptr<VideoPlayerTrack> vodTrack(int domains) const {
        QStringList list;
        for (int i = 0; i < domains; ++i)
            list << base() + QString("/d%1").arg(i);
        return vodTrack(list);
    }
    std::unique_ptr<VideoPlayerTrack> vodTrack(const QStringList &domains,
                                               const QString &source = "/src?v=1") const {
        // The track gets its data through the same JSON mapping as a real answer, so the cases
        // also depend on how the sources and domains are mapped.
        auto track = std::make_unique<VideoPlayerTrack>();
        auto video = Video::restObjectMapping()->mapData(videoAnswer(domains, source)).as<Video>();
        track->setVideoObject(video->videoData());
        return track;
    }

    bool nodeUp() const { return m_node != nullptr; }

private slots:
    void initTestCase() {
        // Before any thread that talks to the network: the services' threads, the
        // network managers and the dispatch threads all start in the private network.
        if (!PrivateNetwork::enter(&m_nodeProblem))
            qWarning("no network of our own (%s): the node tests need port 80 free",
                     qPrintable(m_nodeProblem));
        m_fake = std::make_unique<FakeService>();
        QVERIFY(m_fake->start());
        // Kept in a local until the port is bound, so a non-null m_node means a listening node. A
        // taken port skips the node cases instead of failing the whole run.
        auto node = std::make_unique<FakeService>();
        if (node->start(80))
            m_node = std::move(node);
        else
            m_nodeProblem += QStringLiteral("; 127.0.0.1:80 is taken");
        // Failing to bind here is no error: a machine without IPv6 loopback only skips the IPv6
        // case.
        auto node6 = std::make_unique<FakeService>();
        if (node6->start(80, FakeService::Loopback::IPv6))
            m_node6 = std::move(node6);

        // Written after the fake service has started, because base() contains the port it listens
        // on. The statistics reports take their base URL from this file.
        QFile plist(m_bundle.filePath("ServiceConfig.plist"));
        QVERIFY(plist.open(QIODevice::WriteOnly));
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>cdnStatisticsBaseUrl</key><string>" +
                    base().toUtf8() + "/cdnstat</string></dict></plist>\n");
        plist.close();
        qputenv("VYROTV_BUNDLE_DIR", m_bundle.path().toUtf8());

        UserDefaults::standardUserDefaults().setObject(QString(kGuid), "vyrotv.mac.guid");
        CDNRouteDispatch::setRetryWaitMs(kWaitMs);
        m_fake->routePrefix("GET", "/d", [this](const FakeRequest &) {
            QMutexLocker lock(&m_scriptMutex);
            // The position advances on failures too, so the stream number tells which attempt
            // succeeded: with "FFS" the third request is answered with stream(2).
            const int n = m_answered++;
            if (n >= m_script.size() || m_script.at(n) != 'S')
                return FakeResponse::withStatus(500);
            return FakeResponse::json(
                QJsonDocument(QJsonObject{{"status", "OK"}, {"info", stream(n)}}).toJson());
        });
        m_fake->routePrefix("GET", "/cdnstat", FakeResponse::text("ok"));
        for (FakeService *node : {m_node.get(), m_node6.get()})
            if (node)
                node->routePrefix("GET", "/", FakeResponse::text("ok"));
    }

    void cleanupTestCase() {
        // Every report has ended before the application goes.
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
    }

    // Clearing the log straight away would let late offline reports of the previous case land in
    // this one's log and spoil its counts. The GUID is set again because one case removes it.
    void init() {
        // Reports of the tracks the previous case released arrive first.
        QTest::qWait(200);
        m_fake->clearLog();
        if (m_node)
            m_node->clearLog();
        UserDefaults::standardUserDefaults().setObject(QString(kGuid), "vyrotv.mac.guid");
    }

    // Each dispatch's attempts, separated by "|": the domains asked, in order.
    void domainRotation_data() {
        QTest::addColumn<int>("domains");
        QTest::addColumn<QString>("outcomes"); // per dispatch, attempts joined
        QTest::addColumn<QString>("expected");
        // With three domains, three failures bring the position back to the first, so the second
        // dispatch again has all three attempts.
        QTest::newRow("three domains failing, twice") << 3 << "FFF|FFF"
                                                      << "d0,d1,d2|d0,d1,d2";
        // Each success moves the start by one. The third dispatch begins at the third position and
        // has a single attempt left, because the attempts are counted from the position and not
        // from zero.
        QTest::newRow("success moves the start on") << 3 << "S|S|F"
                                                    << "d0|d1|d2";
        // With a single domain the second dispatch gets two attempts, not three: the first one
        // leaves the position at one, and that counts against the limit of three.
        QTest::newRow("one domain: three attempts, then two") << 1 << "FFF|FF"
                                                              << "d0,d0,d0|d0,d0";
        // The third attempt wraps to d0 and leaves the position at one, so the next dispatch
        // starts at d1, wraps once and stops after two attempts.
        QTest::newRow("two domains wrap to the first") << 2 << "FFF|FF"
                                                       << "d0,d1,d0|d1,d0";
        // The success on d2 uses up the last position, so the next dispatch starts over at d0. It
        // fails there and succeeds on d1.
        QTest::newRow("after a success at the last position") << 3 << "FFS|FS"
                                                              << "d0,d1,d2|d0,d1";
    }

    void domainRotation() {
        QFETCH(int, domains);
        QFETCH(QString, outcomes);
        QFETCH(QString, expected);
        auto track = vodTrack(domains);
        const QStringList rounds = outcomes.split('|');
        const QStringList wanted = expected.split('|');
        // The same track serves all rounds, since it holds the position carried from one dispatch
        // to the next. An attempt too many would get a server error and still show up in asked(),
        // so the comparison checks the number of attempts as well as their order.
        for (int i = 0; i < rounds.size(); ++i) {
            m_fake->clearLog();
            script(rounds[i]);
            const Answer answer = dispatch(*track);
            QVERIFY(answer.called);
            QCOMPARE(asked().join(','), wanted[i]);
            QCOMPARE(answer.url.isEmpty(), !rounds[i].endsWith('S'));
        }
    }

    // Without domains (none, or a list that is not an array) every attempt asks the
    // source's own URL; the attempts still count from where the last dispatch left off.
    void withoutDomainsTheSourceItselfIsAsked_data() {
        QTest::addColumn<QJsonValue>("domains");
        QTest::newRow("empty list") << QJsonValue(QJsonArray());
        // Were this string taken for a domain, asked() would show d0 instead of dn.
        QTest::newRow("not an array") << QJsonValue(base() + "/d0");
    }
    void withoutDomainsTheSourceItselfIsAsked() {
        QFETCH(QJsonValue, domains);
        // The source is an absolute URL under /dn, so the scripted route answers it and asked()
        // reports it as "dn".
        QJsonObject whole =
            QJsonDocument::fromJson(videoAnswer({}, base() + "/dn/src?v=1")).object();
        QJsonObject data = whole["data"].toObject();
        data["videoDomains"] = domains;
        whole["data"] = data;
        VideoPlayerTrack track;
        track.setVideoObject(Video::restObjectMapping()
                                 ->mapData(QJsonDocument(whole).toJson())
                                 .as<Video>()
                                 ->videoData());
        // The single success in the second round leaves the position at one, so the third round
        // has two attempts. That round ends at the limit, and the fourth has three again.
        const QStringList rounds{"FFF", "S", "FF", "FFF"};
        const QStringList wanted{"dn,dn,dn", "dn", "dn,dn", "dn,dn,dn"};
        for (int i = 0; i < rounds.size(); ++i) {
            m_fake->clearLog();
            script(rounds[i]);
            const Answer answer = dispatch(track);
            QVERIFY(answer.called);
            QCOMPARE(asked().join(','), wanted[i]);
            QCOMPARE(answer.url.isEmpty(), !rounds[i].endsWith('S'));
            QCOMPARE(m_fake->requests().value(0).target, QByteArray("/dn/src?v=1&guid=G-1"));
            // The track keeps the route without the GUID, which is added only to the request that
            // is sent.
            QCOMPARE(track.currentRouteURL(), base() + "/dn/src?v=1");
        }
    }

    void failedAttemptsWaitAndTheRouteCarriesTheGuid() {
        auto track = vodTrack(3);
        script("FFF");
        QElapsedTimer clock;
        clock.start();
        const Answer answer = dispatch(*track);
        QVERIFY(answer.called && answer.url.isEmpty());
        // Every failed attempt is followed by the wait, the last one included.
        QVERIFY(clock.elapsed() >= 3 * kWaitMs);
        const QList<FakeRequest> sent = m_fake->requests();
        QCOMPARE(sent.size(), 3);
        // The 10 ms of slack allow for the coarse clock behind the arrival times.
        QVERIFY(sent[1].receivedMs - sent[0].receivedMs >= kWaitMs - 10);
        QCOMPARE(sent[2].target, QByteArray("/d2/src?v=1&guid=G-1"));
        QCOMPARE(track->currentRouteURL(), base() + "/d2/src?v=1");
        QVERIFY(track->streamURL().isEmpty());

        // Without a GUID the parameter stays, empty.
        UserDefaults::standardUserDefaults().removeObjectForKey("vyrotv.mac.guid");
        // All three domains have been tried, so the next dispatch starts at d0 again.
        m_fake->clearLog();
        script("S");
        QVERIFY(!dispatch(*track).url.isEmpty());
        QCOMPARE(m_fake->requests().value(0).target, QByteArray("/d0/src?v=1&guid="));
        QVERIFY(track->streamURL().toString().endsWith("&guid="));
    }

    // A route or stream without a query of its own gets one for the pairs, never a path
    // that swallows them.
    void pairsStartAQueryWhereThereIsNone() {
        QCOMPARE(CDNRouteDispatch::withGuid("http://h/s.m3u8", "G"),
                 QString("http://h/s.m3u8?guid=G"));
        QCOMPARE(CDNRouteDispatch::withGuid("http://h/s?a=1", "G"),
                 QString("http://h/s?a=1&guid=G"));

        auto track = vodTrack({base() + "/d0"}, "/src");
        script("S");
        QVERIFY(!dispatch(*track).url.isEmpty());
        QCOMPARE(m_fake->requests().value(0).target, QByteArray("/d0/src?guid=G-1"));
    }

    void excludedHostsGoWithVodRequestsOnly() {
        auto track = vodTrack(1);
        // Only the host is recorded, without its port, and a repeated host is kept: the first and
        // third URL both add 10.1.1.1. A URL without a host is refused and adds nothing.
        QVERIFY(track->writeCDNIP(QUrl("http://10.1.1.1:8080/a")));
        QVERIFY(track->writeCDNIP(QUrl("http://edge-b/b")));
        QVERIFY(track->writeCDNIP(QUrl("http://10.1.1.1/c")));
        QVERIFY(!track->writeCDNIP(QUrl()));
        QVERIFY(!track->writeCDNIP(QUrl("file:///x")));
        QCOMPARE(track->getRetryNum(), 3);
        QCOMPARE(track->retryCDN("r"), QString("r&svrip=10.1.1.1,edge-b,10.1.1.1"));
        // A null route stays null instead of turning into a bare list of hosts, whereas the empty
        // route further down does get the list.
        QVERIFY(track->retryCDN(QString()).isNull());
        script("S");
        dispatch(*track);
        QCOMPARE(m_fake->requests().value(0).target,
                 QByteArray("/d0/src?v=1&guid=G-1&svrip=10.1.1.1,edge-b,10.1.1.1"));

        // The current stream's host joins the list for the next dispatch.
        QVERIFY(track->writeToCDN());
        QCOMPARE(track->getRetryNum(), 4);
        QCOMPARE(track->retryCDN(""), QString("&svrip=10.1.1.1,edge-b,10.1.1.1,127.0.0.1"));
        // Changing the definition empties the list of excluded hosts, so the following request
        // carries no svrip.
        track->changeDefine(1);
        m_fake->clearLog();
        script("S");
        dispatch(*track);
        QCOMPARE(m_fake->requests().value(0).target, QByteArray("/d0/src?v=1&guid=G-1"));

        // A live track asks its own domains and never names hosts, even after failures.
        LivePlayerTrack live;
        const QByteArray json =
            QJsonDocument(
                QJsonObject{{"err_code", 200},
                            {"data", QJsonObject{{"videoId", "31"},
                                                 {"videoSources",
                                                  QJsonArray{QJsonObject{{"definition", 1},
                                                                         {"url", "/live?c=2"}}}},
                                                 {"videoDomains", QJsonArray{base() + "/d0"}}}}})
                .toJson();
        live.setLiveObject(Live::restObjectMapping()->mapData(json).as<Live>()->liveData());
        // Cleared once for both live dispatches, so the log below holds the three failed attempts
        // and the successful one together.
        m_fake->clearLog();
        script("FFF");
        QVERIFY(dispatch(live).url.isEmpty());
        script("S");
        const Answer answer = dispatch(live);
        QCOMPARE(answer.url.toString(), stream(0) + "&guid=G-1");
        QCOMPARE(live.streamURL(), answer.url);
        const QList<FakeRequest> sent = m_fake->requests();
        QCOMPARE(sent.size(), 4); // three, then one that succeeds at the next index
        for (const FakeRequest &r : sent)
            QCOMPARE(r.target, QByteArray("/d0/live?c=2&guid=G-1"));
    }

    void answerIsTakenOverOnTheMainThreadBeforeTheCallback() {
        // The second domain lies outside /d, so it gets a fixed answer of its own. The first
        // success moves the start on, which makes the second dispatch ask it.
        auto track = vodTrack({base() + "/d0", base() + "/e1"});
        script("S");
        const Answer first = dispatch(*track);
        QVERIFY(first.onMainThread);
        QVERIFY(!first.calledInside);
        QCOMPARE(first.url.toString(), stream(0) + "&guid=G-1");
        QCOMPARE(first.trackStreamURL, first.url);
        QCOMPARE(first.trackNode, QString("127.0.0.1"));
        // The track keeps the whole pair, name included, and not just the value.
        QCOMPARE(track->uuid(), QString("uuid=u0"));
        QVERIFY(!track->isOtherCDN());
        QCOMPARE(track->currentRouteURL(), base() + "/d0/src?v=1");

        // An answer without a "uuid=" pair keeps the pair of the earlier one.
        m_fake->routePrefix(
            "GET", "/e1", FakeResponse::json("{\"info\": \"" + stream(7, "k=%1").toUtf8() + "\"}"));
        const Answer second = dispatch(*track);
        QCOMPARE(second.url.toString(), stream(7, "k=%1") + "&guid=G-1");
        QCOMPARE(track->uuid(), QString("uuid=u0"));
        QCOMPARE(track->currentRouteURL(), base() + "/e1/src?v=1");
    }

    // What a dispatch brings to the main thread goes ahead of the events waiting there
    // already (what the click that started it left behind), not after them.
    void aHopGoesAheadOfTheEventsWaitingOnTheMainThread() {
        QStringList order;
        std::atomic<bool> hopping{false};
        // Queued before the dispatch starts, so plain posting order would run it first. The case
        // passes only if the hop is put ahead of it.
        QMetaObject::invokeMethod(
            this, [&order] { order << "waiting"; }, Qt::QueuedConnection);
        CDNDispatchQueue::async([&order, &hopping] {
            hopping = true;
            CDNDispatchQueue::runOnMainThread([&order] { order << "hop"; });
        });
        // The main thread is busy meanwhile: nothing runs until the hop is posted.
        QElapsedTimer busy;
        busy.start();
        // Sleeps without running the event loop, since processing events here would run the queued
        // call before the hop exists. The flag is set just before the hop is posted, and the
        // further 300 ms leave time for that posting.
        while (!hopping && busy.elapsed() < 10000)
            QThread::msleep(1);
        QThread::msleep(300);
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 5000);
        QCOMPARE(order, QStringList({"hop", "waiting"}));
    }

    // A reload while the first dispatch still waits for its slow failure: the track keeps
    // what the second found, the first stops there and its end changes nothing.
    void aSupersededDispatchTouchesNothing() {
        std::atomic<int> asked{0};
        m_fake->routePrefix("GET", "/s", [this, &asked](const FakeRequest &) {
            // Request 0 belongs to the first dispatch and fails after 800 ms. Request 1 belongs to
            // the second and succeeds at once, so the old failure arrives when the new stream is
            // already in place.
            const int n = asked++;
            if (n == 1)
                return FakeResponse::json(
                    QJsonDocument(QJsonObject{{"info", stream(1)}, {"isothercdn", true}}).toJson());
            return FakeResponse::withStatus(500).delayed(n == 0 ? 800 : 0);
        });
        auto track = vodTrack({base() + "/s0", base() + "/s1", base() + "/s2"});
        bool firstCalled = false;
        track->getTruthUrl([&firstCalled](const QUrl &) { firstCalled = true; });
        // Without this wait the second dispatch could reach the service first and take the slow
        // failure meant for the first.
        QVERIFY(m_fake->waitForRequest("/s0/src"));
        const Answer second = dispatch(*track);
        QCOMPARE(second.url.toString(), stream(1) + "&guid=G-1");
        // Both dispatches must have ended before the checks, or a late change by the first would
        // go unnoticed.
        QTRY_COMPARE_WITH_TIMEOUT(CDNDispatchQueue::pendingCount(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
        QCOMPARE(track->streamURL(), second.url);
        QVERIFY(track->isOtherCDN());
        QCOMPARE(track->currentRouteURL(), base() + "/s0/src?v=1");
        QCOMPARE(m_fake->requestCount("/cdnstat/play/start.do"), 1);
        // The first made no attempt after the second began.
        QCOMPARE(requestsUnder("/s"), 2);
        QVERIFY(!firstCalled);

        // The next dispatch starts after the domain the second one used.
        m_fake->clearLog();
        // The superseded dispatch didn't move the position: only the second one's success on s0
        // counts, so this one starts at s1.
        dispatch(*track);
        QCOMPARE(m_fake->requests().value(0).path, QString("/s1/src"));
    }

    void aReleasedTracksDispatchMakesNoFurtherAttempt_data() {
        QTest::addColumn<int>("answerDelayMs");
        QTest::addColumn<int>("retryWaitMs");
        // The two rows release the track at different points: while its request is still
        // unanswered, and during the long wait after a failure that came at once.
        QTest::newRow("request in flight") << 800 << kWaitMs;
        QTest::newRow("waiting after a failure") << 0 << 2000;
    }
    void aReleasedTracksDispatchMakesNoFurtherAttempt() {
        QFETCH(int, answerDelayMs);
        QFETCH(int, retryWaitMs);
        m_fake->routePrefix("GET", "/r", FakeResponse::withStatus(500).delayed(answerDelayMs));
        CDNRouteDispatch::setRetryWaitMs(retryWaitMs);
        auto track = vodTrack({base() + "/r0", base() + "/r1", base() + "/r2"});
        bool called = false;
        track->getTruthUrl([&called](const QUrl &) { called = true; });
        QVERIFY(m_fake->waitForRequest("/r0/src"));
        // Released only after the first request has arrived, so the count of one below shows that
        // no second attempt followed.
        track.reset();
        QTRY_COMPARE_WITH_TIMEOUT(CDNDispatchQueue::pendingCount(), 0, 15000);
        // Put back before the checks, because a failing check returns from the case and would
        // leave the later ones with the long wait.
        CDNRouteDispatch::setRetryWaitMs(kWaitMs);
        QCOMPARE(requestsUnder("/r"), 1);
        QVERIFY(!called);
    }

    void nothingIsSentWithoutASource() {
        VideoPlayerTrack track;
        const Answer none = dispatch(track);
        // With nothing to ask, the callback runs inside getTruthUrl with an empty URL, so a caller
        // must be ready for it before the call returns.
        QVERIFY(none.called && none.calledInside && none.url.isEmpty());
        auto noSources = std::make_unique<VideoPlayerTrack>();
        noSources->setVideoObject(
            Video::restObjectMapping()
                ->mapData(R"({"err_code": 200, "data": {"videoId": "1", "videoSources": []}})")
                .as<Video>()
                ->videoData());
        QVERIFY(dispatch(*noSources).calledInside);
        QCOMPARE(m_fake->requestCount(), 0);
    }

    void onlyWebRoutesAndStreamsCount() {
        // A domain of another scheme fails its attempt without a request.
        auto track = vodTrack({"ftp://127.0.0.1/d9", base() + "/d1"});
        script("S");
        // The ftp domain uses up the first attempt but no letter of the script, as no request
        // arrives. The second attempt, on d1, therefore gets the 'S'.
        const Answer answer = dispatch(*track);
        QVERIFY(!answer.url.isEmpty());
        QCOMPARE(asked(), QStringList{"d1"});

        // An answer whose stream is not http or https is a failed attempt.
        m_fake->routePrefix("GET", "/e5",
                            FakeResponse::json("{\"info\": \"file:///etc/passwd?\"}"));
        auto local = vodTrack({m_fake->baseUrl().toString() + "/e5"});
        m_fake->clearLog();
        QVERIFY(dispatch(*local).url.isEmpty());
        // A refused stream counts like a server error: all three attempts are made and the track
        // keeps no stream.
        QCOMPARE(m_fake->requestCount("/e5/src"), 3);
        QVERIFY(local->streamURL().isEmpty());
    }

    void dispatchDoesNotWaitForTheSharedPool() {
        // Every thread of the pool that parses and maps answers is busy.
        QThreadPool *shared = QThreadPool::globalInstance();
        QSemaphore release;
        const int busy = shared->maxThreadCount();
        // One blocking task for each thread the pool may have, so anything else queued there waits
        // until the release.
        for (int i = 0; i < busy; ++i)
            shared->start([&release] { release.acquire(); });
        auto track = vodTrack(1);
        script("S");
        const Answer answer = dispatch(*track, 10000);
        // Released before the result is checked: a failed check would otherwise leave the case
        // while the tasks still wait on its local semaphore.
        release.release(busy);
        shared->waitForDone();
        QVERIFY(answer.called && !answer.url.isEmpty());
    }

    void ownCDNReportsGoToTheNode() {
        if (!nodeUp())
            QSKIP(qPrintable(m_nodeProblem));
        auto track = vodTrack(1);
        script("S");
        QVERIFY(!dispatch(*track).url.isEmpty());
        // A heartbeat is due on every 60th tick. The 59 ticks here must send nothing, and the
        // short wait gives a premature report time to arrive before the count is checked.
        for (int i = 0; i < 59; ++i)
            track->timerFired();
        QTest::qWait(200);
        QCOMPARE(m_node->requestCount("/heartbeat.do"), 0);
        track->timerFired();
        QVERIFY(m_node->waitForRequest("/heartbeat.do"));
        QCOMPARE(m_node->lastRequest()->requestLine,
                 QByteArray("GET /heartbeat.do?uuid=u0 HTTP/1.1"));
        // The tick count starts over after a heartbeat, so 60 more ticks bring the second one.
        for (int i = 0; i < 60; ++i)
            track->timerFired();
        QVERIFY(m_node->waitForRequests("/heartbeat.do", 2));

        // Destroying the track is what sends the offline report.
        track.reset();
        QVERIFY(m_node->waitForRequest("/offline.do"));
        QCOMPARE(m_node->lastRequest()->target, QByteArray("/offline.do?uuid=u0"));
        QCOMPARE(m_fake->requestCount("/cdnstat"), 0);
    }

    void reportsWithoutTheirValues() {
        if (!nodeUp())
            QSKIP(qPrintable(m_nodeProblem));
        // No "uuid=" pair ever: the node gets an empty query.
        m_fake->routePrefix(
            "GET", "/e6", FakeResponse::json("{\"info\": \"" + stream(3, "k=%1").toUtf8() + "\"}"));
        auto bare = vodTrack({base() + "/e6"});
        QVERIFY(!dispatch(*bare).url.isEmpty());
        // Sends the heartbeat directly, without 60 ticks of the timer.
        bare->holdHeartCDN();
        QVERIFY(m_node->waitForRequest("/heartbeat.do"));
        QCOMPARE(m_node->lastRequest()->target, QByteArray("/heartbeat.do?"));
        bare.reset();
        QVERIFY(m_node->waitForRequest("/offline.do"));

        // A track that never got a stream has no node to report to.
        m_node->clearLog();
        auto never = vodTrack(1);
        never->holdHeartCDN();
        never.reset();
        // Nothing can be waited for when no report is expected, so the case gives a wrong one time
        // to arrive.
        QTest::qWait(300);
        QCOMPARE(m_node->requestCount(), 0);
        QCOMPARE(m_fake->requestCount("/cdnstat"), 0);
    }

    void reportsReachAnIPv6Node() {
        if (!m_node6)
            QSKIP("no [::1]:80 of our own");
        m_fake->routePrefix(
            "GET", "/e8",
            FakeResponse::json("{\"info\": \"http://[::1]/stream/8.m3u8?uuid=u8&a=1\"}"));
        auto track = vodTrack({base() + "/e8"});
        QVERIFY(!dispatch(*track).url.isEmpty());
        // The node's address is held without the brackets an IPv6 host needs in a URL, so the
        // report has to put them back to reach it.
        QCOMPARE(track->nodeip(), QString("::1"));
        track->holdHeartCDN();
        QVERIFY(m_node6->waitForRequest("/heartbeat.do"));
        QCOMPARE(m_node6->lastRequest()->target, QByteArray("/heartbeat.do?uuid=u8"));
        track.reset();
        QVERIFY(m_node6->waitForRequest("/offline.do"));
    }

    void otherCDNReportsGoToTheStatisticsEndpoint() {
        m_fake->routePrefix(
            "GET", "/e7",
            FakeResponse::json(
                QJsonDocument(QJsonObject{{"info", stream(4)}, {"isothercdn", true}}).toJson()));
        auto track = vodTrack({base() + "/e7"});
        const Answer answer = dispatch(*track);
        QVERIFY(track->isOtherCDN());
        // The stream does carry uuid=u4 and a host, but for another CDN the track keeps neither,
        // so it has nothing to report to a node with.
        QVERIFY(track->nodeip().isEmpty() && track->uuid().isEmpty());
        // The stream URL goes into the query as it stands.
        const QByteArray streamText = answer.url.toEncoded();
        QVERIFY(m_fake->waitForRequest("/cdnstat/play/start.do"));
        QCOMPARE(m_fake->lastRequest("/cdnstat/play/start.do")->target,
                 "/cdnstat/play/start.do?url=" + streamText);
        for (int i = 0; i < 60; ++i)
            track->timerFired();
        QVERIFY(m_fake->waitForRequest("/cdnstat/play/heartbeat.do"));
        QCOMPARE(m_fake->lastRequest("/cdnstat/play/heartbeat.do")->target,
                 "/cdnstat/play/heartbeat.do?url=" + streamText);
        track.reset();
        QVERIFY(m_fake->waitForRequest("/cdnstat/play/offline.do"));
        QCOMPARE(m_fake->lastRequest("/cdnstat/play/offline.do")->target,
                 "/cdnstat/play/offline.do?url=" + streamText);
        if (m_node)
            QCOMPARE(m_node->requestCount(), 0);
    }

    void failedReportsAreResentThreeTimesAcrossReports() {
        std::atomic<int> &failures = m_reportFailures;
        failures = 1000;
        m_fake->routePrefix("GET", "/cdnstat/resend", [this](const FakeRequest &) {
            return m_reportFailures-- > 0 ? FakeResponse::withStatus(503)
                                          : FakeResponse::text("ok");
        });
        const QString report = base() + "/cdnstat/resend";
        VideoPlayerTrack::sendMsg(report);
        // The first try and three resends make four. The pause that follows would let a fifth one
        // show.
        QVERIFY(m_fake->waitForRequests("/cdnstat/resend", 4));
        QTest::qWait(500);
        QCOMPARE(m_fake->requestCount("/cdnstat/resend"), 4); // then dropped

        // A success resets the count: two failures, a success, then three resends again.
        failures = 2;
        m_fake->clearLog();
        VideoPlayerTrack::sendMsg(report);
        QVERIFY(m_fake->waitForRequests("/cdnstat/resend", 3));
        failures = 1000;
        VideoPlayerTrack::sendMsg(report);
        QVERIFY(m_fake->waitForRequests("/cdnstat/resend", 7));
        QTest::qWait(500);
        QCOMPARE(m_fake->requestCount("/cdnstat/resend"), 7);
    }

    void quitReleasesEveryDispatch_data() {
        QTest::addColumn<QString>("mode");
        // Each row names a point at which a dispatch thread can be blocked when the application
        // quits. The name is passed to the helper program as its argument.
        QTest::newRow("blocking request") << "request";
        QTest::newRow("wait after a failure") << "wait";
        QTest::newRow("hop to the main thread") << "hop";
    }

    void quitReleasesEveryDispatch() {
        QFETCH(QString, mode);
        // Quitting is tried in a process of its own, since this one has to go on running the other
        // cases.
        ProcessRunner helper(ProcessRunner::helperPath("player_helper_dispatchquit"));
        QTemporaryDir home;
        helper.setHome(home.path());
        QElapsedTimer clock;
        clock.start();
        const ProcessResult result = helper.run({mode}, 30000);
        QVERIFY2(result.ok(), result.err.constData());
        // Stricter than the 30 s limit of the run: a helper that ends properly but only after a
        // long wait fails here.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(result.out.trimmed(), QByteArray("completion=0"));
    }
};

VYRO_TEST_MAIN_CORE(TestCDNDispatch)
#include "tst_cdndispatch.moc"
