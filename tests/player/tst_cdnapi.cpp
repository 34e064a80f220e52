// The CDN dispatch client against the fake service: every outcome of a dispatch request
// with its failure code, the transport failures, what goes on the wire, and the helpers
// without a caller. Blocking calls run on a thread of their own, as the tracks make them.
#include "player/CDNApi.h"

#include "platform/HttpError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include "support/FakeService.h"
#include "support/TempHome.h"

namespace {
// The lambdas may capture by reference, because wait() keeps the caller's frame alive until the
// work is done. The calling thread handles no events meanwhile, so the work must not depend on
// anything queued to it. The result type needs a default constructor, which rules out void.
template <class F> auto offMainThread(F work) {
    decltype(work()) result{};
    QThread *thread = QThread::create([&] { result = work(); });
    thread->start();
    thread->wait();
    delete thread;
    return result;
}

// An answer that is missing altogether becomes an object with the single member "absent", so the
// comparisons in the tests fail on it visibly instead of reading an empty optional.
QJsonObject dispatch(const QString &url) {
    return offMainThread([&] { return CDNApi::getCDNDic(url, "", "name", false); })
        .value_or(QJsonObject{{"absent", true}});
}

// Listening without a port number lets the system pick a free one. Once the server is closed
// nothing listens there, so a connection is refused, as long as no other process takes the port in
// between.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}
} // namespace

// One fake server serves all the slots, which Qt Test runs in the order they are declared, each
// data function before its test. The time-out and the sniffer settings belong to CDNApi and
// outlive a slot, so the tests that change them put them back.
class TestCDNApi : public QObject {
    Q_OBJECT
    FakeService m_fake;

    // The text as given: no URL class escapes it on the way.
    QString url(const QString &path) const { return m_fake.baseUrl().toString() + path; }

private slots:
    void initTestCase() {
        // The server has to run before the data functions, since sniffer_data builds its rows from
        // the server's address.
        QVERIFY(m_fake.start());
        m_fake.route("GET", "/ok",
                     FakeResponse::json("{\"status\": \"OK\", \"info\": \"http://s/1\"}"));
        m_fake.route("GET", "/hang", FakeResponse::hanging());
    }

