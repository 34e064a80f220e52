/*
 * Runs a small HTTP/1.1 server, plain or TLS, on its own thread and plays scripted answers to the
 * requests it reads. A FakeConnection gathers bytes, parses a request, records it in the shared
 * log, asks Private::answer() for a response and sends that piece by piece from pump(). The test's
 * thread adds routes and reads the log through a mutex, while sockets and connections are handled
 * on the service thread. start() and stop() hand work to that thread and block until it is done,
 * so they must not be called from a route handler.
 */
#include "FakeService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <limits>

#include <cstdio>
#include <sys/socket.h>

namespace {

// Limit of 1 MiB on bytes gathered without a blank line; beyond it the request gets a 431.
constexpr qsizetype kMaxHeadBytes = 1 << 20;
constexpr qint64 kChunkBytes = 64 * 1024;
// pump() stops writing once this much waits in the socket and resumes on bytesWritten. Without the
// limit an endless body would pile up in memory.
constexpr qint64 kMaxQueuedBytes = 256 * 1024;
constexpr int kThrottleTickMs = 20;

// A handler with the method and path it serves. With `prefix` set, `path` matches the start of a
// request's path instead of the whole of it.
struct Route {
    QByteArray method;
    QString path;
    bool prefix = false;
    FakeService::Handler handler;
};

bool methodMatches(const QByteArray &routeMethod, const QByteArray &method) {
    // HEAD is answered like GET, without the body.
    return routeMethod.isEmpty() || routeMethod == "*" || routeMethod == method ||
           (routeMethod == "GET" && method == "HEAD");
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// Decides both whether Content-Length is written and whether the scripted body is dropped: 204,
// 304 and 1xx go out with neither.
bool statusHasBody(int status) {
    return status >= 200 && status != 204 && status != 304;
}

// Reads "bytes=a-b", "bytes=a-" or "bytes=-n". Returns false when the header is to be
// ignored (malformed or several ranges: the whole body is served then).
bool parseRange(const QByteArray &header, qint64 total, qint64 &start, qint64 &end,
                bool &satisfiable) {
    const QByteArray h = header.trimmed();
    if (!h.toLower().startsWith("bytes="))
        return false;
    const QByteArray spec = h.mid(6).trimmed();
    const int dash = spec.indexOf('-');
    // Falling back to the whole body is why this returns false and not an unsatisfiable range,
    // which would become a 416.
    if (dash < 0 || spec.contains(','))
        return false;
    const QByteArray a = spec.left(dash).trimmed();
    const QByteArray b = spec.mid(dash + 1).trimmed();
    bool ok = false;
    satisfiable = true;
    // Suffix form, the last n bytes: "bytes=-500" of 1200 gives 700 to 1199. A suffix longer than
    // the body starts at 0.
    if (a.isEmpty()) {
        const qint64 n = b.toLongLong(&ok);
        if (!ok || n < 0)
            return false;
        if (n == 0 || total == 0) {
            satisfiable = false;
            return true;
        }
        start = qMax<qint64>(0, total - n);
        end = total - 1;
        return true;
    }
    start = a.toLongLong(&ok);
    if (!ok || start < 0)
        return false;
    end = total - 1;
    if (!b.isEmpty()) {
        end = b.toLongLong(&ok);
        if (!ok || end < start)
            return false;
    }
    // Starting past the end is a well-formed range that cannot be met, so it returns true with
    // `satisfiable` cleared, and the caller answers 416.
    if (start >= total) {
        satisfiable = false;
        return true;
    }
    // An end past the body is clamped: "bytes=1000-5000" of 1200 becomes 1000 to 1199.
    end = qMin(end, total - 1);
    return true;
}

// Decodes a chunked body from `in`; false while it is incomplete.
bool decodeChunked(const QByteArray &in, QByteArray &body, qsizetype &consumed, bool &bad) {
    // Decoding starts over from the first chunk on each call, since the caller keeps the input
    // until the body is complete. Clearing here keeps chunks from an earlier, incomplete attempt
    // from being added twice.
    body.clear();
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lineEnd = in.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        QByteArray sizeText = in.mid(pos, lineEnd - pos);
        // A chunk extension may follow the size after a semicolon; it is dropped before the number
        // is read.
        const int semicolon = sizeText.indexOf(';');
        if (semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        // Chunk sizes are hexadecimal: "1a" announces 26 bytes.
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
            bad = true;
            return false;
        }
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailers end with an empty line.
            const qsizetype end = in.indexOf("\r\n\r\n", lineEnd);
            // Without trailers the empty line comes straight after the zero size, so "0\r\n\r\n"
            // ends the body here.
            if (in.mid(pos, 2) == "\r\n") {
                consumed = pos + 2;
                return true;
            }
            if (end < 0)
                return false;
            consumed = end + 4;
            return true;
        }
        // The 2 stands for the line break that closes the chunk's data; the chunk is taken once
        // that has arrived too.
        if (in.size() < pos + size + 2)
            return false;
        body += in.mid(pos, size);
        pos += size + 2;
    }
}

} // namespace

