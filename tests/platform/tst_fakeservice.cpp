/*
 * Exercises a scriptable HTTP service and a folder of answer files over real loopback connections,
 * and checks poster paths directly. A typical test scripts routes on the shared service, sends a
 * request through Qt's network client or a bare socket, then compares both the answer and the
 * service's own log of what arrived. The client helpers run the event loop until a reply ends and
 * copy it into a plain result. The service object outlives the single test, so its routes, log,
 * drops and outage are reset after each one, and it has to be started before a URL can be built
 * because the port is known only then.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/PosterRenderer.h"
#include "support/TempHome.h"

namespace {

// The outcome of one request, copied out of the reply. A status of 0 means no HTTP status line was
// received, as after a reset. The body has already been read from the reply, so only its headers
// and attributes are still worth asking for, and only until cleanup() deletes the manager.
struct Fetched {
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QNetworkReply *reply = nullptr; // kept for header checks, deleted with the manager
};

// Byte i is 'a' + i % 26, so a slice taken from the wrong offset shows up as different letters,
// unless it is off by a multiple of 26. For example bytes 10 to 19 are "klmnopqrst".
QByteArray pattern(int size) {
    // The buffer may start uninitialized because the loop below writes each of its bytes.
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + i % 26);
    return data;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so a row
// starts with an empty log and exact request counts can be compared.
class TestFakeService : public QObject {
    Q_OBJECT

    FakeService m_service;
    // Made in init() and deleted in cleanup(). A fresh client per test also means that no
    // kept-alive connection is carried over from the test before.
    QNetworkAccessManager *m_nam = nullptr;

    // Waits for a reply without failing the test itself: on a timeout it still returns, with
    // finished false and whatever had come in so far. Callers that care about the difference check
    // finished or the error.
    Fetched finish(QNetworkReply *reply, int timeoutMs = 5000) {
        Fetched f;
        f.reply = reply;
        // qWaitFor keeps processing events, which the network client needs to make progress; a
        // blocking wait here would stall the reply.
        f.finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, timeoutMs);
        f.error = reply->error();
        // Without a status line the attribute is an invalid variant and converts to 0.
        f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A closed reply cannot be read, so its body is left empty.
        if (reply->isOpen())
            f.body = reply->readAll();
        return f;
    }

    // Writes `request` as is and reads until the service closes the connection.
    QByteArray exchange(const QByteArray &request, int timeoutMs = 5000) {
        // Works below Qt's HTTP client, so malformed requests, pipelining and the exact bytes of
        // an answer can be tested. A failed connection gives an empty result. If the peer keeps
        // the connection open, the call lasts the whole timeout and returns what has arrived, so
        // requests sent this way should be ones that end in a close.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_service.port());
        if (!socket.waitForConnected(2000))
            return {};
        socket.write(request);
        QByteArray received;
        (void)QTest::qWaitFor(
            [&] {
                // Each poll drains the socket before looking at its state, so data that came
                // together with the close is kept.
                received += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs);
        return received + socket.readAll();
    }

    // An empty range sends no Range header at all, which is how the data rows ask for the whole
    // body.
    Fetched get(const QString &pathAndQuery, const QByteArray &range = {}) {
        QNetworkRequest request(m_service.url(pathAndQuery));
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        return finish(m_nam->get(request));
    }

private slots:
    // The port is checked as well as the start, since the request URLs are built from it.
    void init() {
        QVERIFY(m_service.start());
        QVERIFY(m_service.port() != 0);
        m_nam = new QNetworkAccessManager;
    }

    // Also runs after a test that failed half-way, so nothing here may rely on the test having put
    // things back. The client goes first, taking its replies and connections with it. The service
    // is stopped before its log and drops are cleared, so that requests still in flight do not
    // leave entries for the next test.
    void cleanup() {
        delete m_nam;
        m_nam = nullptr;
        m_service.stop();
        m_service.clearRoutes();
        m_service.clearLog();
        m_service.clearDrops();
        // A failing comparison in goesDownAndComesBack() returns early with an outage still set;
        // without this line the tests after it would fail too.
        m_service.setOutage(FakeService::Outage::None);
    }

    void scriptedRoutes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("exact") << QByteArray("GET") << "/v1/a" << 200 << QByteArray("{\"a\":1}");
        // GET /v1/b matches both its own route and the prefix "/v1/". Status 201 shows that the
        // exact route won; the prefix would have given 500.
        QTest::newRow("exact beats prefix")
            << QByteArray("GET") << "/v1/b" << 201 << QByteArray("b");
        // "/v1/deep/x" fits the prefixes "/v1/" and "/v1/deep/", and the longer one answers with
        // 202.
        QTest::newRow("longest prefix")
            << QByteArray("GET") << "/v1/deep/x" << 202 << QByteArray("deep");
        QTest::newRow("shorter prefix")
            << QByteArray("GET") << "/v1/zzz" << 500 << QByteArray("v1");
        QTest::newRow("handler sees the path")
            << QByteArray("GET") << "/dyn/hello" << 200 << QByteArray("dyn:/dyn/hello");
        // The path has an exact route and a matching prefix, but both are for GET, so a POST finds
        // nothing.
        QTest::newRow("method must match") << QByteArray("POST") << "/v1/a" << 404 << QByteArray();
        QTest::newRow("any method") << QByteArray("POST") << "/any" << 200 << QByteArray("any");
        QTest::newRow("unknown path") << QByteArray("GET") << "/nowhere" << 404 << QByteArray();
        QTest::newRow("re-scripted route")
            << QByteArray("GET") << "/again" << 200 << QByteArray("new");
    }

    void scriptedRoutes() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        // The full set of routes is scripted for each row, so a row tests the choice between
        // competing routes and not just that a lone route works.
        m_service.route("GET", "/v1/a", FakeResponse::json("{\"a\":1}").header("X-Test", "yes"));
        m_service.route("GET", "/v1/b", FakeResponse::text("b", 201));
        m_service.routePrefix("GET", "/v1/", FakeResponse::withStatus(500, "v1"));
        m_service.routePrefix("GET", "/v1/deep/", FakeResponse::withStatus(202, "deep"));
        m_service.routePrefix("GET", "/dyn/", [](const FakeRequest &r) {
            return FakeResponse::text("dyn:" + r.path.toUtf8());
        });
        m_service.route("*", "/any", FakeResponse::text("any"));
        // Scripting the same method and path twice replaces the first answer; it neither queues
        // the two nor keeps the older one.
        m_service.route("GET", "/again", FakeResponse::text("old"));
        m_service.route("GET", "/again", FakeResponse::text("new"));

        QNetworkRequest request(m_service.url(path));
        // A body of one byte goes along with GET as well, so the service has to cope with a body
        // on any of the methods used here.
        Fetched f = finish(m_nam->sendCustomRequest(request, method, QByteArray("x")));
        QVERIFY(f.finished);
        QCOMPARE(f.status, status);
        // Error bodies are left unchecked, so the body column has no effect in rows with a status
        // of 400 or more.
        if (status < 400)
            QCOMPARE(f.body, body);
        if (path == "/v1/a" && status == 200) {
            QCOMPARE(f.reply->rawHeader("X-Test"), QByteArray("yes"));
            QVERIFY(f.reply->rawHeader("Content-Type").startsWith("application/json"));
        }
        // Requests that matched no route are counted too, as the 404 rows show.
        QCOMPARE(m_service.requestCount(path), 1);
    }

    void logsTheRawRequestLineAndParts() {
        m_service.route("GET", "/v1/channel/getMinorList", FakeResponse::json("{}"));
        m_service.route("POST", "/form", FakeResponse::json("{}"));
        // Built from encoded bytes so that the escapes and the '+' reach the wire exactly as
        // typed. The comparison with the logged request line depends on that.
        QNetworkRequest request(QUrl::fromEncoded(
            m_service.baseUrl().toEncoded() + "/v1/channel/getMinorList?a=b%20c&d=%E4%B8%AD+x"));
        request.setRawHeader("X-Custom", "v 1");
        QCOMPARE(finish(m_nam->get(request)).status, 200);

        const auto logged = m_service.waitForRequest("/v1/channel/getMinorList");
        QVERIFY(logged);
        QCOMPARE(logged->requestLine,
                 QByteArray("GET /v1/channel/getMinorList?a=b%20c&d=%E4%B8%AD+x HTTP/1.1"));
        QCOMPARE(logged->method, QByteArray("GET"));
        QCOMPARE(logged->query, QByteArray("a=b%20c&d=%E4%B8%AD+x"));
        // The log keeps the query raw, and decoding happens per item: "%20" and '+' both become a
        // space, and "%E4%B8%AD" is read as UTF-8.
        QCOMPARE(logged->queryItem("a"), QString("b c"));
        QCOMPARE(logged->queryItem("d"), QString::fromUtf8("中 x"));
        // Sent as "X-Custom" and looked up in lower case, so header names are matched without
        // regard to case.
        QCOMPARE(logged->header("x-custom"), QByteArray("v 1"));
        QCOMPARE(logged->header("Host"), "127.0.0.1:" + QByteArray::number(m_service.port()));

        // A second request reuses the kept-alive connection and logs its body.
        QNetworkRequest post(m_service.url("/form"));
        post.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QCOMPARE(finish(m_nam->post(post, QByteArray("k=v+w&e=%26"))).status, 200);
        const auto form = m_service.lastRequest("/form");
        QVERIFY(form);
        QCOMPARE(form->body, QByteArray("k=v+w&e=%26"));
        // Pairs have to be split at '&' before they are decoded. Decoding first would turn "e=%26"
        // into "e=&" and lose the value.
        QCOMPARE(form->formItems(), (QList<QPair<QString, QString>>{{"k", "v w"}, {"e", "&"}}));
        QCOMPARE(form->connection, logged->connection);
        // Without a path the count covers the whole log: the GET and the POST.
        QCOMPARE(m_service.requestCount(), 2);
    }

    void parsesMultipartFields() {
        m_service.route("POST", "/upload", FakeResponse::json("{}"));
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart text;
        text.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"title\"");
        // The text holds a line break followed by two dashes, the way a boundary line starts. A
        // parser that stops at those bytes without comparing the rest of the boundary would cut
        // the field after "hello".
        text.setBody("hello\r\n--not a boundary");
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"file\"; filename=\"crash.log\"");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        // The length is given explicitly because the first byte is zero; taken as a C string the
        // data would be empty. The 7 bytes are 00, 01, CR, LF, ff and two dashes.
        const QByteArray binary("\x00\x01\r\n\xff--", 7);
        file.setBody(binary);
        multi->append(text);
        multi->append(file);
        QNetworkReply *reply = m_nam->post(QNetworkRequest(m_service.url("/upload")), multi);
        // post() does not take ownership of the multipart object, and it has to live as long as
        // the reply reads from it. As a child of the reply it is deleted together with it.
        multi->setParent(reply);
        QCOMPARE(finish(reply).status, 200);

        const auto logged = m_service.lastRequest("/upload");
        QVERIFY(logged);
        // Has to hold before the fields are dereferenced below, since a field that is not found
        // tests as false.
        QCOMPARE(logged->multipart.size(), 2);
        QCOMPARE(logged->field("title")->data, QByteArray("hello\r\n--not a boundary"));
        QVERIFY(logged->field("title")->fileName.isEmpty());
        QCOMPARE(logged->field("file")->fileName, QByteArray("crash.log"));
        QCOMPARE(logged->field("file")->contentType, QByteArray("application/octet-stream"));
        QCOMPARE(logged->field("file")->data, binary);
        QVERIFY(!logged->field("missing"));
    }

    // The from and length columns give the slice of the 100-byte body that should come back. An
    // empty contentRange means that the header must be absent.
    void servesRanges_data() {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("length");

        QTest::newRow("no range") << QByteArray() << 200 << QByteArray() << 0 << 100;
        // Both ends of a range are inclusive, so 10-19 is ten bytes, not nine.
        QTest::newRow("closed") << QByteArray("bytes=10-19") << 206 << QByteArray("bytes 10-19/100")
                                << 10 << 10;
        QTest::newRow("open end") << QByteArray("bytes=90-") << 206 << QByteArray("bytes 90-99/100")
                                  << 90 << 10;
        // A suffix counts from the end: the last 5 of 100 bytes start at 100 - 5 = 95.
        QTest::newRow("suffix") << QByteArray("bytes=-5") << 206 << QByteArray("bytes 95-99/100")
                                << 95 << 5;
        // An end past the body is clamped to the last byte, 99, which leaves 98 and 99.
        QTest::newRow("end beyond size")
            << QByteArray("bytes=98-500") << 206 << QByteArray("bytes 98-99/100") << 98 << 2;
        // The last valid start is 99. A start of 100 has no byte to serve, so the answer is 416
        // and carries only the total size.
        QTest::newRow("start beyond size")
            << QByteArray("bytes=100-") << 416 << QByteArray("bytes */100") << 0 << 0;
        QTest::newRow("malformed is ignored")
            << QByteArray("bytes=x-y") << 200 << QByteArray() << 0 << 100;
    }

    void servesRanges() {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(int, from);
        QFETCH(int, length);

        const QByteArray data = pattern(100);
        QTemporaryDir dir;
        QFile file(dir.filePath("clip.mp4"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        // The same bytes are served from memory and from a file, so both kinds of answer have to
        // treat ranges alike.
        m_service.route("GET", "/buffer", FakeResponse::bytes(data));
        m_service.route("GET", "/file", FakeResponse::file(file.fileName()));

        for (const QString path : {"/buffer", "/file"}) {
            const Fetched f = get(path, range);
            QCOMPARE(f.status, status);
            QCOMPARE(f.reply->rawHeader("Accept-Ranges"), QByteArray("bytes"));
            // rawHeader() gives an empty array for a header that is not there, which matches the
            // empty value in the rows answered with 200.
            QCOMPARE(f.reply->rawHeader("Content-Range"), contentRange);
            if (status != 416)
                QCOMPARE(f.body, data.mid(from, length));
        }
        QCOMPARE(get("/file").reply->rawHeader("Content-Type"), QByteArray("video/mp4"));
    }

    void cutsConnections_data() {
        QTest::addColumn<int>("after");
        QTest::newRow("after headers") << 0;
        QTest::newRow("after 10 body bytes") << 10;
    }

    void cutsConnections() {
        QFETCH(int, after);
        // The headers still announce 1000 bytes while only the first 0 or 10 of the body are sent,
        // so a client can detect the cut by comparing lengths.
        m_service.route("GET", "/cut", FakeResponse::bytes(pattern(1000)).truncateAfter(after));
        const QByteArray wire = exchange("GET /cut HTTP/1.1\r\nHost: x\r\n\r\n");
        const qsizetype headEnd = wire.indexOf("\r\n\r\n");
        QVERIFY(wire.startsWith("HTTP/1.1 200 OK\r\n"));
        // left(headEnd) leaves out the line break after the last header. The search therefore has
        // none at its end, so that Content-Length is found in the last position too.
        QVERIFY(wire.left(headEnd).contains("\r\nContent-Length: 1000"));
        // The 4 skips the blank line that ends the headers. With a cut at 0, nothing may follow
        // it.
        QCOMPARE(wire.mid(headEnd + 4), pattern(1000).left(after));
        QVERIFY(m_service.wasDropped("/cut"));

        // Qt's HTTP client now and then finishes such a cut answer without an error,
        // so only the bytes are checked here; clients compare them with Content-Length.
        const Fetched f = get("/cut");
        QVERIFY(f.finished);
        QCOMPARE(f.body, pattern(1000).left(after));
    }

    void resetsConnections_data() {
        QTest::addColumn<bool>("beforeTheAnswer");
        QTest::newRow("as the request arrives") << true;
        QTest::newRow("after 10 body bytes") << false;
    }

    // Uses plain system sockets so that the error code of the read can be seen directly. The Qt
    // client is asked afterwards and only has to report some error.
    void resetsConnections() {
        QFETCH(bool, beforeTheAnswer);
        m_service.route("GET", "/reset",
                        beforeTheAnswer ? FakeResponse::resetting()
                                        : FakeResponse::bytes(pattern(1000)).resetAfter(10));
        // A reset, unlike a close, ends the reading with ECONNRESET, not with end of file.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_service.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        const QByteArray request = "GET /reset HTTP/1.1\r\nHost: x\r\n\r\n";
        QCOMPARE(::send(fd, request.constData(), size_t(request.size()), 0), request.size());
        // Limits each read to five seconds. A connection left open would then also end the loop
        // with -1, but with a different error code, which is why errno is compared as well as n.
        const timeval wait{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[2048];
        ssize_t n = 0;
        // The bytes themselves do not matter here. The loop ends with 0 on an orderly close and
        // with -1 on a reset or a timeout.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        }
        // Saved at once, because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        // Compared only after the descriptor is closed, since a failing comparison returns from
        // the test.
        QCOMPARE(n, ssize_t(-1));
        QCOMPARE(error, ECONNRESET);
        QVERIFY(m_service.wasDropped("/reset"));

        const Fetched f = get("/reset");
        QVERIFY(f.finished);
        QVERIFY(f.error != QNetworkReply::NoError);
    }

    void pacesAnswers() {
        // Lower bounds only: the service must not answer sooner than scripted.
        m_service.route("GET", "/slow", FakeResponse::bytes(pattern(3000)).throttle(10000));
        // The delay is 200 ms and the check below asks for 190, a little slack for timer rounding.
        m_service.route("GET", "/late", FakeResponse::text("late").delayed(200));
        QElapsedTimer clock;
        clock.start();
        const Fetched slow = get("/slow");
        QCOMPARE(slow.body, pattern(3000));
        // 3000 bytes at 10000 per second take about 300 ms; the limit of 250 leaves room for the
        // way the sending is split up. The measured time is printed on failure.
        QVERIFY2(clock.elapsed() >= 250, QByteArray::number(clock.elapsed()));
        clock.restart();
        QCOMPARE(get("/late").body, QByteArray("late"));
        QVERIFY(clock.elapsed() >= 190);
    }

    void hangsUntilTheClientGivesUp() {
        m_service.route("GET", "/hang", FakeResponse::hanging());
        // One route sends nothing at all, the other sends 10 of its 100 bytes and then falls
        // silent. The client has to give up on both.
        m_service.route("GET", "/stall", FakeResponse::bytes(pattern(100)).stallAfter(10));
        for (const QString path : {"/hang", "/stall"}) {
            QNetworkRequest request(m_service.url(path));
            // Qt aborts a transfer after this many milliseconds without progress and reports it as
            // a cancelled operation. It is far below the 5000 ms of finish(), so the client's own
            // timeout is what ends the wait.
            request.setTransferTimeout(300);
            const Fetched f = finish(m_nam->get(request));
            QVERIFY(f.finished);
            QCOMPARE(f.error, QNetworkReply::OperationCanceledError);
            // A count of one shows that the client did not send the request again after giving up.
            QCOMPARE(m_service.requestCount(path), 1);
        }
        // The service keeps answering other requests meanwhile.
        m_service.route("GET", "/ok", FakeResponse::text("ok"));
        QCOMPARE(get("/ok").body, QByteArray("ok"));
    }

    // The whole service goes down and comes back: every route fails alike meanwhile.
    void goesDownAndComesBack() {
        m_service.route("GET", "/a", FakeResponse::text("a"));
        QCOMPARE(get("/a").body, QByteArray("a"));
        m_service.setOutage(FakeService::Outage::ServerError);
        // "/unknown" has no route and would normally give 404. Getting 500 for it too shows that
        // the outage takes precedence over the routes.
        for (const QString path : {"/a", "/unknown"})
            QCOMPARE(get(path).status, 500);
        m_service.setOutage(FakeService::Outage::Reset);
        const Fetched reset = get("/a");
        QVERIFY(reset.finished && reset.error != QNetworkReply::NoError);
        // The connection is reset before a status line is sent, so there is no status to report.
        QCOMPARE(reset.status, 0);
        m_service.setOutage(FakeService::Outage::Hang);
        QNetworkRequest request(m_service.url("/a"));
        request.setTransferTimeout(300);
        QCOMPARE(finish(m_nam->get(request)).error, QNetworkReply::OperationCanceledError);
        m_service.setOutage(FakeService::Outage::None);
        QCOMPARE(get("/a").body, QByteArray("a"));
        // Requests are logged while it is down.
        QCOMPARE(m_service.requestCount("/unknown"), 1);
    }

    // Follows four requests to one path: a range is served, a second answer is abandoned, a range
    // is then refused with 403, and a request without a range still gets everything.
    void refusesRangeAfterADrop() {
        const QByteArray data = pattern(5000);
        // Atomic so that the handler may count on a thread other than the test's. The handler
        // refers to this counter and to data by reference, so "/video" must not be requested once
        // the test has returned.
        std::atomic<int> calls{0};
        m_service.route("GET", "/video", [&](const FakeRequest &) {
            FakeResponse r = FakeResponse::bytes(data).refusingRangeAfterDrop(403);
            // Only the second answer stalls, after 100 of its 5000 bytes. This holds the transfer
            // open, so the abort below is sure to come in the middle of it.
            if (++calls == 2)
                r.stallAfter(100);
            return r;
        });
        QCOMPARE(get("/video", "bytes=0-9").status, 206);
        // A range that was served to its end does not count as a drop.
        QVERIFY(!m_service.wasDropped("/video"));

        // The client abandons the second answer half-way.
        QNetworkReply *reply = m_nam->get(QNetworkRequest(m_service.url("/video")));
        QVERIFY(QTest::qWaitFor([&] { return reply->bytesAvailable() >= 100; }, 5000));
        reply->abort();
        // The service notices the abort some time after the client makes it. Asking for the next
        // range before the drop is recorded could still give 206.
        QVERIFY(QTest::qWaitFor([&] { return m_service.wasDropped("/video"); }, 5000));

        QCOMPARE(get("/video", "bytes=100-").status, 403);
        // The refusal concerns ranges only, so starting over from the beginning works.
        const Fetched whole = get("/video");
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.body, data);
    }

    void speaksHttpOnTheWire() {
        m_service.route("GET", "/a", FakeResponse::text("first"));
        m_service.route("POST", "/b",
                        [](const FakeRequest &r) { return FakeResponse::text(r.body); });
        m_service.route("GET", "/c", FakeResponse::text("body"));

        // Two requests in one write on a kept-alive connection, the second chunked and
        // closing; a target Qt would rewrite is logged untouched.
        const QByteArray wire =
            exchange("GET /a%2Fx/../a?q=%zz+1 HTTP/1.1\r\nHost: h\r\n\r\n"
                     "POST /b HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n"
                     "Connection: close\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\n\r\n");
        // Counts status lines. Both requests were sent in one write, so a service that handled
        // only the first would give 1.
        QCOMPARE(wire.count("HTTP/1.1 "), 2);
        // The first target decodes to "/a/x/../a". The ".." is not resolved, so it does not reach
        // the route "/a" and ends in a 404.
        QVERIFY(wire.contains("HTTP/1.1 404 Not Found\r\n"));
        // The chunks "abc" and "de" are joined, the extension after the second size is ignored,
        // and the route for "/b" echoes the result.
        QVERIFY(wire.endsWith("Connection: close\r\n\r\nabcde"));
        const QList<FakeRequest> log = m_service.requests();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].requestLine, QByteArray("GET /a%2Fx/../a?q=%zz+1 HTTP/1.1"));
        QCOMPARE(log[0].path, QString("/a/x/../a"));
        // "%zz" is not a valid escape; the raw query keeps it instead of dropping or repairing it.
        QCOMPARE(log[0].query, QByteArray("q=%zz+1"));
        QCOMPARE(log[1].body, QByteArray("abcde"));
        QCOMPARE(log[1].connection, log[0].connection);

        // HEAD: the headers of the GET answer, no body; HTTP/1.0 closes by default.
        const QByteArray head = exchange("HEAD /c HTTP/1.0\r\n\r\n");
        QVERIFY(head.startsWith("HTTP/1.1 200 OK\r\n"));
        // "body" has 4 bytes. The length is announced although the answer ends with the blank line
        // after the headers. The HEAD request is served by the route scripted for GET.
        QVERIFY(head.contains("\r\nContent-Length: 4\r\n"));
        QVERIFY(head.endsWith("\r\n\r\n"));
        QVERIFY(exchange("garbage\r\n\r\n").startsWith("HTTP/1.1 400 "));
    }

    void stopsWithAHangingRequestInFlight() {
        m_service.route("GET", "/hang", FakeResponse::hanging());
        // This prefix catches "/drip" here and "/x" at the end, while "/hang" keeps its exact
        // route. At 1000 bytes per second the 100000 bytes would need about 100 seconds, so the
        // answer is surely unfinished when the service stops.
        m_service.routePrefix("GET", "/", FakeResponse::bytes(pattern(100000)).throttle(1000));
        QNetworkReply *hanging = m_nam->get(QNetworkRequest(m_service.url("/hang")));
        QNetworkReply *dripping = m_nam->get(QNetworkRequest(m_service.url("/drip")));
        // Both requests must have reached the service before it stops, or the test would only show
        // connections that were never served.
        QVERIFY(m_service.waitForRequest("/hang"));
        QVERIFY(m_service.waitForRequest("/drip"));

        m_service.stop();
        QVERIFY(!m_service.isRunning());
        QVERIFY(
            QTest::qWaitFor([&] { return hanging->isFinished() && dripping->isFinished(); }, 5000));
        QVERIFY(hanging->error() != QNetworkReply::NoError);
        // Only the size is checked, since the client does not reliably report an error for an
        // answer that was cut short.
        QVERIFY(dripping->readAll().size() < 100000);
        // The log survives the stop; a restart serves again.
        QCOMPARE(m_service.requestCount("/hang"), 1);

        // On the wire: the hanging connection is closed, not left open.
        QVERIFY(m_service.start());
        QByteArray received;
        QTcpSocket socket;
        // The port is read again after the restart instead of being remembered from the first run.
        socket.connectToHost(QHostAddress::LocalHost, m_service.port());
        QVERIFY(socket.waitForConnected(2000));
        socket.write("GET /hang HTTP/1.1\r\nHost: h\r\n\r\n");
        // Waits for two because the log still holds the request made before the first stop.
        // Waiting for one would return at once.
        QVERIFY(m_service.waitForRequests("/hang", 2));
        m_service.stop();
        QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                                5000));
        // A hanging answer sends not even a status line before the connection closes.
        QVERIFY(socket.readAll().isEmpty());
        QVERIFY(m_service.start());
        // The routes survive stopping and starting. A range of two bytes also keeps the slow
        // answer short.
        QCOMPARE(get("/x", "bytes=0-1").status, 206);
    }

    void servesAFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file"); // relative to the root; empty: 404

        // A path without an extension finds its answer in the file of that name with ".json"
        // added.
        QTest::newRow("answer file, query ignored") << "/v1/channel/getMinorList"
                                                    << "v1/channel/getMinorList.json";
        QTest::newRow("plain file") << "/media/clip.mp4"
                                    << "media/clip.mp4";
        QTest::newRow("answer file named in full") << "/v1/channel/getMinorList.json"
                                                   << "v1/channel/getMinorList.json";
        QTest::newRow("missing") << "/v1/channel/none"
                                 << "";
        QTest::newRow("folder") << "/media"
                                << "";
        QTest::newRow("root") << "/"
                              << "";
        // outside.json does exist next to the root, so an empty result here comes from the limit
        // to the root and not from a missing file.
        QTest::newRow("parent folder") << "/../outside.json"
                                       << "";
        QTest::newRow("parent inside path") << "/media/../../outside.json"
                                            << "";
        // The link itself lies inside the root but its target does not, so checking the path as
        // text would not be enough.
        QTest::newRow("link leaving the root") << "/media/escape"
                                               << "";
    }

    void servesAFolder() {
        QFETCH(QString, path);
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString root = dir.filePath("root");
        const auto write = [](const QString &name, const QByteArray &data) {
            QDir().mkpath(QFileInfo(name).absolutePath());
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        };
        write(root + "/v1/channel/getMinorList.json", "{\"err_code\":200}");
        write(root + "/media/clip.mp4", pattern(50));
        write(dir.filePath("outside.json"), "secret");
        QVERIFY(QFile::link(dir.filePath("outside.json"), root + "/media/escape"));

        const FakeDirectory folder(root);
        // Asked directly as well as through the service, so that the paths with ".." are tested as
        // written, whatever an HTTP client does to them before sending.
        const QString resolved = folder.resolve(path);
        // The result is a canonical path, with links resolved, so the expected one is made
        // canonical too. Otherwise a temporary folder that is reached through a link would make
        // the two differ.
        QCOMPARE(resolved,
                 file.isEmpty() ? QString() : QFileInfo(root + "/" + file).canonicalFilePath());

        // Served through the service: JSON typed as JSON, other files with ranges.
        folder.install(m_service);
        // The added query must not affect which file is found, and the range shows that files are
        // served in part, JSON included.
        const Fetched f = get(path + "?ignored=1", "bytes=1-4");
        if (file.isEmpty()) {
            QCOMPARE(f.status, 404);
        } else if (file.endsWith(".json")) {
            QCOMPARE(f.status, 206);
            QVERIFY(f.reply->rawHeader("Content-Type").startsWith("application/json"));
        } else {
            QCOMPARE(f.status, 206);
            QCOMPARE(f.body, pattern(50).mid(1, 4));
        }
    }

    // Answers for one query value, the service's own address in answers, and the paths
    // of drawn posters.
    void servesAnswersPerQueryAndNamesItself() {
        QTemporaryDir dir;
        const auto write = [&dir](const QString &name, const QByteArray &data) {
            QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        };
        write("v1/detail.json", R"({"pic":"${SERVICE}/poster/a.png"})");
        // An answer for one query value is a file named "key=value.json" in a folder named after
        // the path.
        write("v1/detail/channelId=2.json", "two");
        // Several items nest as folders in the order they have in the query. An empty value is
        // still an item, so "nodePath=" is a folder name of its own.
        write("v1/tree/channelId=2/nodePath=/pageCount=2.json", "top page 2");
        write("v1/tree/nodePath=a-1.json", "children of a-1");
        write("v1/tree.json", "any");
        FakeDirectory(dir.path()).install(m_service);
        QCOMPARE(get("/v1/detail?channelId=2&x=1").body, QByteArray("two"));
        // Folders narrow by the items that follow; without a match the wider answer holds.
        QCOMPARE(get("/v1/tree?channelId=2&nodePath=&pageCount=2").body, "top page 2");
        // The folders for channelId=2 and the empty nodePath match, but they hold nothing for page
        // 3, so the answer falls back to tree.json.
        QCOMPARE(get("/v1/tree?channelId=2&nodePath=&pageCount=3").body, "any");
        // The folder channelId=2 has nothing for nodePath=a-1, yet the file directly under "tree"
        // is found. An item that leads nowhere does not block the ones after it.
        QCOMPARE(get("/v1/tree?channelId=2&nodePath=a-1&pageCount=1").body, "children of a-1");
        QCOMPARE(get("/v1/tree?channelId=5&nodePath=&pageCount=2").body, "any");
        // There is no file for channelId=3, so detail.json answers, with its placeholder replaced
        // by the address the service is running on.
        QCOMPARE(get("/v1/detail?channelId=3").body,
                 "{\"pic\":\"" + m_service.baseUrl().toEncoded() + "/poster/a.png\"}");
        // The value decodes to "../../x". It selects no file, and the general answer is given as
        // for any other unknown value.
        QCOMPARE(get("/v1/detail?channelId=..%2F..%2Fx").status, 200);
        // Query items fill their placeholders only with plain values.
        write("v1/echo.json", R"({"id":"${query:vid}","none":"${query:other}"})");
        QCOMPARE(get("/v1/echo?vid=A-7_z").body, R"({"id":"A-7_z","none":""})");
        // The value decodes to x","y, which would end the JSON string early and change the
        // structure of the answer. It is replaced by nothing, like an item that is absent.
        QCOMPARE(get("/v1/echo?vid=x%22%2C%22y").body, R"({"id":"","none":""})");
        QCOMPARE(get("/poster/10x10/zzzzzz/bad.png").status, 404);
        // The form and the colour are fine here, so it is the width of 9999 that gets the path
        // refused.
        QCOMPARE(get("/poster/9999x10/ff8000/big.png").status, 404);
    }

    // A path asked again gets its ".again" answer when there is one, every later time.
    void answersAgainDifferently() {
        QTemporaryDir dir;
        QFile first(dir.filePath("check.json"));
        QVERIFY(first.open(QIODevice::WriteOnly));
        first.write("first");
        first.close();
        QFile again(dir.filePath("check.again.json"));
        QVERIFY(again.open(QIODevice::WriteOnly));
        again.write("again");
        again.close();
        FakeDirectory(dir.path()).install(m_service);
        QCOMPARE(get("/check?x=1").body, QByteArray("first"));
        // The query differs from the first request but the path is the same, and that is what
        // counts as asking again.
        QCOMPARE(get("/check?x=2").body, QByteArray("again"));
        QCOMPARE(get("/check").body, QByteArray("again"));
        // Asked by its own name, the second answer is an ordinary file and is served on the first
        // request.
        QCOMPARE(get("/check.again").body, QByteArray("again"));
    }

    // A whole catalogue list served page by page: pages of 24 from (pageCount - 1) * 24,
    // whatever size the earlier pages were asked with, rows of four of one type.
    void pagesCatalogueLists_data() {
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QStringList>("rows"); // first and last name of each row

        // Items 0 to 23 are regrouped by type: ten portrait ones give rows of 4, 4 and 2, then
        // fourteen landscape ones give 4, 4, 4 and 2. A row is not filled up with the other type.
        QTest::newRow("first page")
            << 1 << 24
            << QStringList{"v0-v3", "v4-v7", "v8-v9", "h10-h13", "h14-h17", "h18-h21", "h22-h23"};
        // The start is (2 - 1) * 24 = 24, not (2 - 1) * 2 = 2, so the page size asked for does not
        // move it. Only items 24 and 25 are left.
        QTest::newRow("last page asked small") << 2 << 2 << QStringList{"h24-h25"};
        QTest::newRow("past the end") << 3 << 24 << QStringList{};
        // Page 0 would start at -24; it gives no rows instead of an error or the first page.
        QTest::newRow("no page number") << 0 << 24 << QStringList{};
    }
    void pagesCatalogueLists() {
        QFETCH(int, pageCount);
        QFETCH(int, pageSize);
        QFETCH(QStringList, rows);
        // 10 portrait posters in rows of three, then 16 landscape ones in rows of five.
        QJsonArray items;
        // The inner loop advances first, so the outer one has no step of its own. The source rows
        // are 3, 3, 3 and 1 portrait, then 5, 5, 5 and 1 landscape, and so cannot pass for the
        // expected rows of four.
        for (int first = 0; first < 26;) {
            const bool portrait = first < 10;
            QJsonArray posters;
            for (int i = 0; i < (portrait ? 3 : 5) && first < (portrait ? 10 : 26); ++i, ++first)
                posters.append(QJsonObject{{"name", QString(portrait ? "v%1" : "h%1").arg(first)}});
            items.append(QJsonObject{{"type", portrait ? "smallVertical" : "smallHorizontal"},
                                     {"templateData", posters}});
        }
        // "pagedBy" marks the list as one to be cut into pages and gives the page length. It is an
        // instruction to the service and is removed from the answer.
        const QByteArray whole = QJsonDocument(QJsonObject{{"pagedBy", 24},
                                                           {"err_code", 200},
                                                           {"data", QJsonObject{{"items", items}}}})
                                     .toJson();
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("v1/list"));
        QFile file(dir.filePath("v1/list/libId=3.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(whole);
        file.close();
        FakeDirectory(dir.path()).install(m_service);

        const QJsonObject answer =
            QJsonDocument::fromJson(get(QStringLiteral("/v1/list?libId=3&pageCount=%1&pageSize=%2")
                                            .arg(pageCount)
                                            .arg(pageSize))
                                        .body)
                .object();
        QVERIFY(!answer.contains("pagedBy"));
        QCOMPARE(answer.value("err_code").toInt(), 200);
        const QJsonObject data = answer.value("data").toObject();
        // The total counts the whole list, not the page, and is given even when the page has no
        // rows.
        QCOMPARE(data.value("total").toInt(), 26);
        QStringList got;
        for (const QJsonValue row : data.value("items").toArray()) {
            const QJsonArray posters = row.toObject().value("templateData").toArray();
            const QString first = posters.first().toObject().value("name").toString();
            const QString last = posters.last().toObject().value("name").toString();
            QCOMPARE(row.toObject().value("type").toString(),
                     first.startsWith('v') ? "smallVertical" : "smallHorizontal");
            // First and last name together show the order and the extent of a row, so a row that
            // is too long or too short changes the text.
            got << first + "-" + last;
        }
        QCOMPARE(got, rows);
    }

    void namesPosters_data() {
        QTest::addColumn<QString>("path");
        // A default QSize is invalid and marks the rows whose path must not be parsed as a poster.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("title");
        QTest::newRow("poster") << "/poster/240x135/ff8000/长安十二时辰.png" << QSize(240, 135)
                                << QStringLiteral("长安十二时辰");
        QTest::newRow("no colour") << "/poster/240x135/a.png" << QSize() << QString();
        QTest::newRow("zero size") << "/poster/0x135/ff8000/a.png" << QSize() << QString();
        QTest::newRow("not png") << "/poster/20x20/ff8000/a.jpg" << QSize() << QString();
    }
    void namesPosters() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(QString, title);
        const auto poster = PosterRenderer::parse(path);
        // Compared before the result is used, so a path that is wrongly accepted or refused fails
        // here.
        QCOMPARE(poster.has_value(), size.isValid());
        if (poster) {
            QCOMPARE(poster->size, size);
            QCOMPARE(poster->title, title);
            // ff8000 read as hexadecimal pairs is 255, 128 and 0. Rows that parse must use this
            // colour, since it is not a column of the table.
            QCOMPARE(poster->colour, QColor(255, 128, 0));
            // Round trip: the path built from the parts is percent-decoded first, because parse()
            // works on decoded paths, and must give the same title again. The Chinese title makes
            // the encoding matter.
            const QString built = PosterRenderer::path(size, poster->colour, title);
            QCOMPARE(PosterRenderer::parse(QUrl::fromPercentEncoding(built.toUtf8()))->title,
                     title);
        }
    }
};

VYRO_TEST_MAIN_CORE(TestFakeService)
#include "tst_fakeservice.moc"
