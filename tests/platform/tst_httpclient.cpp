#include "platform/HttpClient.h"
#include "platform/HttpNetwork.h"
#include "platform/HttpSession.h"
#include "platform/HttpTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/FakeProxy.h"
#include "support/FakeService.h"
#include "support/ResidentMemory.h"
#include "support/RsaTestKeys.h"
#include "support/TempHome.h"

namespace {

// A few raw HTTP/1.1 misbehaviours the client must survive, by path.
class RawServer : public QTcpServer {
public:
    RawServer() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                // A later connection's socket may take this one's address.
                connect(s, &QObject::destroyed, this, [this, s] { m_buffers.remove(s); });
            }
        });
    }
    QUrl url(const QString &path) const {
        return QUrl(QString("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
    QStringList requestLines;

private:
    void onData(QTcpSocket *s) {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray line = buffer.left(buffer.indexOf("\r\n"));
        requestLines << QString::fromLatin1(line);
        const QByteArray path = line.split(' ').value(1);
        if (path == "/ok") {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Test: yes\r\n"
                     "Content-Length: 5\r\nConnection: close\r\n\r\nhello");
            s->disconnectFromHost();
        } else if (path == "/auth") {
            s->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"vyro\"\r\n"
                     "Content-Length: 4\r\nConnection: close\r\n\r\nwho?");
            s->disconnectFromHost();
        } else if (path == "/chunked") {
            s->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                     "5;x=y\r\nhello\r\n7\r\n, world\r\n0\r\nX-Trailer: 1\r\n\r\n");
            s->disconnectFromHost();
        } else if (path == "/garbled") {
            s->write("HTTQ/9 nonsense\r\n\r\n");
            s->disconnectFromHost();
        } else if (path == "/missing") {
            s->write(
                "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnope");
            s->disconnectFromHost();
        } else if (path == "/truncate") {
            s->write(
                "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789");
            s->flush();
            s->disconnectFromHost();
        } else if (path == "/drip") {
            // 6 bytes 120 ms apart: slower in total than the idle time-out, never idle that long.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\n");
            auto *timer = new QTimer(s);
            auto sent = std::make_shared<int>(0);
            connect(timer, &QTimer::timeout, s, [s, timer, sent] {
                s->write("x");
                if (++*sent == 6) {
                    timer->stop();
                    s->disconnectFromHost();
                }
            });
            timer->start(120);
        }
        // "/hang": read the request and never answer.
    }
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

HttpResponse run(const HttpRequest &request, int waitMs = 10000) {
    HttpResponse result;
    bool done = false;
    QPointer<HttpTask> task = HttpClient::shared().start(request, [&](const HttpResponse &r) {
        result = r;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, waitMs)) {
        qWarning("request did not finish");
        if (task)
            task->cancel(); // its completion writes here
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qFatal("a cancelled request did not finish");
    }
    return result;
}

// The process's resident memory, in bytes.
qint64 residentBytes() {
    return residentKiB() * 1024;
}

HttpRequest get(const QUrl &url, double timeout = 0) {
    HttpRequest r;
    r.url = url;
    r.timeoutInterval = timeout;
    return r;
}

HttpRequest post(const QUrl &url, const QByteArray &body) {
    HttpRequest r = get(url);
    r.method = "POST";
    r.body = body;
    return r;
}

// The certificates of the https tests, made once: a test authority the tests trust, a
// server certificate it signs for 127.0.0.1 and one for another address, and one for
// 127.0.0.1 signed by an authority nobody trusts.
struct TlsCertificates {
    QTemporaryDir folder;
    TestCertificate authority, server, otherHost, stranger;

    static const TlsCertificates &get() {
        static const TlsCertificates made;
        return made;
    }

private:
    TlsCertificates() {
        authority = RsaTestKeys::makeAuthority(folder.path(), "vyrotv-test-ca");
        server =
            RsaTestKeys::makeServerCertificate(folder.path(), "server", authority, "IP:127.0.0.1");
        otherHost = RsaTestKeys::makeServerCertificate(folder.path(), "other-host", authority,
                                                       "IP:127.0.0.2");
        const TestCertificate unknown = RsaTestKeys::makeAuthority(folder.path(), "unknown-ca");
        stranger =
            RsaTestKeys::makeServerCertificate(folder.path(), "stranger", unknown, "IP:127.0.0.1");
    }
};

// Trusts the test authority beside the system's for as long as it lives: the client verifies
// every certificate as ever, against one more authority.
class TrustTestAuthority {
public:
    TrustTestAuthority() {
        HttpSession::setExtraAuthorities(TlsCertificates::get().authority.pem.toLatin1());
    }
    ~TrustTestAuthority() { HttpSession::setExtraAuthorities({}); }
};