class FakeConnection;

struct FakeService::Private {
    // Guards the routes, the log, the dropped paths, the stdout switch and the outage, which the
    // test's thread and the service thread both use. It is not recursive, so a function holding it
    // must not call another that locks it.
    mutable QMutex mutex;
    QList<Route> routes;
    QList<FakeRequest> log;
    // Decoded paths, without query, whose answer was cut or abandoned. They stay until
    // clearDrops() and decide whether a Range request is refused.
    QSet<QString> dropped;
    bool logToStdout = false;
    FakeService::Outage outage = FakeService::Outage::None;
    QElapsedTimer clock;

    // Owned by and touched only on the service thread.
    QThread *thread = nullptr;
    QObject *context = nullptr;
    QTcpServer *server = nullptr;
    QList<FakeConnection *> connections;
    int nextConnection = 0;
    bool stopping = false;
    quint16 port = 0;
    bool ipv6 = false;
    std::optional<QSslConfiguration> tls; // set before start

    void record(const FakeRequest &request) {
        QMutexLocker lock(&mutex);
        log.append(request);
    }

    void markDropped(const QString &path) {
        QMutexLocker lock(&mutex);
        dropped.insert(path);
    }

    bool wasDropped(const QString &path) const {
        QMutexLocker lock(&mutex);
        return dropped.contains(path);
    }

    // Picks the response for a request on the service thread. The handler is copied under the lock
    // and called after it is released, so a handler may itself add routes or read the log without
    // deadlocking.
    FakeResponse answer(const FakeRequest &request) {
        FakeService::Handler handler;
        bool print = false;
        FakeService::Outage down = FakeService::Outage::None;
        {
            QMutexLocker lock(&mutex);
            print = logToStdout;
            down = outage;
            int best = -1;
            // Exact paths are tried before prefixes, newest route first. That order matters when
            // two routes share a path but differ in method, such as "GET" and "*".
            for (int i = routes.size() - 1; i >= 0 && best < 0; --i) {
                const Route &r = routes[i];
                if (!r.prefix && r.path == request.path && methodMatches(r.method, request.method))
                    best = i;
            }
            if (best < 0) {
                qsizetype bestLength = -1;
                for (int i = routes.size() - 1; i >= 0; --i) {
                    const Route &r = routes[i];
                    // The longest matching prefix wins: for "/api/v1/x", "/api/v1/" beats "/api/"
                    // whichever was added first. Equal lengths keep the newer route, as the
                    // comparison is strict.
                    if (r.prefix && request.path.startsWith(r.path) &&
                        methodMatches(r.method, request.method) && r.path.size() > bestLength) {
                        best = i;
                        bestLength = r.path.size();
                    }
                }
            }
            if (best >= 0)
                handler = routes[best].handler;
        }
        // An outage takes precedence over the routes, so their handlers are not run while it
        // lasts. The request is already in the log by then.
        FakeResponse response = down == FakeService::Outage::Hang    ? FakeResponse::hanging()
                                : down == FakeService::Outage::Reset ? FakeResponse::resetting()
                                : down == FakeService::Outage::ServerError
                                    ? FakeResponse::withStatus(500)
                                : handler ? handler(request)
                                          : FakeResponse::notFound();
        if (print) {
            const QByteArray outcome = response.hang    ? QByteArray("(hang)")
                                       : response.reset ? QByteArray("(reset)")
                                                        : QByteArray::number(response.status);
            std::printf("%s -> %s\n", request.requestLine.constData(), outcome.constData());
            std::fflush(stdout);
        }
        return response;
    }
};