    void outcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code"); // empty: success
        QTest::addColumn<QString>("detail");
        QTest::newRow("not found") << 404 << QByteArray("{}") << "02.900404"
                                   << "HTTP status error";
        // The HTTP status decides before the body is looked at: a usable info does not rescue a
        // 500. The status is also the tail of the code, 02.900500 here and 02.900404 above.
        QTest::newRow("server error with an answer")
            << 500 << QByteArray("{\"info\": \"http://s/1\"}") << "02.900500"
            << "HTTP status error";
        // An empty body has a code of its own and is not counted as a parsing error.
        QTest::newRow("empty body") << 200 << QByteArray() << "02.100003"
                                    << "data is null";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "02.100001"
                                  << "json parsing error";
        // The list holds a proper answer, but the top level must be an object.
        QTest::newRow("a JSON list")
            << 200 << QByteArray("[{\"info\": \"http://s/1\"}]") << "02.100001"
            << "json parsing error";
        QTest::newRow("info a number") << 200 << QByteArray(R"({"info": 5})") << "02.100001"
                                       << "json parsing error";
        // A good status is not enough: an empty info is reported like unreadable JSON, not like a
        // bad status.
        QTest::newRow("OK without info")
            << 200 << QByteArray(R"({"status": "OK", "info": ""})") << "02.100001"
            << "json parsing error";
        // The code is the one for an empty body; only the detail tells the two apart.
        QTest::newRow("status not OK")
            << 200 << QByteArray("{\"status\": \"FAIL\", \"info\": \"http://s/1\"}") << "02.100003"
            << "Status is not OK";
        // A status of the wrong type counts as not OK, unlike a missing one, which passes in the
        // last row.
        QTest::newRow("status not a text")
            << 200 << QByteArray("{\"status\": 1, \"info\": \"http://s/1\"}") << "02.100003"
            << "Status is not OK";
        QTest::newRow("lower-case ok")
            << 200 << QByteArray("{\"status\": \"ok\", \"info\": \"http://s/1\"}") << ""
            << "";
        // The extra member x is there to show that the answer comes back whole, not cut down to
        // info.
        QTest::newRow("no status")
            << 200 << QByteArray("{\"info\": \"http://s/1\", \"x\": [1]}") << ""
            << "";
    }

    void outcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, detail);
        // Every row uses the same path, so the row's answer has to take the place of the one
        // before.
        m_fake.route("GET", "/dispatch", FakeResponse::json(body, status));
        const QJsonObject dic = dispatch(url("/dispatch?x=1"));
        QCOMPARE(CDNApi::isFailure(dic), !code.isEmpty());
        if (code.isEmpty()) {
            QCOMPARE(dic, QJsonDocument::fromJson(body).object()); // the whole answer
            return;
        }
        QCOMPARE(dic.value("errorCode").toString(), code);
        QCOMPARE(dic.value("errorDetail").toString(), detail);
        // A failure names the address as it was asked for, query included.
        QCOMPARE(dic.value("url").toString(), url("/dispatch?x=1"));
        // Exactly these three members: nothing of the server's body, such as the info in the 500
        // row, may leak into a failure.
        QCOMPARE(dic.size(), 3);
    }

    void transportFailures_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("code");
        // The part after 02.100002 is the number of the transport error, so each row pins down one
        // kind of failure.
        QTest::newRow("refused") << QString("http://127.0.0.1:%1/x").arg(closedPort())
                                 << "02.100002.-1004";
        QTest::newRow("connection lost") << "/lost"
                                         << "02.100002.-1005";
        QTest::newRow("another scheme") << "ftp://127.0.0.1/x"
                                        << "02.100002.-1002";
        // Handed over without the fake's base address, so there is no scheme at all.
        QTest::newRow("no scheme") << "/dispatch-relative"
                                   << "02.100002.-1002";
        // A dispatch answer is a short JSON text: one that never ends is cut off.
        QTest::newRow("endless answer") << "/endless"
                                        << "02.100002.-1103";
    }

    void transportFailures() {
        QFETCH(QString, target);
        QFETCH(QString, code);
        // The connection ends after 5 bytes of the body, in the middle of the JSON text.
        m_fake.route(
            "GET", "/lost",
            FakeResponse::json("{\"info\": \"http://s/a-long-stream-url\"}").truncateAfter(5));
        m_fake.route("GET", "/endless",
                     FakeResponse::json("{\"info\": \"http://s/1\"").endless().throttle(4 << 20));
        const int before = m_fake.requestCount();
        // A path gets the fake's base address in front, while full addresses go out unchanged. The
        // relative row starts with a slash too and must be exempted, or it would become a valid
        // address.
        const QString sent =
            target.startsWith("/") && target != "/dispatch-relative" ? url(target) : target;
        const QJsonObject dic = dispatch(sent);
        QCOMPARE(dic.value("errorCode").toString(), code);
        QCOMPARE(dic.value("errorDetail").toString(), QString("Network is unreachable"));
        if (code.endsWith("-1002"))
            QCOMPARE(m_fake.requestCount(), before); // refused before any request
    }

    void timeOutIsTheSetCDNTimeOut() {
        // 5 is the smallest value the setting keeps, which makes this the shortest wait possible
        // here.
        CDNApi::saveCDNTimeout(5);
        QElapsedTimer clock;
        clock.start();
        const QJsonObject dic = dispatch(url("/hang"));
        const qint64 elapsed = clock.elapsed();
        // Put back before the checks, because a failing check returns from the slot at once and
        // would leave 5 seconds to the later tests.
        CDNApi::saveCDNTimeout(30);
        QCOMPARE(dic.value("errorCode").toString(),
                 QString("02.100002.%1").arg(HttpError::kTimedOut));
        // The lower bound allows for a timer firing a little before 5 s. The upper one lies below
        // the usual 30 s, so a request that ignored the setting fails here.
        QVERIFY2(elapsed >= 4500 && elapsed < 20000, qPrintable(QString::number(elapsed)));
    }

    void noUrlTextSendsNothing() {
        const int before = m_fake.requestCount();
        // A null text gives an empty optional, not a failure object, so a caller has to handle
        // this third outcome.
        QVERIFY(!offMainThread([] { return CDNApi::getCDNDic(QString(), "", "", false); }));
        QCOMPARE(m_fake.requestCount(), before);
    }

    void urlTextIsEscapedOnceOnTheWire() {
        m_fake.routePrefix("GET", "/esc", FakeResponse::json("{\"info\": \"http://s/1\"}"));
        // Mixes raw and escaped text on purpose: the raw characters and the space get escaped,
        // %E4%B8%AD and %2F stay as they are, and the lone % after 100 becomes %25. Escaping twice
        // would turn %2F into %252F. The empty guid at the end must survive.
        const QJsonObject dic =
            dispatch(url(QString::fromUtf8("/esc/中 文?a=%E4%B8%AD&b=100%&c=%2F&guid=")));
        QVERIFY(!CDNApi::isFailure(dic));
        QCOMPARE(m_fake.lastRequest()->target,
                 QByteArray("/esc/%E4%B8%AD%20%E6%96%87?a=%E4%B8%AD&b=100%25&c=%2F&guid="));
    }

    void cdnAddress_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ip");
        // The port stays part of the result when the address has one.
        QTest::newRow("host and port") << "http://10.0.0.1:8080/live/a.m3u8?x=1"
                                       << "10.0.0.1:8080";
        QTest::newRow("host only") << "http://node.example/v"
                                   << "node.example";
        // The shortest address that gives a host: seven characters of scheme, one of host and the
        // closing slash. Without that slash, two rows further on, the result is empty.
        QTest::newRow("nine characters") << "http://h/"
                                         << "h";
        // Only plain http is taken apart; an https address gives an empty text even with a host
        // and port.
        QTest::newRow("https") << "https://h:443/x"
                               << "";
        QTest::newRow("eight characters") << "http://h"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void cdnAddress() {
        QFETCH(QString, url);
        QFETCH(QString, ip);
        QCOMPARE(CDNApi::getCDNIP(url), ip);
    }

    void timeOutSetting_data() {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("kept");
        // A value out of range falls back to 30 and is not moved to the nearer bound: 4.9 gives
        // 30, not 5, and 61 gives 30, not 60. Both bounds are themselves allowed.
        QTest::newRow("below 5") << 4.9 << 30.0;
        QTest::newRow("5") << 5.0 << 5.0;
        QTest::newRow("between") << 12.5 << 12.5;
        QTest::newRow("60") << 60.0 << 60.0;
        QTest::newRow("above 60") << 61.0 << 30.0;
    }

    void timeOutSetting() {
        QFETCH(double, given);
        QFETCH(double, kept);
        CDNApi::saveCDNTimeout(given);
        QCOMPARE(CDNApi::cdnTimeout(), kept);
        // The setting outlives the slot, so the later tests get the default back.
        CDNApi::saveCDNTimeout(30);
    }

    void olderDispatchGivesTheInfoOrNothing() {
        QCOMPARE(offMainThread([&] { return CDNApi::getUrl(url("/ok")); }), QString("http://s/1"));
        m_fake.route("GET", "/bad", FakeResponse::withStatus(502));
        const QString failed =
            offMainThread([&] { return CDNApi::getUrl(url("/bad"), "1", "n", false); });
        // A failure is an empty text that is not null, so callers must test with isEmpty; isNull
        // would take it for an answer.
        QVERIFY(!failed.isNull() && failed.isEmpty());
    }

    void rangeProbe() {
        m_fake.route("GET", "/clip", FakeResponse::bytes(QByteArray(100, 'x')));
        QVERIFY(offMainThread([&] { return CDNApi::isValidUrl(url("/clip")); }));
        // Both ends of an HTTP range are included, so this asks for 11 of the 100 bytes.
        QCOMPARE(m_fake.lastRequest("/clip")->header("Range"), QByteArray("bytes=0-10"));
        // Any HTTP answer but 404 counts (the fake answers unknown paths with 404).
        QVERIFY(!offMainThread([&] { return CDNApi::isValidUrl(url("/unknown")); }));
        m_fake.route("GET", "/err", FakeResponse::withStatus(500));
        QVERIFY(offMainThread([&] { return CDNApi::isValidUrl(url("/err")); }));
        // No HTTP answer arrives at all here, which counts as invalid, unlike the 500 above.
        const QString refused = QString("http://127.0.0.1:%1/x").arg(closedPort());
        QVERIFY(!offMainThread([&] { return CDNApi::isValidUrl(refused); }));

        // A server that ignores the range and sends the whole stream has answered all the
        // same, whether it announces the stream's length or not; its 404 is still a 404.
        FakeResponse whole = FakeResponse::bytes(QByteArray(1 << 20, 'x'), "video/mp4");
        // The fake now ignores the Range header and sends all 1,048,576 bytes.
        whole.ranges = false;
        m_fake.route("GET", "/whole", whole);
        QVERIFY(offMainThread([&] { return CDNApi::isValidUrl(url("/whole")); }));
        // This body has no end, so the probe must reach its verdict without reading to the end.
        FakeResponse stream = FakeResponse::bytes("x", "video/mp4").endless();
        stream.ranges = false;
        m_fake.route("GET", "/stream", stream);
        QVERIFY(offMainThread([&] { return CDNApi::isValidUrl(url("/stream")); }));
        // The large body makes sure that the status still decides when there is much more to read
        // than was asked for.
        m_fake.route("GET", "/gone", FakeResponse::text("x", 404).paddedTo(1 << 20));
        QVERIFY(!offMainThread([&] { return CDNApi::isValidUrl(url("/gone")); }));
    }

    void sniffer_data() {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("connected");
        const QString page = m_fake.url("/sniff").toString();
        // Nothing answers here. In the rows that expect true with this address, a check that was
        // made after all would fail, so they prove that it is skipped.
        const QString gone = QString("http://127.0.0.1:%1/x").arg(closedPort());
        // The check counts only when it is switched on and has both an address and a keyword;
        // otherwise the network is taken as connected.
        QTest::newRow("no settings") << QVariantMap() << true;
        QTest::newRow("switched off")
            << QVariantMap{{"switcher", false}, {"url", gone}, {"keyword", "k"}} << true;
        QTest::newRow("no url") << QVariantMap{{"switcher", true}, {"keyword", "k"}} << true;
        QTest::newRow("no keyword") << QVariantMap{{"switcher", true}, {"url", gone}} << true;
        QTest::newRow("keyword found")
            << QVariantMap{{"switcher", true}, {"url", page}, {"keyword", "在线"}} << true;
        // The page is reached, but it does not hold the word. An answer alone is not enough, since
        // the keyword has to be in its text.
        QTest::newRow("keyword missing")
            << QVariantMap{{"switcher", true}, {"url", page}, {"keyword", "offline"}} << false;
        QTest::newRow("unreachable")
            << QVariantMap{{"switcher", true}, {"url", gone}, {"keyword", "k"}} << false;
    }

    void sniffer() {
        QFETCH(QVariantMap, settings);
        QFETCH(bool, connected);
        // The text ends in the keyword of the "keyword found" row, so a match inside a longer text
        // is enough.
        m_fake.route("GET", "/sniff", FakeResponse::text(QString("网络在线").toUtf8()));
        CDNApi::setNetSnifferDic(settings);
        QCOMPARE(offMainThread([] { return CDNApi::isNetConnect(); }), connected);
        // Empty settings amount to no check, as the first row shows, so nothing of this row
        // carries over.
        CDNApi::setNetSnifferDic({});
    }
};

VYRO_TEST_MAIN_CORE(TestCDNApi)
#include "tst_cdnapi.moc"