// An HTTP/2 server over TLS on 127.0.0.1 (nghttpd, which speaks nothing else), serving the
// files of a folder of its own with the tests' server certificate.
class Http2Server {
public:
    ~Http2Server() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool start(const QMap<QString, QByteArray> &files) {
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile file(m_root.filePath(it.key()));
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
                return false;
        }
        const TlsCertificates &tls = TlsCertificates::get();
        for (int attempt = 0; attempt < 10; ++attempt) {
            QTcpServer probe; // a free port, most likely still free a moment later
            if (!probe.listen(QHostAddress::LocalHost))
                return false;
            m_port = probe.serverPort();
            probe.close();
            m_process.start(QStringLiteral("nghttpd"),
                            {"--address=127.0.0.1", "--htdocs=" + m_root.path(),
                             QString::number(m_port), tls.server.keyPath,
                             tls.folder.filePath("server.pem")});
            if (!m_process.waitForStarted(5000))
                return false;
            for (QDeadlineTimer listening(5000); !listening.hasExpired(); QThread::msleep(20)) {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, m_port);
                if (socket.waitForConnected(200))
                    return true;
                if (m_process.state() != QProcess::Running)
                    break; // the port was taken meanwhile
            }
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        return false;
    }
    QUrl url(const QString &path) const {
        return QUrl(QString("https://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    quint16 m_port = 0;
};

// A listening port on `address` whose queue of connections is full, so that the kernel drops
// every further attempt to connect unanswered, as a route that loses packets does.
class BlackHole {
public:
    ~BlackHole() { closeAll(); }
    // True when the port is held and an attempt to connect to it stays unanswered.
    bool listen(const QHostAddress &address, quint16 port) {
        closeAll();
        const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (v6) {
            auto *a = reinterpret_cast<sockaddr_in6 *>(&storage);
            a->sin6_family = AF_INET6;
            a->sin6_port = htons(port);
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::memcpy(&a->sin6_addr, &bytes, sizeof bytes);
            length = sizeof *a;
        } else {
            auto *a = reinterpret_cast<sockaddr_in *>(&storage);
            a->sin_family = AF_INET;
            a->sin_port = htons(port);
            a->sin_addr.s_addr = htonl(address.toIPv4Address());
            length = sizeof *a;
        }
        const auto *where = reinterpret_cast<const sockaddr *>(&storage);
        m_listener = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (v6)
            ::setsockopt(m_listener, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        if (m_listener < 0 || ::bind(m_listener, where, length) != 0 ||
            ::listen(m_listener, 0) != 0)
            return false;
        // Attempts the listener never accepts fill its queue; the first one left unanswered
        // shows that every later one is dropped too.
        for (int i = 0; i < 16; ++i) {
            const int attempt =
                ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            m_attempts.append(attempt);
            if (::connect(attempt, where, length) == 0)
                continue;
            pollfd watch{attempt, POLLOUT, 0};
            if (::poll(&watch, 1, 200) == 0) {
                m_holding = true;
                return true;
            }
        }
        return false;
    }
    bool isListening() const { return m_holding; }

private:
    void closeAll() {
        for (const int fd : std::as_const(m_attempts))
            ::close(fd);
        m_attempts.clear();
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        m_holding = false;
    }
    int m_listener = -1;
    QList<int> m_attempts;
    bool m_holding = false;
};

// Names a proxy in the environment for as long as it lives, as a desktop session does.
class EnvironmentProxy {
public:
    EnvironmentProxy(const QByteArray &proxy, const QByteArray &noProxy) {
        for (const char *name : kNames)
            m_before.append(qgetenv(name));
        qputenv("http_proxy", proxy);
        qputenv("https_proxy", proxy);
        qunsetenv("HTTPS_PROXY");
        qunsetenv("ALL_PROXY");
        qunsetenv("all_proxy");
        qunsetenv("NO_PROXY");
        if (noProxy.isEmpty())
            qunsetenv("no_proxy");
        else
            qputenv("no_proxy", noProxy);
    }
    ~EnvironmentProxy() {
        for (int i = 0; i < int(std::size(kNames)); ++i) {
            if (m_before[i].isNull())
                qunsetenv(kNames[i]);
            else
                qputenv(kNames[i], m_before[i]);
        }
    }

private:
    static constexpr const char *kNames[] = {"http_proxy", "https_proxy", "HTTPS_PROXY",
                                             "ALL_PROXY",  "all_proxy",   "NO_PROXY",
                                             "no_proxy"};
    QList<QByteArray> m_before;
};

} // namespace

Q_DECLARE_METATYPE(FakeResponse)

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void answersWithStatusHeadersAndBody() {
        RawServer server;
        const HttpResponse ok = run(get(server.url("/ok")));
        QVERIFY(!ok.error);
        QCOMPARE(ok.statusCode, 200);
        QCOMPARE(ok.header("x-test"), QByteArray("yes"));
        QCOMPARE(ok.body, QByteArray("hello"));
        // The path goes as servers expect it, however the road joined it.
        QCOMPARE(run(get(server.url("//./ok"))).body, QByteArray("hello"));
        QCOMPARE(server.requestLines.last(), QString("GET /ok HTTP/1.1"));

        // A status outside 2xx is the caller's to judge, not a transport error.
        const HttpResponse missing = run(get(server.url("/missing")));
        QVERIFY(!missing.error);
        QCOMPARE(missing.statusCode, 404);
        QCOMPARE(missing.body, QByteArray("nope"));
        QVERIFY(server.requestLines.contains("GET /ok HTTP/1.1"));

        // An authentication answer is a status like any other, its body delivered.
        const HttpResponse auth = run(get(server.url("/auth")));
        QVERIFY(!auth.error);
        QCOMPARE(auth.statusCode, 401);
        QCOMPARE(auth.body, QByteArray("who?"));

        const HttpResponse chunked = run(get(server.url("/chunked")));
        QVERIFY2(!chunked.error, qPrintable(chunked.error.text));
        QCOMPARE(chunked.body, QByteArray("hello, world"));

        FakeService service;
        QVERIFY(service.start());
        const QByteArray text = QByteArray("hello, compressed world ").repeated(100);
        service.route("GET", "/packed", FakeResponse::text(text).gzipped());
        const HttpResponse packed = run(get(service.url("/packed")));
        QVERIFY2(!packed.error, qPrintable(packed.error.text));
        QCOMPARE(packed.body, text);
        service.route("GET", "/unpackable",
                      FakeResponse::text(text).header("Content-Encoding", "gzip"));
        QCOMPARE(run(get(service.url("/unpackable"))).error.code, HttpError::kBadServerResponse);
    }

    // A connection stays open for the next request to the same server, unless the answer
    // closed it.
    void keptConnectionsCarryTheNextRequest() {
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/kept", FakeResponse::text("a"));
        service.route("GET", "/closing", FakeResponse::text("b").closing());
        QCOMPARE(run(get(service.url("/kept"))).body, QByteArray("a"));
        QCOMPARE(run(get(service.url("/closing"))).body, QByteArray("b"));
        QCOMPARE(run(get(service.url("/kept"))).body, QByteArray("a"));
        const QList<FakeRequest> log = service.requests();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[1].connection, log[0].connection);
        QVERIFY(log[2].connection != log[1].connection);
    }

    // Redirects are followed hop by hop: at most five, to http or https only; after 303 the
    // next hop is a GET.
    void redirectsAreFollowedWithinTheirBounds_data() {
        QTest::addColumn<int>("hops");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("last"); // where the last redirect points
        QTest::addColumn<int>("code");
        QTest::newRow("five hops") << 5 << 302 << QByteArray("/answer") << 0;
        QTest::newRow("six hops") << 6 << 301 << QByteArray("/answer")
                                  << HttpError::kHTTPTooManyRedirects;
        QTest::newRow("to another scheme")
            << 1 << 307 << QByteArray("ftp://127.0.0.1/answer") << HttpError::kUnsupportedURL;
        QTest::newRow("303 after a POST") << 1 << 303 << QByteArray("/answer") << 0;
    }
    void redirectsAreFollowedWithinTheirBounds() {
        QFETCH(int, hops);
        QFETCH(int, status);
        QFETCH(QByteArray, last);
        QFETCH(int, code);
        FakeService service;
        QVERIFY(service.start());
        for (int i = 0; i < hops; ++i)
            service.route(
                "*", QString("/hop%1").arg(i),
                FakeResponse::withStatus(status).header(
                    "Location", i + 1 < hops ? "/hop" + QByteArray::number(i + 1) : last));
        service.route("*", "/answer", FakeResponse::text("arrived"));
        HttpRequest request = get(service.url("/hop0"));
        if (status == 303) {
            request.method = "POST";
            request.body = "a=1";
        }
        const HttpResponse response = run(request);
        QCOMPARE(response.error.code, code);
        if (code != 0)
            return;
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.body, QByteArray("arrived"));
        QCOMPARE(service.lastRequest("/answer")->method, QByteArray("GET"));
        QVERIFY(service.lastRequest("/answer")->body.isEmpty());
    }

    // Answers as servers write them, byte for byte (RFC 9112): each is read as its framing
    // says or refused (as a bad server response, or as one that broke off), and the connection
    // carries the next request only when the answer left it whole.
    void answersAreFramedAsHttp11Says_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("closes"); // the server closes the connection after it
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status"); // of a whole answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("header"); // "name: value", or "name" when absent
        QTest::addColumn<bool>("kept");         // the next request rides the same connection
        const int bad = HttpError::kBadServerResponse;
        const int lost = HttpError::kNetworkConnectionLost;
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        auto row = [](const char *name, const QByteArray &answer, int code = 0, int status = 200,
                      const QByteArray &body = "ok", bool kept = true) {
            QTest::newRow(name) << QByteArray("GET") << answer << false << code << status << body
                                << QByteArray() << kept;
        };

        row("chunked with extensions and trailers",
            chunked + "5;name=\"a;b\"\r\nhello\r\n7 ; x\r\n, world\r\n0\r\nX-Trailer: 1\r\n\r\n", 0,
            200, "hello, world");
        // A chunked body that breaks its framing fails as one that breaks off.
        row("chunk size not hexadecimal", chunked + "zz\r\nhello\r\n0\r\n\r\n", lost, 0, "", false);
        row("chunk size with a 0x prefix", chunked + "0x2\r\nok\r\n0\r\n\r\n", bad, 0, "", false);
        row("chunk size with a sign", chunked + "+2\r\nok\r\n0\r\n\r\n", lost, 0, "", false);
        row("chunk size that overflows", chunked + "10000000000000002\r\nok\r\n0\r\n\r\n", lost, 0,
            "", false);
        row("chunk data not followed by its line end", chunked + "2\r\nokXX\r\n0\r\n\r\n", lost, 0,
            "", false);
        QTest::newRow("chunk larger than what comes")
            << QByteArray("GET") << chunked + "ffff\r\nabc" << true << lost << 0 << QByteArray()
            << QByteArray() << false;
        QTest::newRow("no last chunk")
            << QByteArray("GET") << chunked + "2\r\nok\r\n"
            << true << lost << 0 << QByteArray() << QByteArray() << false;
        QTest::newRow("close-delimited body")
            << QByteArray("GET") << QByteArray("HTTP/1.1 200 OK\r\n\r\nuntil the end") << true << 0
            << 200 << QByteArray("until the end") << QByteArray() << false;
        row("length with spaces", "HTTP/1.1 200 OK\r\nContent-Length:   2  \r\n\r\nok");
        row("length repeated",
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok");
        row("length listed twice", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\n\r\nok");
        row("lengths that differ",
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\nokok", bad, 0, "",
            false);
        row("listed lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 2, 4\r\n\r\nokok",
            bad, 0, "", false);
        row("length with a sign", "HTTP/1.1 200 OK\r\nContent-Length: +2\r\n\r\nok", bad, 0, "",
            false);
        row("empty length", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\nok", bad, 0, "", false);
        row("length beside chunked: chunked wins",
            "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: "
            "chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n");
        row("a transfer coding the client did not ask for",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", bad,
            0, "", false);
        row("chunked twice",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: "
            "chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
            bad, 0, "", false);
        row("chunked in an HTTP/1.0 answer",
            "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", bad, 0, "",
            false);
        row("100 Continue and 103 Early Hints first",
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n"
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        // Interim answers and a chunked body's trailer count against the head's 64 KiB.
        row("interim answers past 64 KiB",
            QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(3000) +
                "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
            bad, 0, "", false);
        row("trailer past 64 KiB",
            chunked + "2\r\nok\r\n0\r\n" + QByteArray("X-T: 1\r\n").repeated(9000) + "\r\n", bad, 0,
            "", false);
        QTest::newRow("HEAD: a length and no body")
            << QByteArray("HEAD")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n") << false << 0
            << 200 << QByteArray() << QByteArray("Content-Length: 100000000") << true;
        QTest::newRow("HEAD: chunked and no body")
            << QByteArray("HEAD")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") << false << 0
            << 200 << QByteArray() << QByteArray() << true;
        row("204 with a length", "HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n", 0, 204,
            "");
        // The length of what the client has: no body comes, whatever the road's cap.
        row("304 with the length of the whole",
            "HTTP/1.1 304 Not Modified\r\nContent-Length: 100000000\r\n\r\n", 0, 304, "");
        QTest::newRow("body shorter than its length")
            << QByteArray("GET") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nok")
            << true << lost << 0 << QByteArray() << QByteArray() << false;
        QTest::newRow("folded header")
            << QByteArray("GET")
            << QByteArray("HTTP/1.1 200 OK\r\nX-Folded: a\r\n  \tb\r\nContent-Length: 2\r\n\r\nok")
            << false << 0 << 200 << QByteArray("ok") << QByteArray("X-Folded: a b") << true;
        row("folded line before the first header",
            "HTTP/1.1 200 OK\r\n X-Sneaky: 1\r\nContent-Length: 2\r\n\r\nok", bad, 0, "", false);
        row("status line without reason", "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok");
        row("status line with an empty reason", "HTTP/1.1 404 \r\nContent-Length: 2\r\n\r\nok", 0,
            404);
        row("status of four digits", "HTTP/1.1 0200 OK\r\nContent-Length: 2\r\n\r\nok", bad, 0, "",
            false);
        row("HTTP/1.0: not kept", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", 0, 200, "ok",
            false);
        QTest::newRow("HTTP/1.0 without a length")
            << QByteArray("GET") << QByteArray("HTTP/1.0 200 OK\r\n\r\nuntil the end") << true << 0
            << 200 << QByteArray("until the end") << QByteArray() << false;
        row("Connection: close, left open by the server",
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok", 0, 200, "ok",
            false);
        row("close among the connection options",
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\nConnection: "
            "Upgrade, "
            "Close\r\n\r\nok",
            0, 200, "ok", false);
        // A raw deflate stream whose first chunk is a single byte: the stream's kind is told
        // once two bytes are there.
        const QByteArray deflated = QByteArray::fromHex("cbcf0600");
        row("raw deflate, one byte at first", "HTTP/1.1 200 OK\r\nContent-Encoding: "
                                              "deflate\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n" +
                                                  deflated.left(1) + "\r\n3\r\n" + deflated.mid(1) +
                                                  "\r\n0\r\n\r\n");
    }
    void answersAreFramedAsHttp11Says() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, answer);
        QFETCH(bool, closes);
        QFETCH(int, code);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, header);
        QFETCH(bool, kept);
        FakeService service;
        QVERIFY(service.start());
        FakeResponse raw = FakeResponse::raw(answer);
        if (closes)
            raw.closing();
        service.route("*", "/answer", raw);
        service.route("*", "/next", FakeResponse::text("next"));
        HttpRequest request = get(service.url("/answer"));
        request.method = method;
        request.maxBodyBytes = 1 << 20;
        const HttpResponse response = run(request);
        QVERIFY2(response.error.code == code, qPrintable(response.error.text));
        if (code == 0) {
            QCOMPARE(response.statusCode, status);
            QCOMPARE(response.body, body);
            const qsizetype colon = header.indexOf(':');
            if (colon > 0)
                QCOMPARE(response.header(header.left(colon)), header.mid(colon + 1).trimmed());
            else if (!header.isEmpty())
                QVERIFY(response.header(header).isNull());
        }
        QCOMPARE(run(get(service.url("/next"))).body, QByteArray("next"));
        const QList<FakeRequest> log = service.requests();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[1].connection == log[0].connection, kept);
    }

    // A kept connection the server gave up: a request that got nothing of its answer on it, or
    // only the 408 of a server that timed the connection out, goes once more on a fresh
    // connection; a POST, which must not go twice, never takes a kept connection.
    void aKeptConnectionTheServerClosedIsTriedOnceMoreAfresh_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("beforeTheRequest"); // closed while idle, else as it arrived
        QTest::addColumn<QByteArray>("farewell");   // what the server said as it closed
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("taken"); // times the server read the request
        const QByteArray timeout = "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\n\r\n";
        QTest::newRow("GET, closed as it arrived")
            << QByteArray("GET") << false << QByteArray() << 0 << 2;
        QTest::newRow("PUT, closed as it arrived")
            << QByteArray("PUT") << false << QByteArray() << 0 << 2;
        // A POST never takes a kept connection: it cannot meet the close.
        QTest::newRow("POST, on a connection of its own")
            << QByteArray("POST") << false << QByteArray() << 0 << 1;
        // The server read nothing of a request a 408 answered: it goes again, whatever its
        // method.
        QTest::newRow("GET, answered 408 as it arrived")
            << QByteArray("GET") << false << timeout << 0 << 2;
        QTest::newRow("GET, closed while idle")
            << QByteArray("GET") << true << QByteArray() << 0 << 1;
        QTest::newRow("POST, closed while idle")
            << QByteArray("POST") << true << QByteArray() << 0 << 1;
        QTest::newRow("GET, closed while idle with a 408")
            << QByteArray("GET") << true << timeout << 0 << 1;
    }
    void aKeptConnectionTheServerClosedIsTriedOnceMoreAfresh() {
        QFETCH(QByteArray, method);
        QFETCH(bool, beforeTheRequest);
        QFETCH(QByteArray, farewell);
        QFETCH(int, code);
        QFETCH(int, taken);
        FakeService service;
        QVERIFY(service.start());
        service.route("*", "/first", FakeResponse::text("first"));
        FakeResponse second = FakeResponse::text("second");
        if (!beforeTheRequest)
            second.closingKeptConnection(farewell);
        service.route("*", "/second", second);
        QCOMPARE(run(get(service.url("/first"))).body, QByteArray("first"));

        HttpRequest request = post(service.url("/second"), "a=1");
        request.method = method;
        if (method == "GET")
            request.body.clear();
        HttpResponse response;
        bool done = false;
        if (beforeTheRequest) {
            // The network thread is held while the server closes the idle connection, so the
            // request takes it before that thread has seen the close.
            HttpNetwork *network = HttpClient::shared().network();
            QSemaphore holding, release;
            network->post([&] {
                holding.release();
                release.acquire();
            });
            holding.acquire();
            service.closeIdleConnections(farewell);
            HttpClient::shared().start(request, [&](const HttpResponse &r) {
                response = r;
                done = true;
            });
            release.release();
        } else {
            HttpClient::shared().start(request, [&](const HttpResponse &r) {
                response = r;
                done = true;
            });
        }
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        QCOMPARE(response.error.code, code);
        if (code == 0)
            QCOMPARE(response.body, QByteArray("second"));
        QCOMPARE(service.requestCount("/second"), taken);
        if (code == 0) // on a connection of its own
            QVERIFY(service.lastRequest("/second")->connection !=
                    service.lastRequest("/first")->connection);
    }

    // https verifies the server's certificate against the trusted authorities and its host.
    void httpsNeedsATrustedCertificateForItsHost_data() {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<bool>("redirected"); // reached through a redirect from an http server
        QTest::addColumn<int>("code");
        QTest::newRow("trusted, for its host") << "server" << false << 0;
        QTest::newRow("trusted, for another host")
            << "otherHost" << false << int(HttpError::kSecureConnectionFailed);
        QTest::newRow("from an unknown authority")
            << "stranger" << false << int(HttpError::kSecureConnectionFailed);
        QTest::newRow("trusted, for its host, after a redirect") << "server" << true << 0;
        QTest::newRow("trusted, for another host, after a redirect")
            << "otherHost" << true << int(HttpError::kSecureConnectionFailed);
        QTest::newRow("from an unknown authority, after a redirect")
            << "stranger" << true << int(HttpError::kSecureConnectionFailed);
    }
    void httpsNeedsATrustedCertificateForItsHost() {
        QFETCH(QString, certificate);
        QFETCH(bool, redirected);
        QFETCH(int, code);
        const TlsCertificates &tls = TlsCertificates::get();
        QVERIFY(tls.server.isValid() && tls.otherHost.isValid() && tls.stranger.isValid());
        const TestCertificate &used = certificate == "server"      ? tls.server
                                      : certificate == "otherHost" ? tls.otherHost
                                                                   : tls.stranger;
        TrustTestAuthority trust;
        FakeService service, plain;
        QVERIFY(service.useTls(used.pem, used.keyPath));
        QVERIFY(service.start());
        QVERIFY(plain.start());
        service.route("GET", "/secret", FakeResponse::text("secret"));
        plain.route(
            "GET", "/moved",
            FakeResponse::withStatus(302).header("Location", service.url("/secret").toEncoded()));
        QCOMPARE(service.baseUrl().scheme(), QString("https"));
        const HttpResponse response =
            run(get(redirected ? plain.url("/moved") : service.url("/secret")));
        QCOMPARE(response.error.code, code);
        QCOMPARE(response.body, code == 0 ? QByteArray("secret") : QByteArray());
        QCOMPARE(service.requestCount("/secret"), code == 0 ? 1 : 0);
    }

    // An https connection is kept like any other; a redirect may go from http to https, never
    // back.
    void httpsConnectionsAreKeptAndNeverRedirectedToHttp() {
        const TlsCertificates &tls = TlsCertificates::get();
        QVERIFY(tls.server.isValid());
        TrustTestAuthority trust;
        FakeService secure, plain;
        QVERIFY(secure.useTls(tls.server.pem, tls.server.keyPath));
        QVERIFY(secure.start());
        QVERIFY(plain.start());
        secure.route("GET", "/answer", FakeResponse::text("arrived"));
        plain.route("GET", "/answer", FakeResponse::text("arrived in the clear"));
        secure.route(
            "GET", "/down",
            FakeResponse::withStatus(302).header("Location", plain.url("/answer").toEncoded()));
        plain.route(
            "GET", "/up",
            FakeResponse::withStatus(301).header("Location", secure.url("/answer").toEncoded()));

        QCOMPARE(run(get(secure.url("/answer"))).body, QByteArray("arrived"));
        QCOMPARE(run(get(secure.url("/answer"))).body, QByteArray("arrived"));
        const QList<FakeRequest> kept = secure.requests("/answer");
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[1].connection, kept[0].connection);

        const HttpResponse up = run(get(plain.url("/up")));
        QVERIFY2(!up.error, qPrintable(up.error.text));
        QCOMPARE(up.body, QByteArray("arrived"));
        QCOMPARE(secure.requestCount("/answer"), 3);

        const HttpResponse down = run(get(secure.url("/down")));
        QCOMPARE(down.error.code, HttpError::kUnsupportedURL);
        QCOMPARE(plain.requestCount("/answer"), 0);
    }

    void idleTimeOutFailsASilentServerButNotASlowOne() {
        RawServer server;
        QElapsedTimer clock;
        clock.start();
        const HttpResponse silent = run(get(server.url("/hang"), 0.3));
        QCOMPARE(silent.error.code, HttpError::kTimedOut);
        QCOMPARE(silent.error.domain, QString("NSURLErrorDomain"));
        QVERIFY(clock.elapsed() < 5000);

        const HttpResponse slow = run(get(server.url("/drip"), 0.4));
        QVERIFY2(!slow.error, qPrintable(slow.error.text));
        QCOMPARE(slow.body, QByteArray("xxxxxx"));

        QCOMPARE(get(QUrl()).effectiveTimeout(), 60.0);

        // The tests' scale shortens every time-out, the default one included.
        HttpTask::setTimeoutScale(0.005);
        clock.restart();
        const HttpResponse scaled = run(get(server.url("/hang")));
        HttpTask::setTimeoutScale(1);
        QCOMPARE(scaled.error.code, HttpError::kTimedOut);
        QVERIFY(clock.elapsed() < 5000);
    }

    void aTaskInFlightGoesWithItsNetwork() {
        FakeService server;
        QVERIFY(server.start());
        server.route("GET", "/hang", FakeResponse::hanging());
        auto held = std::make_shared<int>(0);
        QPointer<HttpTask> task =
            HttpClient::shared().start(get(server.url("/hang")), [held](const HttpResponse &) {});
        QVERIFY(server.waitForRequest("/hang"));
        QCOMPARE(held.use_count(), 2);
        // As at the end of the application: the network goes with the request in flight.
        delete HttpClient::shared().network();
        QVERIFY(task.isNull());
        QCOMPARE(held.use_count(), 1);
    }

    void transportFailuresCarryThePlatformCodes() {
        RawServer server;
        const HttpResponse truncated = run(get(server.url("/truncate")));
        QCOMPARE(truncated.error.code, HttpError::kNetworkConnectionLost);
        const HttpResponse garbled = run(get(server.url("/garbled")));
        QCOMPARE(garbled.error.code, HttpError::kBadServerResponse);

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const HttpResponse refused = run(get(QUrl(QString("http://127.0.0.1:%1/").arg(port))));
        QCOMPARE(refused.error.code, HttpError::kCannotConnectToHost);
    }

    void onlyHttpAndHttpsAreSent() {
        for (const char *url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not a url"}) {
            bool called = false;
            HttpResponse response;
            HttpClient::shared().start(get(QUrl(url)), [&](const HttpResponse &r) {
                called = true;
                response = r;
            });
            QVERIFY(!called); // never from inside start()
            QTRY_VERIFY(called);
            QCOMPARE(response.error.code, HttpError::kUnsupportedURL);
            QVERIFY(response.body.isEmpty());
        }
    }

    void cancelReportsLaterFromTheEventLoop() {
        RawServer server;
        bool called = false;
        HttpResponse response;
        QPointer<HttpTask> task =
            HttpClient::shared().start(get(server.url("/hang")), [&](const HttpResponse &r) {
                called = true;
                response = r;
            });
        QTRY_VERIFY(!server.requestLines.isEmpty()); // the request is on the wire
        task->cancel();
        task->cancel();
        QVERIFY(!called);
        QTRY_VERIFY(called);
        QCOMPARE(response.error.code, HttpError::kCancelled);
        QTRY_VERIFY(!task); // deleted after reporting

        // Cancelled before it even began.
        called = false;
        QPointer<HttpTask> early =
            HttpClient::shared().start(get(server.url("/ok")), [&](const HttpResponse &r) {
                called = true;
                response = r;
            });
        early->cancel();
        QVERIFY(!called);
        QTRY_VERIFY(called);
        QCOMPARE(response.error.code, HttpError::kCancelled);
    }

    // Started on the main thread, a request is on its way before start() returns, so a main
    // thread that stays busy (building the window at launch) does not hold it back; its
    // outcome still comes from the event loop.
    void aRequestFromTheMainThreadGoesOutAtOnce() {
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/now", FakeResponse::text("ok"));
        bool called = false;
        HttpClient::shared().start(get(service.url("/now")),
                                   [&](const HttpResponse &) { called = true; });
        QDeadlineTimer deadline(10000);
        while (service.requestCount("/now") == 0 && !deadline.hasExpired())
            QThread::msleep(5); // busy, no event loop
        QCOMPARE(service.requestCount("/now"), 1);
        QVERIFY(!called);
        QTRY_VERIFY(called);
    }

    void blockingSendWorksOffTheMainThreadOnly() {
        RawServer server;
        const QUrl url = server.url("/ok");
        QFuture<HttpResponse> worker =
            QtConcurrent::run([url] { return HttpClient::shared().sendAndWait(get(url)); });
        QTRY_VERIFY(worker.isFinished());
        QCOMPARE(worker.result().body, QByteArray("hello"));

        const HttpResponse refused = HttpClient::shared().sendAndWait(get(url));
        QVERIFY(refused.error.isError());
    }

    void sendOnCurrentThreadRunsWithoutTheMainThreadAndCancelsFromAnyThread() {
        FakeService server; // on a thread of its own: this thread may block
        server.route("GET", "/ok", FakeResponse::text("hello"));
        server.route("GET", "/hang", FakeResponse::hanging());
        QVERIFY(server.start());
        const QUrl ok = server.url("/ok");
        const QUrl hang = server.url("/hang");
        // The main thread stays blocked while the worker's request runs to its end.
        HttpResponse answered;
        QThread *worker =
            QThread::create([&] { answered = HttpClient::sendOnCurrentThread(get(ok)); });
        worker->start();
        QElapsedTimer blocked;
        blocked.start();
        while (!worker->isFinished() && blocked.elapsed() < 10000)
            QThread::msleep(10);
        QVERIFY(worker->wait(10000));
        delete worker;
        QCOMPARE(answered.body, QByteArray("hello"));

        // A task watched from here is cancelled from this thread while it runs on the worker.
        std::atomic<HttpTask *> running{nullptr};
        HttpResponse cancelled;
        worker = QThread::create([&] {
            cancelled =
                HttpClient::sendOnCurrentThread(get(hang), [&](HttpTask *task) { running = task; });
        });
        worker->start();
        QTRY_VERIFY(running.load() != nullptr);
        running.load()->cancel();
        QVERIFY(worker->wait(10000));
        delete worker;
        QCOMPARE(cancelled.error.code, HttpError::kCancelled);
        QCOMPARE(running.load(), nullptr);
    }

    // An answer that never ends fails within its deadline even though every chunk restarts
    // the idle time-out; one over its road's size cap fails as soon as it passes it, or as
    // its headers announce it; one of exactly the cap arrives whole.
    void answersPastTheirBoundsFail_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<double>("deadline"); // 0: the default
        QTest::addColumn<qint64>("cap");      // 0: the default
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("hops");   // redirects before the answer
        QTest::addColumn<int>("busyMs"); // the main thread blocked right after the start
        QTest::addColumn<int>("status"); // the status the response keeps; 0: none checked
        const FakeResponse trickle = FakeResponse::text("{").endless().throttle(20000);
        QTest::newRow("endless trickle, deadline")
            << trickle << 0.5 << qint64(0) << 1.0 << HttpError::kTimedOut << 0 << 0 << 0;
        QTest::newRow("endless trickle, default deadline under the tests' scale")
            << trickle << 0.0 << qint64(0) << 0.005 << HttpError::kTimedOut << 0 << 0 << 0;
        QTest::newRow("endless flood, default cap")
            << FakeResponse::text("{").endless().throttle(16 << 20) << 0.0 << qint64(0) << 1.0
            << HttpError::kDataLengthExceedsMaximum << 0 << 0 << 0;
        QTest::newRow("announced over the cap")
            << FakeResponse::text("{").paddedTo(64 << 20).throttle(1 << 20) << 0.0
            << qint64(1 << 20) << 1.0 << HttpError::kDataLengthExceedsMaximum << 0 << 0 << 200;
        QTest::newRow("exactly the cap") << FakeResponse::text("{").paddedTo(1 << 20) << 0.0
                                         << qint64(1 << 20) << 1.0 << 0 << 0 << 0 << 200;
        // An authentication answer's body is capped like any other's.
        QTest::newRow("endless 401")
            << FakeResponse::text("{", 401)
                   .header("WWW-Authenticate", "Basic realm=\"vyro\"")
                   .endless()
                   .throttle(16 << 20)
            << 0.0 << qint64(0) << 1.0 << HttpError::kDataLengthExceedsMaximum << 0 << 0 << 401;
        QTest::newRow("endless 407")
            << FakeResponse::text("{", 407)
                   .header("Proxy-Authenticate", "Basic realm=\"vyro\"")
                   .endless()
                   .throttle(16 << 20)
            << 0.0 << qint64(0) << 1.0 << HttpError::kDataLengthExceedsMaximum << 0 << 0 << 407;
        // Every hop of a redirect is read no faster than it is consumed.
        QTest::newRow("redirect to an endless answer while the main thread is busy")
            << FakeResponse::text("{").endless().throttle(128 << 20) << 0.0 << qint64(0) << 1.0
            << HttpError::kDataLengthExceedsMaximum << 1 << 3000 << 200;
        // 64 KB that unpack to 64 MiB fail as soon as the unpacked bytes pass the cap.
        QTest::newRow("gzip bomb") << FakeResponse::gzipBomb(64 << 20) << 0.0 << qint64(0) << 1.0
                                   << HttpError::kDataLengthExceedsMaximum << 0 << 0 << 200;
        QTest::newRow("a head that never ends")
            << FakeResponse::text("{").endlessHead().throttle(16 << 20) << 0.0 << qint64(0) << 1.0
            << HttpError::kBadServerResponse << 0 << 0 << 0;
    }
    void answersPastTheirBoundsFail() {
        QFETCH(FakeResponse, answer);
        QFETCH(double, deadline);
        QFETCH(qint64, cap);
        QFETCH(double, scale);
        QFETCH(int, code);
        QFETCH(int, hops);
        QFETCH(int, busyMs);
        QFETCH(int, status);
        FakeService server;
        QVERIFY(server.start());
        for (int i = 0; i < hops; ++i)
            server.route("GET", i == 0 ? QString("/big") : QString("/hop%1").arg(i),
                         FakeResponse::withStatus(302).header(
                             "Location", i + 1 < hops ? "/hop" + QByteArray::number(i + 1)
                                                      : QByteArray("/answer")));
        server.route("GET", hops > 0 ? "/answer" : "/big", answer);
        HttpRequest request = get(server.url("/big"), 1000); // never idle long enough
        if (deadline > 0)
            request.deadline = deadline;
        if (cap > 0)
            request.maxBodyBytes = cap;
        HttpTask::setTimeoutScale(scale);
        QElapsedTimer clock;
        clock.start();
        HttpResponse response;
        bool done = false;
        HttpClient::shared().start(request, [&](const HttpResponse &r) {
            response = r;
            done = true;
        });
        if (busyMs > 0) {
            // Busy as the main thread is while it builds a window: whatever arrives meanwhile
            // waits in bounded buffers, not in memory that grows with the answer.
            QVERIFY(server.waitForRequest(hops > 0 ? "/answer" : "/big", 10000));
            const qint64 before = residentBytes();
            QThread::msleep(busyMs);
            const qint64 grown = residentBytes() - before;
            QVERIFY2(grown < 24 << 20, qPrintable(QString("grew by %1 MB").arg(grown >> 20)));
        }
        const bool finished = QTest::qWaitFor([&] { return done; }, 10000);
        HttpTask::setTimeoutScale(1);
        QVERIFY2(finished, "the request did not finish");
        QCOMPARE(response.error.code, code);
        QVERIFY2(clock.elapsed() < busyMs + 4000, qPrintable(QString::number(clock.elapsed())));
        if (status > 0)
            QCOMPARE(response.statusCode, status);
        if (code == 0)
            QCOMPARE(response.body.size(), qsizetype(1 << 20));
        else if (code == HttpError::kDataLengthExceedsMaximum)
            QVERIFY(response.body.isEmpty()); // what came is let go at once
    }

    // A road that reads no error body (a download, an upload, a probe) gets an error answer's
    // status and headers as its head arrives, without reading its body or checking it against
    // the cap (one that never ends, one that announces more than the cap), and the connection
    // it came on carries no further request. A 2xx answer on that road comes whole, its
    // connection kept.
    void errorAnswersEndAtTheirHeadWhereNoErrorBodyIsRead_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("kept"); // the connection carries the next request
        QTest::newRow("endless 401") << FakeResponse::text("{", 401)
                                            .header("WWW-Authenticate", "Basic realm=\"vyro\"")
                                            .endless()
                                            .throttle(16 << 20)
                                     << 401 << QByteArray() << false;
        QTest::newRow("endless 407") << FakeResponse::text("{", 407)
                                            .header("Proxy-Authenticate", "Basic realm=\"vyro\"")
                                            .endless()
                                            .throttle(16 << 20)
                                     << 407 << QByteArray() << false;
        QTest::newRow("404 announcing more than the cap")
            << FakeResponse::text("{", 404).paddedTo(64 << 20) << 404 << QByteArray() << false;
        QTest::newRow("short 500")
            << FakeResponse::text("oops", 500) << 500 << QByteArray() << false;
        QTest::newRow("redirect to a 403")
            << FakeResponse::withStatus(302).header("Location", "/denied") << 403 << QByteArray()
            << false;
        QTest::newRow("200") << FakeResponse::text("fine") << 200 << QByteArray("fine") << true;
    }
    void errorAnswersEndAtTheirHeadWhereNoErrorBodyIsRead() {
        QFETCH(FakeResponse, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/answer", answer);
        service.route("GET", "/denied", FakeResponse::text("denied", 403));
        service.route("GET", "/next", FakeResponse::text("next"));
        HttpRequest request = get(service.url("/answer"), 1000); // never idle long enough
        request.maxBodyBytes = 1 << 20;
        request.readErrorBody = false;
        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = run(request);
        QVERIFY2(!response.error, qPrintable(response.error.text));
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.body, body);
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        if (status == 401)
            QCOMPARE(response.header("WWW-Authenticate"), QByteArray("Basic realm=\"vyro\""));

        QCOMPARE(run(get(service.url("/next"))).body, QByteArray("next"));
        const QList<FakeRequest> log = service.requests();
        QVERIFY(log.size() >= 2);
        QCOMPARE(log.last().connection == log[log.size() - 2].connection, kept);
    }

    // Over TLS a server that offers HTTP/2 is spoken to in it (nghttpd speaks nothing else),
    // within the same bounds.
    void http2WhereTheServerOffersIt_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("readErrorBody");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status");
        QTest::newRow("an answer") << "/answer.txt" << true << 0 << 200;
        QTest::newRow("past its cap")
            << "/large.bin" << true << int(HttpError::kDataLengthExceedsMaximum) << 200;
        QTest::newRow("an error where no error body is read") << "/missing" << false << 0 << 404;
        // Read no faster than it is consumed, as over HTTP/1.1.
        QTest::newRow("a large answer while the main thread is busy")
            << "/huge.bin" << true << int(HttpError::kDataLengthExceedsMaximum) << 200;
    }
    void http2WhereTheServerOffersIt() {
        QFETCH(QString, path);
        QFETCH(bool, readErrorBody);
        QFETCH(int, code);
        QFETCH(int, status);
        TrustTestAuthority trust;
        Http2Server server;
        QVERIFY2(server.start({{"answer.txt", "over HTTP/2"},
                               {"large.bin", QByteArray(4 << 20, 'x')},
                               {"huge.bin",
                                path == "/huge.bin" ? QByteArray(64 << 20, 'x') : QByteArray()}}),
                 "nghttpd did not start");
        HttpRequest request = get(server.url(path));
        request.maxBodyBytes = path == "/huge.bin" ? 32 << 20 : 1 << 20;
        request.readErrorBody = readErrorBody;
        if (path == "/huge.bin") // what the first exchange sets up is not what it holds
            QCOMPARE(run(get(server.url("/answer.txt"))).body, QByteArray("over HTTP/2"));
        HttpResponse response;
        bool done = false;
        const qint64 before = residentBytes();
        HttpClient::shared().start(request, [&](const HttpResponse &r) {
            response = r;
            done = true;
        });
        if (path == "/huge.bin") {
            // Busy from the start: whatever arrives meanwhile waits in bounded buffers.
            QThread::msleep(3000);
            const qint64 grown = residentBytes() - before;
            QVERIFY2(grown < 24 << 20, qPrintable(QString("grew by %1 MB").arg(grown >> 20)));
        }
        QVERIFY(QTest::qWaitFor([&] { return done; }, 20000));
        QVERIFY2(response.error.code == code, qPrintable(response.error.text));
        QCOMPARE(response.statusCode, status);
        if (code == 0)
            QCOMPARE(response.body, status == 200 ? QByteArray("over HTTP/2") : QByteArray());
    }

    // A name with an address that never completes a connection beside one that answers, in
    // either order (an IPv6 route that drops packets, as home and VPN networks may have):
    // both families are tried, and the answer comes well within the connect time-out.
    void bothAddressFamiliesAreTried_data() {
        QTest::addColumn<bool>("ipv6Answers"); // else IPv4 answers and IPv6 is the hole
        QTest::newRow("IPv6 first, black-holed") << false;
        QTest::newRow("IPv4 first, black-holed") << true;
    }
    void bothAddressFamiliesAreTried() {
        QFETCH(bool, ipv6Answers);
        const QHostAddress v4(QHostAddress::LocalHost), v6(QHostAddress::LocalHostIPv6);
        FakeService service;
        BlackHole hole;
        for (int attempt = 0; attempt < 20 && !hole.isListening(); ++attempt) {
            service.stop();
            QVERIFY(service.start(0, ipv6Answers ? FakeService::Loopback::IPv6
                                                 : FakeService::Loopback::IPv4));
            hole.listen(ipv6Answers ? v4 : v6, service.port());
        }
        QVERIFY2(hole.isListening(), "no port free on both loopback addresses");
        service.route("GET", "/answer", FakeResponse::text("both tried"));
        const QString name = QStringLiteral("dualstack.vyrotv.test");
        HttpSession::setHostAddresses(name, service.port(),
                                      ipv6Answers ? QList{v4, v6} : QList{v6, v4});
        QUrl url = service.url("/answer");
        url.setHost(name);
        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = run(get(url), 2000);
        HttpSession::setHostAddresses(name, service.port(), {});
        QVERIFY2(!response.error, qPrintable(response.error.text));
        QCOMPARE(response.body, QByteArray("both tried"));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    // Proxies as the environment names them: an http:// address goes to the proxy as a
    // proxied request (a proxy that tunnels only to port 443 serves it), with the
    // credentials of the proxy's URL; https:// is tunnelled; no_proxy goes direct.
    void proxiesFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("credentials"); // the proxy asks for "user:secret"
        QTest::addColumn<QByteArray>("userInfo");    // in the proxy's URL
        QTest::addColumn<bool>("secure");            // an https:// address
        QTest::addColumn<bool>("bypassed");          // the host named in no_proxy
        QTest::addColumn<int>("status");             // 0: a transport error
        QTest::addColumn<QByteArray>("proxied");     // the proxy's request line, "": none
        const QByteArray get = "GET http://127.0.0.1:%1/picture.png HTTP/1.1";
        QTest::newRow("http:// as a proxied request")
            << QByteArray() << QByteArray() << false << false << 200 << get;
        QTest::newRow("credentials in the proxy's URL")
            << QByteArray("user:secret") << QByteArray("user:secret") << false << false << 200
            << get;
        QTest::newRow("credentials the proxy refuses")
            << QByteArray("user:secret") << QByteArray("user:wrong") << false << false << 407
            << get;
        QTest::newRow("https:// tunnelled, refused for its port")
            << QByteArray() << QByteArray() << true << false << 0
            << QByteArray("CONNECT 127.0.0.1:%1 HTTP/1.1");
        QTest::newRow("a host in no_proxy goes direct")
            << QByteArray() << QByteArray() << false << true << 200 << QByteArray();
    }
    void proxiesFromTheEnvironment() {
        QFETCH(QByteArray, credentials);
        QFETCH(QByteArray, userInfo);
        QFETCH(bool, secure);
        QFETCH(bool, bypassed);
        QFETCH(int, status);
        QFETCH(QByteArray, proxied);
        const TlsCertificates &tls = TlsCertificates::get();
        TrustTestAuthority trust;
        FakeService service;
        if (secure)
            QVERIFY(service.useTls(tls.server.pem, tls.server.keyPath));
        QVERIFY(service.start());
        const QByteArray png =
            QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8B"
                                   "QDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
        service.route("GET", "/picture.png", FakeResponse::bytes(png, "image/png"));
        FakeProxy proxy;
        if (!credentials.isEmpty())
            proxy.requireCredentials(credentials.split(':')[0], credentials.split(':')[1]);
        QVERIFY(proxy.start());
        EnvironmentProxy environment(proxy.url(userInfo), bypassed ? "127.0.0.1" : "");

        HttpRequest request = get(service.url("/picture.png"));
        request.readErrorBody = false; // as the picture road asks
        const HttpResponse response = run(request);
        if (status == 0) {
            QVERIFY(response.error.isError());
        } else {
            QVERIFY2(!response.error, qPrintable(response.error.text));
            QCOMPARE(response.statusCode, status);
            QCOMPARE(response.body, status == 200 ? png : QByteArray());
        }
        QCOMPARE(service.requestCount("/picture.png"), status == 200 ? 1 : 0);
        const QList<QByteArray> lines = proxy.requestLines();
        if (proxied.isEmpty())
            QVERIFY(lines.isEmpty());
        else
            QVERIFY2(!lines.isEmpty() &&
                         lines.last() == proxied.replace("%1", QByteArray::number(service.port())),
                     lines.join('\n').constData());
    }

    // The cookies an answer sets (a load balancer's, a CDN's) go back with the next request
    // to that server, whichever road and thread it takes; they are kept in memory only.
    void cookiesGoBackWithTheNextRequest_data() {
        QTest::addColumn<QString>("next"); // how the next request is sent
        QTest::newRow("the same road") << "shared";
        QTest::newRow("the API road") << "api";
        QTest::newRow("a worker thread's own connection") << "thread";
    }
    void cookiesGoBackWithTheNextRequest() {
        QFETCH(QString, next);
        FakeService service;
        QVERIFY(service.start());
        // A path of the row's own, so no other test sees the cookie.
        const QString path = "/cookie-" + next;
        service.route("GET", path + "/set",
                      FakeResponse::text("set").header(
                          "Set-Cookie", "lb=" + next.toLatin1() + "; Path=" + path.toLatin1()));
        service.route("GET", path + "/next", FakeResponse::text("next"));
        QCOMPARE(run(get(service.url(path + "/set"))).body, QByteArray("set"));
        HttpRequest request = get(service.url(path + "/next"));
        HttpResponse response;
        if (next == "api") {
            request.budget = HttpRequest::Budget::Api;
            response = run(request);
        } else if (next == "thread") {
            QThread *worker =
                QThread::create([&] { response = HttpClient::sendOnCurrentThread(request); });
            worker->start();
            QVERIFY(worker->wait(10000));
            delete worker;
        } else {
            response = run(request);
        }
        QCOMPARE(response.body, QByteArray("next"));
        QCOMPARE(service.lastRequest(path + "/next")->header("Cookie"), "lb=" + next.toLatin1());
    }

    // Each request says which languages and codings the client takes.
    void requestsNameTheLocalesLanguagesAndTheCodingsTaken() {
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/plain", FakeResponse::text("plain"));
        QCOMPARE(run(get(service.url("/plain"))).body, QByteArray("plain"));
        const FakeRequest sent = *service.lastRequest("/plain");
        QCOMPARE(sent.header("Accept-Encoding"), QByteArray("gzip, deflate, br, zstd"));
        const QByteArray language = sent.header("Accept-Language");
        QVERIFY2(!language.isEmpty(), "no Accept-Language");
        const QString first = QLocale::system().uiLanguages().value(0);
        if (!first.isEmpty() && first != QLatin1String("C"))
            QVERIFY2(language.startsWith(first.toLatin1()), language.constData());
    }

    // A compressed answer arrives whole, in every coding the client names, gzip of several
    // members included; one whose stream is cut short or spoiled is a bad server response.
    void compressedAnswersArriveWhole_data() {
        QTest::addColumn<QByteArray>("coding");
        QTest::addColumn<QByteArray>("packed");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        const QByteArray first = FakeResponse::text("hello, ").gzipped().body;
        const QByteArray second = FakeResponse::text("gzip members").gzipped().body;
        QTest::newRow("gzip") << QByteArray("gzip") << first << 0 << QByteArray("hello, ");
        QTest::newRow("gzip of two members")
            << QByteArray("gzip") << first + second << 0 << QByteArray("hello, gzip members");
        QTest::newRow("gzip cut short") << QByteArray("gzip") << first.chopped(6)
                                        << int(HttpError::kBadServerResponse) << QByteArray();
        QTest::newRow("gzip, then bytes that are no member")
            << QByteArray("gzip") << first + "trailing" << int(HttpError::kBadServerResponse)
            << QByteArray();
        QTest::newRow("deflate, a zlib stream")
            << QByteArray("deflate") << qCompress(QByteArray("hello, zlib")).mid(4) << 0
            << QByteArray("hello, zlib");
        QTest::newRow("deflate, a raw stream")
            << QByteArray("deflate") << QByteArray::fromHex("cbcf0600") << 0 << QByteArray("ok");
        QTest::newRow("brotli") << QByteArray("br")
                                << QByteArray::fromHex("0b068068656c6c6f2c2062726f746c6903") << 0
                                << QByteArray("hello, brotli");
        QTest::newRow("zstd of two frames")
            << QByteArray("zstd")
            << QByteArray::fromHex("28b52ffd240739000068656c6c6f2c20cfb93e73"
                                   "28b52ffd240b5900007a737464206672616d657349e476df")
            << 0 << QByteArray("hello, zstd frames");
        // Unpacking keeps at most a 4 MiB window for brotli and 8 MiB for zstd.
        QTest::newRow("brotli asking for a 16 MiB window")
            << QByteArray("br") << QByteArray::fromHex("0f068068656c6c6f2c2062726f746c6903")
            << int(HttpError::kBadServerResponse) << QByteArray();
        QTest::newRow("zstd asking for a 128 MiB window")
            << QByteArray("zstd")
            << QByteArray::fromHex("28b52ffd048859000068656c6c6f2c207a7374647896213c")
            << int(HttpError::kBadServerResponse) << QByteArray();
        QTest::newRow("a coding the client did not name passes as it came")
            << QByteArray("x-custom") << QByteArray("as it came") << 0 << QByteArray("as it came");
    }
    void compressedAnswersArriveWhole() {
        QFETCH(QByteArray, coding);
        QFETCH(QByteArray, packed);
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/packed",
                      FakeResponse::bytes(packed, "text/plain").header("Content-Encoding", coding));
        const HttpResponse response = run(get(service.url("/packed")));
        QCOMPARE(response.error.code, code);
        if (code == 0)
            QCOMPARE(response.body, body);
    }

    // Six pictures trickling from a server hold no other road's request to it: an API
    // request goes out at once and answers in its usual time.
    void aSlowRoadDoesNotHoldAnother() {
        FakeService service;
        QVERIFY(service.start());
        service.routePrefix(
            "GET", "/picture",
            FakeResponse::bytes(QByteArray(64 * 1024, 'p'), "image/png").throttle(64));
        service.route("GET", "/api", FakeResponse::json("{\"ok\":true}"));
        QList<QPointer<HttpTask>> pictures;
        for (int i = 0; i < 6; ++i) {
            HttpRequest picture = get(service.url(QString("/picture%1").arg(i)));
            picture.readErrorBody = false; // as the picture road asks
            picture.maxBodyBytes = 2 << 20;
            pictures << HttpClient::shared().start(picture);
        }
        QTRY_COMPARE(service.requestCount(), 6);
        HttpRequest api = get(service.url("/api"));
        api.budget = HttpRequest::Budget::Api;
        QElapsedTimer clock;
        clock.start();
        const HttpResponse answered = run(api, 2000);
        const qint64 took = clock.elapsed();
        for (const QPointer<HttpTask> &picture : pictures)
            if (picture)
                picture->cancel();
        QTRY_COMPARE(HttpTask::tasksInFlight(), 0);
        QVERIFY2(!answered.error, qPrintable(answered.error.text));
        QCOMPARE(answered.body, QByteArray("{\"ok\":true}"));
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    }

    // The caller's credentials (Authorization, Cookie) follow a redirect on the same server
    // only; the run's own cookies go where they belong whatever the hop.
    void credentialsFollowARedirectOnlyOnItsServer_data() {
        QTest::addColumn<QString>("target"); // where the redirect points
        QTest::addColumn<bool>("kept");
        QTest::newRow("the same server") << "same" << true;
        QTest::newRow("another port") << "port" << false;
        QTest::newRow("another host name") << "name" << false;
    }
    void credentialsFollowARedirectOnlyOnItsServer() {
        QFETCH(QString, target);
        QFETCH(bool, kept);
        FakeService first, other;
        QVERIFY(first.start());
        QVERIFY(other.start());
        FakeService &landing = target == "port" ? other : first;
        QUrl to = landing.url("/landed");
        if (target == "name")
            to.setHost(QStringLiteral("localhost"));
        first.route("GET", "/moved",
                    FakeResponse::withStatus(302).header("Location", to.toEncoded()));
        first.route("GET", "/landed", FakeResponse::text("landed"));
        other.route("GET", "/landed", FakeResponse::text("landed"));
        HttpRequest request = get(first.url("/moved"));
        request.setHeader("Authorization", "Bearer secret-token");
        request.setHeader("Cookie", "session=secret-cookie");
        request.setHeader("X-Plain", "plain");
        const HttpResponse response = run(request);
        QVERIFY2(!response.error, qPrintable(response.error.text));
        QCOMPARE(response.body, QByteArray("landed"));
        const FakeRequest landed = *landing.lastRequest("/landed");
        QCOMPARE(landed.header("X-Plain"), QByteArray("plain"));
        QCOMPARE(landed.header("Authorization"),
                 kept ? QByteArray("Bearer secret-token") : QByteArray());
        QCOMPARE(landed.header("Cookie").contains("secret-cookie"), kept);
    }

    // A line break or NUL in the method or a header would let the caller's text write more of
    // the request than it says: such a request is refused before anything is sent, reported
    // from the event loop.
    void lineBreaksInTheRequestAreRefused_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("CR LF in a value")
            << QByteArray("GET") << QByteArray("X-Name") << QByteArray("a\r\nX-Injected: 1");
        QTest::newRow("LF in a value")
            << QByteArray("GET") << QByteArray("X-Name") << QByteArray("a\nX-Injected: 1");
        QTest::newRow("CR in a name")
            << QByteArray("GET") << QByteArray("X-Na\rme") << QByteArray("a");
        QTest::newRow("NUL in a value")
            << QByteArray("GET") << QByteArray("X-Name") << QByteArray("a\0b", 3);
        QTest::newRow("CR LF in the method")
            << QByteArray("GET /other HTTP/1.1\r\nX-Injected: 1\r\n\r\nGET") << QByteArray("X-Name")
            << QByteArray("a");
        QTest::newRow("an empty name") << QByteArray("GET") << QByteArray() << QByteArray("a");
    }
    void lineBreaksInTheRequestAreRefused() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        FakeService service;
        QVERIFY(service.start());
        service.routePrefix("*", "/", FakeResponse::text("sent"));
        HttpRequest request = get(service.url("/refused"));
        request.method = method;
        request.headers.append({name, value});
        bool called = false;
        HttpResponse response;
        HttpClient::shared().start(request, [&](const HttpResponse &r) {
            called = true;
            response = r;
        });
        QVERIFY(!called); // never from inside start()
        QTRY_VERIFY(called);
        QCOMPARE(response.error.code, HttpError::kBadURL);
        QCOMPARE(service.requestCount(), 0);
    }

    // Left for the end of the program: requests still waiting for their answers when the
    // application object goes. The check is the sanitizer's at exit: nothing of the network
    // manager or of its HTTP thread may be left behind.
    void requestsInFlightAtTheEndOfTheApplication() {
        auto *server = new RawServer;
        server->setParent(QCoreApplication::instance());
        for (int i = 0; i < 4; ++i)
            HttpClient::shared().start(get(server->url(QString("/hang"))));
        QTRY_COMPARE(server->requestLines.size(), 4);
        QCOMPARE(HttpTask::tasksInFlight(), 4);
    }
};

VYRO_TEST_MAIN_CORE(TestHttpClient)
#include "tst_httpclient.moc"