// One client connection: parses requests in order and plays their scripted answers.
class FakeConnection : public QObject {
public:
    FakeConnection(FakeService::Private *d, QTcpSocket *socket, int id)
        : m_d(d), m_socket(socket), m_id(id) {
        // The connection owns its socket from here on, so deleting the connection deletes both.
        m_socket->setParent(this);
        m_timer.setInterval(kThrottleTickMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { pump(); });
        connect(m_socket, &QTcpSocket::readyRead, this, [this] {
            // Bytes are stored in every state but parsed only while a request is awaited. A
            // pipelined request therefore waits in m_in until the current answer is finished.
            m_in += m_socket->readAll();
            if (m_state == State::Head || m_state == State::Body)
                process();
        });
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_state == State::Sending)
                pump();
        });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { onDisconnected(); });
    }

    // Closed as a server closes a kept connection, when it waits for its next request.
    bool closeIfIdle(const QByteArray &farewell) {
        // A partly received request counts as busy, as does an answer still under way; such
        // connections are left alone.
        if (m_state != State::Head || !m_in.isEmpty())
            return false;
        m_state = State::Closing;
        if (!farewell.isEmpty())
            m_socket->write(farewell);
        // Out to the kernel now, so the close goes at once and not from a later turn of this
        // thread's loop: the caller counts on the connection being closed when it returns.
        m_socket->flush();
        m_socket->disconnectFromHost();
        return true;
    }

    void abort() {
        m_timer.stop();
        // Signals are cut before the abort so that onDisconnected() does not run: stop() deletes
        // the connection itself and has already emptied the list.
        m_socket->disconnect(this);
        m_socket->flush(); // what the answer already wrote reaches the client
        m_socket->abort();
    }

private:
    enum class State { Head, Body, Waiting, Sending, Stalled, Closing };

    // Closing with a zero linger time makes the kernel send RST instead of FIN: the client
    // sees "connection reset by peer", not an orderly end.
    void resetConnection() {
        // Marked here because the state becomes Closing next, and onDisconnected() does not count
        // a closing connection as unfinished.
        m_d->markDropped(m_request.path);
        m_state = State::Closing;
        m_timer.stop();
        // Hands the bytes written so far to the kernel before abort() throws away what Qt still
        // holds.
        m_socket->flush();
        const linger hard{1, 0};
        ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        m_socket->abort(); // emits disconnected: onDisconnected frees the connection
    }

    void onDisconnected() {
        const bool unfinished =
            m_state == State::Waiting || m_state == State::Sending || m_state == State::Stalled;
        // A client that leaves before its answer is complete marks the path as dropped.
        // Disconnects caused by stop() do not count, and neither does a connection waiting between
        // requests.
        if (unfinished && !m_d->stopping)
            m_d->markDropped(m_request.path);
        m_state = State::Closing;
        m_timer.stop();
        m_d->connections.removeOne(this);
        // Deferred because this runs inside a signal of the socket, which is a child of this
        // object.
        deleteLater();
    }

    void fail(int status) {
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status) +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Leaving Head and Body stops process() from reading further requests out of the buffer.
        m_state = State::Closing;
        m_socket->disconnectFromHost();
    }

    void process() {
        // One read can hold several requests, so the loop goes on while the state allows it. A
        // short answer may finish inside handleRequest() and return the state to Head; a longer
        // one leaves another state and ends the loop.
        while (m_state == State::Head || m_state == State::Body) {
            if (m_state == State::Head) {
                while (m_in.startsWith("\r\n")) // tolerated between requests
                    m_in.remove(0, 2);
                const qsizetype end = m_in.indexOf("\r\n\r\n");
                if (end < 0) {
                    if (m_in.size() > kMaxHeadBytes)
                        fail(431);
                    return;
                }
                const QByteArray head = m_in.left(end);
                m_in.remove(0, end + 4);
                if (!parseHead(head)) {
                    fail(400);
                    return;
                }
                // A client that sent this header may hold back its body until it sees the interim
                // answer, so it must go out before waiting for the body.
                if (m_request.header("Expect").toLower() == "100-continue")
                    m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                // The head is already removed from m_in, so when more bytes arrive the work
                // resumes at the body without parsing the head again.
                m_state = State::Body;
            }
            if (m_chunked) {
                qsizetype consumed = 0;
                bool bad = false;
                if (!decodeChunked(m_in, m_request.body, consumed, bad)) {
                    if (bad)
                        fail(400);
                    return;
                }
                m_in.remove(0, consumed);
            } else {
                // With no Content-Length the length is 0, so the request is complete at once with
                // an empty body.
                if (m_in.size() < m_contentLength)
                    return;
                m_request.body = m_in.left(m_contentLength);
                m_in.remove(0, m_contentLength);
            }
            handleRequest();
        }
    }

    bool parseHead(const QByteArray &head) {
        // Starts from an empty request so that headers and body of the previous one on this
        // connection do not carry over.
        m_request = FakeRequest();
        m_request.connection = m_id;
        m_request.receivedMs = m_d->clock.elapsed();
        const QList<QByteArray> lines = head.split('\n');
        QByteArray line = lines.value(0);
        if (line.endsWith('\r'))
            line.chop(1);
        m_request.requestLine = line;
        const QList<QByteArray> parts = line.split(' ');
        // Exactly three parts separated by single spaces are accepted; otherwise process() answers
        // 400.
        if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() ||
            !parts[2].startsWith("HTTP/"))
            return false;
        m_request.method = parts[0];
        m_request.target = parts[1];
        m_request.version = parts[2];
        QByteArray target = m_request.target;
        if (target.startsWith("http://") || target.startsWith("https://")) {
            const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
            target = slash < 0 ? QByteArray("/") : target.mid(slash);
        }
        const qsizetype question = target.indexOf('?');
        m_request.rawPath = question < 0 ? target : target.left(question);
        m_request.query = question < 0 ? QByteArray() : target.mid(question + 1);
        // Decoded after the split at the question mark, so an encoded one stays in the path:
        // "/a%3Fb?c=1" gives the path "/a?b" and the query "c=1". Routes are matched against this
        // decoded form.
        m_request.path = QUrl::fromPercentEncoding(m_request.rawPath);

        for (int i = 1; i < lines.size(); ++i) {
            QByteArray l = lines[i];
            if (l.endsWith('\r'))
                l.chop(1);
            const int colon = l.indexOf(':');
            // Rejects a line with no colon as well as one with an empty name.
            if (colon <= 0)
                return false;
            m_request.headers.append({l.left(colon).trimmed(), l.mid(colon + 1).trimmed()});
        }
        m_chunked = m_request.header("Transfer-Encoding").toLower().contains("chunked");
        m_contentLength = 0;
        // Chunked encoding takes precedence: a Content-Length sent beside it is not even parsed.
        if (!m_chunked && m_request.hasHeader("Content-Length")) {
            bool ok = false;
            m_contentLength = m_request.header("Content-Length").toLongLong(&ok);
            if (!ok || m_contentLength < 0)
                return false;
        }
        return true;
    }

    void handleRequest() {
        // The old value is tested, so this is false for the first request on a connection and true
        // from the second on.
        const bool kept = m_served++ > 0; // an earlier request came on this connection
        m_request.multipart =
            FakeRequest::parseMultipart(m_request.header("Content-Type"), m_request.body);
        // Recorded before the answer is chosen, so requests that then hang, are reset or meet an
        // outage still show up in the log.
        m_d->record(m_request);
        m_response = m_d->answer(m_request);
        // From here until the answer is complete, a disconnect marks the path as dropped.
        m_state = State::Waiting;
        // Checked before reset, hang and delay, so on a reused connection this behaviour wins over
        // them. Closing is set first, so the path is not marked as dropped.
        if (m_response.closeKeptConnection && kept) {
            m_state = State::Closing;
            m_socket->write(m_response.keptConnectionFarewell);
            m_socket->disconnectFromHost();
            return;
        }
        if (m_response.reset) {
            resetConnection();
            return;
        }
        if (m_response.hang)
            return; // until the client or the service gives up
        // The timer is tied to this object, so a connection deleted during the delay does not send
        // its answer.
        if (m_response.delayMs > 0)
            QTimer::singleShot(m_response.delayMs, this, [this] { sendHead(); });
        else
            sendHead();
    }

    // HTTP/1.0 closes unless the client asks for keep-alive; later versions stay open unless it
    // asks to close.
    bool clientWantsClose() const {
        const QByteArray connection = m_request.header("Connection").toLower();
        if (m_request.version == "HTTP/1.0")
            return !connection.contains("keep-alive");
        return connection.contains("close");
    }

    void useBuffer(const QByteArray &data) {
        // readBody() reads from the file as long as it is open, so it must be closed for the
        // buffer to be used.
        m_file.close();
        m_data = data;
        m_start = 0;
        m_length = data.size();
    }

    void sendHead() {
        if (m_response.headWithoutEnd) {
            sendEndlessHead();
            return;
        }
        if (m_response.isRaw) {
            sendRaw();
            return;
        }
        // The status may change below to 404, 206, 416 or the refused-range one. Comparing it with
        // m_response.status later tells whether that happened.
        int status = m_response.status;
        QList<QPair<QByteArray, QByteArray>> extra;
        m_file.close();
        qint64 total = 0;
        if (!m_response.filePath.isEmpty()) {
            m_file.setFileName(m_response.filePath);
            if (m_file.open(QIODevice::ReadOnly)) {
                m_data.clear();
                total = m_file.size();
                m_start = 0;
                m_length = total;
            } else {
                status = 404;
                useBuffer("Not Found");
            }
        } else {
            useBuffer(m_response.body);
            // The largest 64-bit value stands in for an endless body, so the same counting in
            // pump() serves both kinds.
            if (m_response.padTo < 0)
                m_length = std::numeric_limits<qint64>::max();
            else if (m_response.padTo > m_length)
                m_length = m_response.padTo;
            total = m_length;
        }

        // A file that could not be opened has become a 404, and the status comparison keeps ranges
        // from being applied to its error text.
        if (m_response.ranges && status == m_response.status) {
            extra.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
            const QByteArray range = m_request.header("Range");
            const bool canRange = m_request.method == "GET" || m_request.method == "HEAD";
            if (!range.isNull() && canRange) {
                qint64 start = 0, end = 0;
                bool satisfiable = true;
                // The refusal comes before the range is parsed, so after a drop even a malformed
                // Range header gets it. A request without Range still receives the full body.
                if (m_response.refuseRangeAfterDrop && m_d->wasDropped(m_request.path)) {
                    status = m_response.refusedRangeStatus;
                    useBuffer("Range refused");
                } else if (parseRange(range, total, start, end, satisfiable)) {
                    if (satisfiable) {
                        status = 206;
                        // For "bytes=100-199" of 1000 the start is 100 and the length 100. A
                        // scripted cut counts from this start, not from the beginning of the file.
                        m_start = start;
                        m_length = end - start + 1;
                        extra.append(
                            {QByteArray("Content-Range"), "bytes " + QByteArray::number(start) +
                                                              "-" + QByteArray::number(end) + "/" +
                                                              QByteArray::number(total)});
                    } else {
                        status = 416;
                        useBuffer({});
                        extra.append(
                            {QByteArray("Content-Range"), "bytes */" + QByteArray::number(total)});
                    }
                }
            }
        }
        if (!statusHasBody(status))
            useBuffer({});

        m_closeAfter = m_response.closeConnection || clientWantsClose();
        // A scripted reason belongs to the scripted status; when the status was replaced, the
        // standard phrase for the new one is used.
        QByteArray reason = status == m_response.status ? m_response.reason : QByteArray();
        if (reason.isEmpty())
            reason = reasonPhrase(status);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n";
        for (const auto &h : std::as_const(m_response.headers))
            head += h.first + ": " + h.second + "\r\n";
        for (const auto &h : std::as_const(extra))
            head += h.first + ": " + h.second + "\r\n";
        // A Content-Length set by the route is sent as it stands, which lets a test announce a
        // length that differs from the body.
        if (statusHasBody(status) && !m_response.noLength &&
            m_response.headerValue("Content-Length").isNull())
            head += "Content-Length: " + QByteArray::number(m_length) + "\r\n";
        if (m_closeAfter && m_response.headerValue("Connection").isNull())
            head += "Connection: close\r\n";
        head += "\r\n";
        m_socket->write(head);

        // Done after the head is written, so HEAD announces the same Content-Length as GET but
        // sends no body.
        if (m_request.method == "HEAD")
            m_length = 0;
        m_sent = 0;
        m_limit = m_length;
        // Body 1000 with a cut at 300 gives a limit of 300, and the gap to m_length is what tells
        // pump() to carry out the cut. A cut at 2000 is clamped to 1000 and leaves no gap.
        if (m_response.cut != FakeResponse::Cut::None)
            m_limit = qBound<qint64>(0, m_response.cutAfter, m_length);
        m_bodyClock.start();
        m_state = State::Sending;
        pump();
    }

    QByteArray readBody(qint64 offset, qint64 n) {
        if (m_response.headWithoutEnd)
            return headFiller(offset, n);
        if (!m_file.isOpen()) {
            // Past the end of the buffer the padding fills the rest: with a 10-byte body, offset 4
            // and n 96, 6 bytes come from the body and 90 are fill.
            QByteArray part = m_data.mid(offset, n);
            if (part.size() < n && offset + n > m_data.size()) // the padding after the body
                part.append(QByteArray(n - part.size(), m_response.padByte));
            return part;
        }
        if (!m_file.seek(offset))
            return {};
        return m_file.read(n);
    }

    // Sends as much as the limit, the throttle and the socket's queue allow, then returns. It is
    // called once when the answer starts and again from bytesWritten and the throttle timer until
    // the limit is reached.
    void pump() {
        if (m_state != State::Sending)
            return;
        qint64 allowed = m_limit;
        // The allowance is a running total, so late ticks catch up: at 50,000 bytes per second,
        // 1,000 bytes are allowed after 20 ms and 5,000 after 100 ms.
        if (m_response.bytesPerSecond > 0)
            allowed = qMin(m_limit, m_response.bytesPerSecond * m_bodyClock.elapsed() / 1000);
        while (m_sent < allowed && m_socket->bytesToWrite() < kMaxQueuedBytes) {
            const qint64 n = qMin(kChunkBytes, allowed - m_sent);
            const QByteArray chunk = readBody(m_start + m_sent, n);
            if (chunk.isEmpty()) { // the file shrank under us
                // Lowering the limit below m_length makes the code further down treat this like a
                // cut, so the connection closes and the client learns that the body is short.
                m_limit = m_sent;
                break;
            }
            m_socket->write(chunk);
            m_sent += chunk.size();
        }
        if (m_sent < m_limit) {
            // A throttled answer may have nothing queued, and then no bytesWritten would arrive to
            // continue it; the timer does. Unthrottled answers rely on bytesWritten alone.
            if (m_response.bytesPerSecond > 0 && !m_timer.isActive())
                m_timer.start();
            return;
        }
        m_timer.stop();
        // Reached with everything up to the limit written, but less than was announced: this is
        // where the scripted cut happens.
        if (m_limit < m_length) {
            if (m_response.cut == FakeResponse::Cut::Stall) {
                // The connection stays open and silent. If the client then gives up,
                // onDisconnected() marks the path as dropped.
                m_state = State::Stalled;
                return;
            }
            if (m_response.cut == FakeResponse::Cut::Reset) {
                resetConnection();
                return;
            }
            m_d->markDropped(m_request.path);
            m_state = State::Closing;
            m_socket->disconnectFromHost();
            return;
        }
        m_file.close();
        m_data.clear();
        // A Close cut at or beyond the body's end lands here: the body went out whole and the
        // connection still closes. Stall and Reset have no effect in that case.
        if (m_closeAfter || m_response.cut == FakeResponse::Cut::Close) {
            m_state = State::Closing;
            m_socket->disconnectFromHost();
            return;
        }
        m_state = State::Head;
        // These bytes were already read from the socket, so no further readyRead announces them.
        // Going through the event loop avoids calling process() from within itself; if its loop
        // has used them up by then, the extra call finds nothing to do.
        if (!m_in.isEmpty())
            QTimer::singleShot(0, this, [this] { process(); });
    }

    // ---- Hostile answers of the HTTP road: a head that never ends ----
    // The status line and the route's headers, then header lines without end, sent like a
    // body (throttled as the route says).
    void sendEndlessHead() {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_response.status) + " " +
                          reasonPhrase(m_response.status) + "\r\n";
        for (const auto &h : std::as_const(m_response.headers))
            head += h.first + ": " + h.second + "\r\n";
        m_socket->write(head);
        // Empties the buffer and closes a file left from an earlier answer. The bytes to send come
        // from headFiller() instead, which readBody() checks for first.
        useBuffer({});
        m_length = std::numeric_limits<qint64>::max();
        m_sent = 0;
        m_limit = m_length;
        m_closeAfter = true;
        m_bodyClock.start();
        m_state = State::Sending;
        pump();
    }

    // The scripted bytes as the whole answer, sent like a body (throttled or cut as the route
    // says).
    void sendRaw() {
        useBuffer(m_response.body);
        // Only the route decides about closing: the client's own "Connection: close" is not
        // consulted, and a HEAD request gets the same bytes as a GET.
        m_closeAfter = m_response.closeConnection;
        m_sent = 0;
        m_limit = m_length;
        if (m_response.cut != FakeResponse::Cut::None)
            m_limit = qBound<qint64>(0, m_response.cutAfter, m_length);
        m_bodyClock.start();
        m_state = State::Sending;
        pump();
    }

    static QByteArray headFiller(qint64 offset, qint64 n) {
        static const QByteArray line = "X-Filler: " + QByteArray(52, 'a') + "\r\n"; // 64 bytes
        QByteArray out;
        out.reserve(n);
        while (out.size() < n) {
            // Pieces may begin in the middle of a line, above all when throttled: offset 70
            // continues at position 6 of the 64-byte line, so the client sees an unbroken stream.
            const qint64 at = (offset + out.size()) % line.size();
            out.append(line.mid(at, n - out.size()));
        }
        return out;
    }
    // ---- end of the HTTP road's hostile answers ----

    FakeService::Private *m_d;
    QTcpSocket *m_socket;
    int m_id;
    State m_state = State::Head;
    QByteArray m_in;
    bool m_chunked = false;
    qint64 m_contentLength = 0;
    FakeRequest m_request;
    FakeResponse m_response;
    QFile m_file;
    QByteArray m_data;
    // Where the answer begins in the file or buffer; non-zero only when a range was granted.
    // m_sent is counted from here.
    qint64 m_start = 0;
    qint64 m_length = 0; // body bytes the answer announces
    qint64 m_limit = 0;  // body bytes it will actually send
    qint64 m_sent = 0;
    bool m_closeAfter = false;
    int m_served = 0; // requests read on this connection
    // Started as the head goes out, so a scripted delay does not add to the throttle's allowance.
    QElapsedTimer m_bodyClock;
    QTimer m_timer;
};

FakeService::FakeService() : d(std::make_shared<Private>()) {}

FakeService::~FakeService() {
    // Connections hold a plain pointer to Private, so they must be gone before it is released.
    stop();
}

bool FakeService::start(quint16 port, Loopback loopback) {
    // A running service is left as it is, and the port and address given here are ignored.
    if (d->thread)
        return true;
    d->stopping = false;
    d->clock.start();
    d->thread = new QThread;
    d->thread->setObjectName(QStringLiteral("FakeService"));
    d->context = new QObject;
    // Work invoked on this object runs on the service thread, so the server and sockets created
    // there belong to that thread.
    d->context->moveToThread(d->thread);
    QObject::connect(d->thread, &QThread::finished, d->context, &QObject::deleteLater);
    d->thread->start();

    bool listening = false;
    Private *p = d.get();
    p->ipv6 = loopback == Loopback::IPv6;
    // Blocking makes the reference to the local `listening` valid and ensures the port is known
    // when start() returns.
    QMetaObject::invokeMethod(
        d->context,
        [p, port, &listening] {
            if (p->tls) {
                auto *secure = new QSslServer(p->context);
                secure->setSslConfiguration(*p->tls);
                p->server = secure;
            } else {
                p->server = new QTcpServer(p->context);
            }
            listening = p->server->listen(
                p->ipv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost, port);
            // With port 0 the system picks a free one, so the real number is read back.
            p->port = p->server->serverPort();
            // A TLS connection is pending once its handshake is done.
            QObject::connect(p->server, &QTcpServer::pendingConnectionAvailable, p->server, [p] {
                // One signal can stand for several waiting connections, so they are taken until
                // none is left.
                while (QTcpSocket *socket = p->server->nextPendingConnection()) {
                    // As HTTP servers do: an answer's last piece goes out without waiting
                    // for the client's acknowledgement of the one before (up to 40 ms).
                    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                    auto *c = new FakeConnection(p, socket, ++p->nextConnection);
                    c->setParent(p->context);
                    p->connections.append(c);
                }
            });
        },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        // Listening failed, for example on a port already in use; the thread is already running
        // and has to be taken down again.
        stop();
        return false;
    }
    return true;
}

void FakeService::stop() {
    if (!d->thread)
        return;
    Private *p = d.get();
    QMetaObject::invokeMethod(
        d->context,
        [p] {
            // Set before the sockets are touched, so that a disconnect during shutdown does not
            // mark a path as dropped.
            p->stopping = true;
            if (p->server)
                p->server->close();
            const QList<FakeConnection *> connections = p->connections;
            // The list is copied and emptied first, so nothing is removed from it while the loop
            // deletes its connections.
            p->connections.clear();
            for (FakeConnection *c : connections) {
                c->abort();
                delete c;
            }
            delete p->server;
            p->server = nullptr;
        },
        Qt::BlockingQueuedConnection);
    // The thread must have ended before its object is deleted. Routes, log and dropped paths stay,
    // so a test can still read them, and a later start() serves the same routes.
    d->thread->quit();
    d->thread->wait();
    delete d->thread;
    d->thread = nullptr;
    d->context = nullptr; // deleted by the thread as it finished
    d->port = 0;
}

bool FakeService::useTls(const QString &certificatePem, const QString &keyPath) {
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return false;
    // Only an RSA key is read; a key of another kind comes out null and makes this return false.
    // The certificate is passed as PEM text, the key as a file path.
    const QSslKey key(keyFile.readAll(), QSsl::Rsa);
    const QSslCertificate certificate(certificatePem.toLatin1());
    if (key.isNull() || certificate.isNull())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
    // start() reads this when it creates the server, so a call while the service runs changes
    // baseUrl() to https but not the listening socket.
    d->tls = configuration;
    return true;
}

void FakeService::closeIdleConnections(const QByteArray &farewell) {
    if (!d->thread)
        return;
    Private *p = d.get();
    // Blocks until the idle connections are closed, so a request the test sends next cannot slip
    // in before the close.
    QMetaObject::invokeMethod(
        d->context,
        [p, farewell] {
            const QList<FakeConnection *> connections = p->connections; // closing removes
            for (FakeConnection *c : connections)
                c->closeIfIdle(farewell);
        },
        Qt::BlockingQueuedConnection);
}

bool FakeService::isRunning() const {
    return d->thread != nullptr;
}

quint16 FakeService::port() const {
    return d->port;
}

QUrl FakeService::baseUrl() const {
    return QUrl(QStringLiteral("%1://%2:%3")
                    .arg(d->tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(d->ipv6 ? QStringLiteral("[::1]") : QStringLiteral("127.0.0.1"))
                    .arg(d->port));
}

QUrl FakeService::url(const QString &pathAndQuery) const {
    // Plain concatenation, so the argument needs its leading slash; without one the text would run
    // on from the port number.
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void FakeService::route(const QByteArray &method, const QString &path,
                        const FakeResponse &response) {
    // The response is captured by value, so later changes to the caller's object do not reach the
    // route.
    route(method, path, [response](const FakeRequest &) { return response; });
}

void FakeService::routePrefix(const QByteArray &method, const QString &prefix,
                              const FakeResponse &response) {
    routePrefix(method, prefix, [response](const FakeRequest &) { return response; });
}

static void addRoute(FakeService::Private &d, Route route) {
    QMutexLocker lock(&d.mutex);
    // Registering the same method, path and kind again replaces the old route. Methods are
    // compared as text, so "GET" and "*" on one path are kept side by side, and the one appended
    // last is tried first.
    d.routes.removeIf([&](const Route &r) {
        return r.prefix == route.prefix && r.path == route.path && r.method == route.method;
    });
    d.routes.append(std::move(route));
}

void FakeService::route(const QByteArray &method, const QString &path, Handler handler) {
    addRoute(*d, Route{method, path, false, std::move(handler)});
}

void FakeService::routePrefix(const QByteArray &method, const QString &prefix, Handler handler) {
    addRoute(*d, Route{method, prefix, true, std::move(handler)});
}

void FakeService::clearRoutes() {
    QMutexLocker lock(&d->mutex);
    d->routes.clear();
}

void FakeService::clearDrops() {
    QMutexLocker lock(&d->mutex);
    // Range requests to these paths are served again, even on routes that refuse them after a
    // drop.
    d->dropped.clear();
}

bool FakeService::wasDropped(const QString &path) const {
    return d->wasDropped(path);
}

QList<FakeRequest> FakeService::requests() const {
    QMutexLocker lock(&d->mutex);
    return d->log;
}

QList<FakeRequest> FakeService::requests(const QString &path) const {
    QMutexLocker lock(&d->mutex);
    QList<FakeRequest> matching;
    for (const FakeRequest &r : std::as_const(d->log))
        if (r.path == path)
            matching.append(r);
    return matching;
}

int FakeService::requestCount(const QString &path) const {
    QMutexLocker lock(&d->mutex);
    // An empty path stands for the whole log here and in lastRequest().
    if (path.isEmpty())
        return d->log.size();
    int n = 0;
    for (const FakeRequest &r : std::as_const(d->log))
        n += r.path == path;
    return n;
}

std::optional<FakeRequest> FakeService::lastRequest(const QString &path) const {
    QMutexLocker lock(&d->mutex);
    for (auto it = d->log.crbegin(); it != d->log.crend(); ++it)
        if (path.isEmpty() || it->path == path)
            return *it;
    return std::nullopt;
}

void FakeService::clearLog() {
    QMutexLocker lock(&d->mutex);
    d->log.clear();
}

// Counts requests since the last clearLog(), including those that came before this call. The log
// is checked before the deadline, so a timeout of 0 still succeeds if enough are already there.
bool FakeService::waitForRequests(const QString &path, int count, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (requestCount(path) >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance())
            QTest::qWait(5);
        else
            QThread::msleep(5);
    }
}

std::optional<FakeRequest> FakeService::waitForRequest(const QString &path, int timeoutMs) const {
    if (!waitForRequests(path, 1, timeoutMs))
        return std::nullopt;
    // Gives the newest matching request, which need not be the one that ended the wait.
    return lastRequest(path);
}

void FakeService::setLogToStdout(bool on) {
    QMutexLocker lock(&d->mutex);
    d->logToStdout = on;
}

void FakeService::setOutage(Outage outage) {
    QMutexLocker lock(&d->mutex);
    // Affects requests answered from now on; an answer already under way carries on as scripted.
    d->outage = outage;
}

FakeService::Outage FakeService::outage() const {
    QMutexLocker lock(&d->mutex);
    return d->outage;
}
