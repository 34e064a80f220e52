#include "platform/HttpWire.h"

#include "platform/HttpError.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

#include <cerrno>
#include <sys/socket.h>

namespace {

// What the socket itself may hold unread, and the most the wire takes from it at a time.
constexpr qint64 kSocketBufferBytes = 64 * 1024;
constexpr qint64 kStepBytes = 64 * 1024;
// What one step of unpacking may give: a few bytes of a bomb unpack to far more.
constexpr uInt kInflateStepBytes = 64 * 1024;
// A chunk's size line, extensions included; and the hexadecimal digits of a size, leading
// zeros aside (15 keep it far below what a count can hold).
constexpr qsizetype kMaxChunkSizeLine = 1024;
constexpr qsizetype kMaxChunkSizeDigits = 15;

constexpr char kHeadTooLargeText[] = "The answer's headers are larger than %1 bytes.";
constexpr char kBadStatusText[] = "The answer does not begin with an HTTP status line.";
constexpr char kBadLengthText[] = "The answer's length is not one number.";
constexpr char kBadTransferText[] =
    "The answer's transfer coding is not chunked alone, or comes with HTTP/1.0.";
constexpr char kBadChunkText[] = "The answer's chunked body is malformed.";
constexpr char kBadPackingText[] = "The answer's compressed body does not unpack.";
constexpr char kClosedBeforeHeadText[] = "The connection closed before the answer's headers.";
constexpr char kEndedShortText[] = "The connection closed before the answer ended.";

QByteArray headerOf(const HttpHeaderList &headers, const QByteArray &name) {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool hasHeader(const HttpHeaderList &headers, const QByteArray &name) {
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The comma-separated elements of every field `name`, trimmed, in order ("a, b" and a
// second "c" give a, b and c): one field may be sent as several lines.
QList<QByteArray> listOf(const HttpHeaderList &headers, const QByteArray &name) {
    QList<QByteArray> elements;
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            for (const QByteArray &element : value.split(','))
                elements.append(element.trimmed());
    return elements;
}

bool isDigits(const QByteArray &text) {
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Content-Length: one number, or the same number listed again; -2 when absent, -1 when
// malformed or conflicting.
qint64 contentLengthOf(const HttpHeaderList &headers) {
    if (!hasHeader(headers, "Content-Length"))
        return -2;
    qint64 length = -1;
    for (const QByteArray &element : listOf(headers, "Content-Length")) {
        bool ok = false;
        const qint64 value = element.toLongLong(&ok);
        if (!isDigits(element) || !ok || (length >= 0 && value != length))
            return -1;
        length = value;
    }
    return length;
}

// "1a", "1a;name=value", "1a ; name": hexadecimal digits, then any extensions; -1 when
// malformed or too large.
qint64 chunkSizeOf(const QByteArray &line) {
    const qsizetype semicolon = line.indexOf(';');
    QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
    if (digits.isEmpty())
        return -1;
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits[first] == '0')
        ++first;
    if (digits.size() - first > kMaxChunkSizeDigits)
        return -1;
    qint64 size = 0;
    for (qsizetype i = first; i < digits.size(); ++i) {
        const char c = digits[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        size = size * 16 + digit;
    }
    return size;
}

bool isIdempotent(const QByteArray &method) {
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" ||
           method == "OPTIONS" || method == "TRACE";
}

// A kept connection is of use only while the server has neither closed it nor said
// anything on it: that shows in the kernel before Qt has read it.
bool isOpenAndQuiet(QAbstractSocket *socket) {
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0)
        return false;
    const qintptr descriptor = socket->socketDescriptor();
    if (descriptor < 0)
        return false;
    char byte = 0;
    const ssize_t peeked = ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

int errorCodeFor(QAbstractSocket::SocketError error, bool connected) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyNotFoundError:
        return HttpError::kCannotConnectToHost;
    case QAbstractSocket::HostNotFoundError:
        return HttpError::kCannotFindHost;
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::ProxyConnectionClosedError:
        return HttpError::kNetworkConnectionLost;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return HttpError::kTimedOut;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return HttpError::kSecureConnectionFailed;
    case QAbstractSocket::NetworkError:
        return connected ? HttpError::kNetworkConnectionLost : HttpError::kNotConnectedToInternet;
    default:
        return HttpError::kUnknown;
    }
}

} // namespace

// -- the pool of idle connections --

struct HttpConnectionPool::Idle {
    QAbstractSocket *socket = nullptr;
    QElapsedTimer since;
};

HttpConnectionPool::HttpConnectionPool() {
    m_sweep = new QTimer(this);
    m_sweep->setInterval(kIdleMilliseconds / 2);
    connect(m_sweep, &QTimer::timeout, this, &HttpConnectionPool::sweep);
}

HttpConnectionPool::~HttpConnectionPool() = default; // the sockets are children

void HttpConnectionPool::enqueue(const QString &server, HttpWire *wire) {
    Server &s = m_servers[server];
    wire->m_queued = true;
    if (s.active < kMaxPerServer) {
        ++s.active;
        wire->begin();
    } else {
        s.waiting.append(wire);
    }
}

void HttpConnectionPool::leave(const QString &server, HttpWire *wire) {
    auto found = m_servers.find(server);
    if (found == m_servers.end())
        return;
    if (found->waiting.removeOne(wire))
        return;
    --found->active;
    while (found->active < kMaxPerServer && !found->waiting.isEmpty()) {
        HttpWire *next = found->waiting.takeFirst();
        ++found->active;
        // From the event loop: the wire that left is still in the middle of its own work.
        QMetaObject::invokeMethod(next, &HttpWire::begin, Qt::QueuedConnection);
    }
    if (found->active == 0 && found->waiting.isEmpty())
        m_servers.erase(found);
}

QAbstractSocket *HttpConnectionPool::take(const QString &server) {
    auto found = m_idle.find(server);
    if (found == m_idle.end())
        return nullptr;
    QList<std::shared_ptr<Idle>> &idle = *found;
    while (!idle.isEmpty()) {
        const std::shared_ptr<Idle> entry = idle.takeLast();
        QAbstractSocket *socket = entry->socket;
        socket->disconnect(this);
        if (entry->since.elapsed() < kIdleMilliseconds && isOpenAndQuiet(socket)) {
            socket->setParent(nullptr);
            return socket;
        }
        socket->abort();
        socket->deleteLater();
    }
    m_idle.erase(found);
    return nullptr;
}

void HttpConnectionPool::put(const QString &server, QAbstractSocket *socket) {
    socket->disconnect();
    socket->setParent(this);
    QList<std::shared_ptr<Idle>> &idle = m_idle[server];
    if (idle.size() >= kMaxPerServer) {
        const std::shared_ptr<Idle> oldest = idle.takeFirst();
        oldest->socket->disconnect(this);
        oldest->socket->abort();
        oldest->socket->deleteLater();
    }
    auto entry = std::make_shared<Idle>();
    entry->socket = socket;
    entry->since.start();
    idle.append(entry);
    // An idle connection that closes, or says anything, is of no further use.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { drop(socket); });
    connect(socket, &QAbstractSocket::readyRead, this, [this, socket] { drop(socket); });
    if (!m_sweep->isActive())
        m_sweep->start();
}

void HttpConnectionPool::drop(QAbstractSocket *socket) {
    for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
        it->removeIf([socket](const std::shared_ptr<Idle> &e) { return e->socket == socket; });
        if (it->isEmpty()) {
            m_idle.erase(it);
            break;
        }
    }
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void HttpConnectionPool::sweep() {
    QList<QAbstractSocket *> expired;
    for (const QList<std::shared_ptr<Idle>> &idle : std::as_const(m_idle))
        for (const std::shared_ptr<Idle> &entry : idle)
            if (entry->since.elapsed() >= kIdleMilliseconds)
                expired << entry->socket;
    for (QAbstractSocket *socket : std::as_const(expired))
        drop(socket);
    if (m_idle.isEmpty())
        m_sweep->stop();
}

// -- unpacking a compressed body --

struct HttpWire::Inflater {
    z_stream stream{};
    bool ready = false;
    bool ended = false;
    bool inputEnded = false; // the body's framing has ended: no more input comes
    // The last step filled its output: zlib may still owe output of input it has taken.
    bool owed = false;
    bool deflate = false; // "deflate": a zlib stream, or a raw one from some servers
    QByteArray input;     // taken from the body, not yet unpacked
    qsizetype offset = 0;
    QByteArray buffer; // a step's output, copied out at the size it came to

    explicit Inflater(bool isDeflate) : deflate(isDeflate) {}
    ~Inflater() {
        if (ready)
            inflateEnd(&stream);
    }
    // Input to unpack now: a "deflate" stream's kind is told from its first two bytes.
    bool hasInput() const {
        return owed || (offset < input.size() &&
                        (ready || !deflate || inputEnded || input.size() - offset >= 2));
    }
    // Unpacks up to one step's worth into `out`; false when the bytes are no compressed
    // stream (`out` then holds what unpacked before the fault).
    bool step(QByteArray &out) {
        if (!ready) {
            int bits = 15 + 32; // gzip or zlib, by their header
            if (deflate && input.size() - offset >= 2) {
                const auto cmf = uchar(input[offset]), flg = uchar(input[offset + 1]);
                if ((cmf & 0x0f) != 8 || (cmf * 256 + flg) % 31 != 0)
                    bits = -15; // raw deflate
            }
            if (inflateInit2(&stream, bits) != Z_OK)
                return false;
            ready = true;
        }
        if (buffer.isEmpty())
            buffer.resize(kInflateStepBytes);
        stream.next_in = reinterpret_cast<Bytef *>(input.data() + offset);
        stream.avail_in = uInt(input.size() - offset);
        stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
        stream.avail_out = kInflateStepBytes;
        const int result = inflate(&stream, Z_NO_FLUSH);
        owed = stream.avail_out == 0 && result == Z_OK;
        offset = input.size() - stream.avail_in;
        out = buffer.left(kInflateStepBytes - stream.avail_out);
        if (offset == input.size()) {
            input.clear();
            offset = 0;
        }
        if (result == Z_STREAM_END) {
            ended = true; // what may follow the stream is not the body's
            owed = false;
            input.clear();
            offset = 0;
            return true;
        }
        return result == Z_OK || result == Z_BUF_ERROR;
    }
};

// -- the exchange --

HttpWire::HttpWire(Request request, HttpConnectionPool *pool)
    : m_request(std::move(request)), m_pool(pool), m_server(serverKey(m_request.url)) {}

HttpWire::~HttpWire() {
    abort();
}

QString HttpWire::serverKey(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QLatin1String("://") + url.host(QUrl::FullyEncoded) + QLatin1Char(':') +
           QString::number(port);
}

void HttpWire::start() {
    if (m_aborted || m_state != State::Idle || m_queued)
        return;
    if (m_pool)
        m_pool->enqueue(m_server, this);
    else
        begin();
}

void HttpWire::begin() {
    if (m_aborted || m_state != State::Idle)
        return;
    if (m_pool) {
        if (QAbstractSocket *socket = m_pool->take(m_server)) {
            m_reused = true;
            attach(socket);
            m_state = State::Head;
            writeRequest();
            return;
        }
    }
    connectFresh();
}

void HttpWire::connectFresh() {
    m_reused = false;
    m_written = 0;
    const bool secure =
        m_request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QAbstractSocket *socket = nullptr;
    if (secure)
        socket = new QSslSocket(this);
    else
        socket = new QTcpSocket(this);
    attach(socket);
    socket->setReadBufferSize(kSocketBufferBytes);
    m_state = State::Connecting;
    const QString host = m_request.url.host();
    const quint16 port = quint16(m_request.url.port(secure ? 443 : 80));
    if (secure) {
        auto *ssl = static_cast<QSslSocket *>(socket);
        connect(ssl, &QSslSocket::encrypted, this, [this] {
            m_state = State::Head;
            writeRequest();
        });
        ssl->connectToHostEncrypted(host, port);
    } else {
        connect(socket, &QAbstractSocket::connected, this, [this] {
            m_state = State::Head;
            writeRequest();
        });
        socket->connectToHost(host, port);
    }
}

void HttpWire::attach(QAbstractSocket *socket) {
    m_socket = socket;
    socket->setParent(this);
    connect(socket, &QAbstractSocket::readyRead, this, [this] { process(); });
    connect(socket, &QAbstractSocket::bytesWritten, this, [this](qint64 bytes) {
        m_written += bytes;
        emit progressed();
    });
    connect(socket, &QAbstractSocket::disconnected, this, [this] { onClosed(); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this] { onSocketError(); });
}

void HttpWire::writeRequest() {
    const QUrl &url = m_request.url;
    QUrl target = url;
    QUrl::FormattingOptions format =
        QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded;
    if (target.path().isEmpty())
        target.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    const QByteArray method = m_request.method.isEmpty() ? QByteArray("GET") : m_request.method;

    QByteArray head = method + ' ' + target.toEncoded(format) + " HTTP/1.1\r\n";
    if (!hasHeader(m_request.headers, "Host")) {
        QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':'))
            host = '[' + host + ']';
        const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        if (url.port() > 0 && url.port() != (secure ? 443 : 80))
            host += ':' + QByteArray::number(url.port());
        head += "Host: " + host + "\r\n";
    }
    for (const auto &[name, value] : std::as_const(m_request.headers)) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
            name.compare("Connection", Qt::CaseInsensitive) == 0)
            continue; // the wire's to say
        head += name + ": " + value + "\r\n";
    }
    if (!hasHeader(m_request.headers, "Accept-Encoding"))
        head += "Accept-Encoding: gzip, deflate\r\n";
    if (!hasHeader(m_request.headers, "User-Agent"))
        head += "User-Agent: Mozilla/5.0\r\n";
    const bool sendsBody =
        !m_request.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (sendsBody)
        head += "Content-Length: " + QByteArray::number(m_request.body.size()) + "\r\n";
    head += m_pool ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);
    if (!m_request.body.isEmpty())
        m_socket->write(m_request.body);
}

void HttpWire::onSocketError() {
    if (m_aborted || m_state == State::Done)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // A closing server is judged by what had arrived (onClosed).
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    if (mayRetry()) {
        retryAfresh();
        return;
    }
    fail(errorCodeFor(error, m_state != State::Connecting), m_socket->errorString());
}

void HttpWire::onClosed() {
    if (m_aborted || m_state == State::Done)
        return;
    if (mayRetry()) {
        retryAfresh();
        return;
    }
    m_closed = true;
    process();
}

// A kept connection the server had given up before any of the answer came: the request goes
// once more on a fresh connection, as browsers do, when sending it again does no harm: the
// method is idempotent, or nothing of the request went out. (A 408 the server sent as it gave
// up is retried whatever the method: readHead.)
bool HttpWire::mayRetry() const {
    const QByteArray method = m_request.method.isEmpty() ? QByteArray("GET") : m_request.method;
    return m_reused && !m_retried && m_state == State::Head && m_received == 0 &&
           m_socket->bytesAvailable() == 0 && (isIdempotent(method) || m_written == 0);
}

void HttpWire::retryAfresh() {
    m_retried = true;
    // What came on the given-up connection is forgotten.
    m_in.clear();
    m_headBytes = 0;
    m_received = 0;
    m_statusRead = false;
    m_status = 0;
    m_http11 = true;
    m_headers.clear();
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
    connectFresh();
}

void HttpWire::consumed(qint64 bytes) {
    m_unread = qMax<qint64>(0, m_unread - bytes);
    if (!paused())
        process();
}

void HttpWire::abort() {
    if (m_aborted)
        return;
    m_aborted = true;
    m_inflater.reset();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    leaveServer();
}

void HttpWire::leaveServer() {
    if (!m_queued)
        return;
    m_queued = false;
    m_pool->leave(m_server, this);
}

// Reads on while the consumer keeps up: the head, then the body as its framing says.
void HttpWire::process() {
    if (m_processing || m_aborted || (!m_socket && !m_fed))
        return;
    m_processing = true;
    while (!m_aborted && m_state != State::Done && m_state != State::Connecting && !paused()) {
        if (m_in.size() < kStepBytes && unreadBytes() > 0) {
            const qint64 wanted = kStepBytes - m_in.size();
            QByteArray more;
            if (m_socket) {
                more = m_socket->read(wanted);
            } else {
                more = m_feedBuffer.left(wanted);
                m_feedBuffer.remove(0, more.size());
            }
            m_received += more.size();
            m_in += more;
        }
        const bool moved = m_state == State::Head ? readHead() : readBody();
        if (m_aborted || m_state == State::Done)
            break;
        if (!moved && (unreadBytes() == 0 || m_in.size() >= kStepBytes))
            break;
    }
    m_processing = false;
    if (m_aborted || m_state == State::Done || paused() || !m_closed)
        return;
    if (unreadBytes() > 0)
        return; // more to take once the consumer is ready
    // The server has closed and everything it sent is read.
    if (m_state == State::Head || m_state == State::Connecting)
        fail(HttpError::kNetworkConnectionLost, QString::fromLatin1(kClosedBeforeHeadText));
    else if (m_framing == Framing::UntilClose) {
        m_reusable = false;
        if (!m_framingDone) {
            endFraming();
            process(); // what waited for more input unpacks now, then the answer ends
            return;
        }
        if (!m_inflater || !m_inflater->hasInput())
            complete();
    } else if (!m_framingDone)
        fail(HttpError::kNetworkConnectionLost, QString::fromLatin1(kEndedShortText));
}

qint64 HttpWire::unreadBytes() const {
    return m_socket ? m_socket->bytesAvailable() : m_feedBuffer.size();
}

void HttpWire::beginFed() {
    if (m_state != State::Idle || m_socket)
        return;
    m_fed = true;
    m_state = State::Head;
}

void HttpWire::feed(const QByteArray &bytes) {
    if (!m_fed || m_closed)
        return;
    m_feedBuffer += bytes;
    process();
}

void HttpWire::feedEnd() {
    if (!m_fed || m_closed)
        return;
    m_closed = true;
    process();
}

bool HttpWire::readHead() {
    bool moved = false;
    while (m_state == State::Head) {
        const qsizetype newline = m_in.indexOf('\n');
        if (newline < 0) {
            // A line not ended by now would pass the bound as it ends.
            if (m_headBytes + m_in.size() >= kMaxHeadBytes)
                fail(HttpError::kBadServerResponse,
                     QString::fromLatin1(kHeadTooLargeText).arg(kMaxHeadBytes));
            else if (!m_in.isEmpty() && moved)
                emit progressed();
            return moved;
        }
        QByteArray line = m_in.left(newline);
        m_in.remove(0, newline + 1);
        m_headBytes += newline + 1;
        moved = true;
        if (m_headBytes > kMaxHeadBytes) {
            fail(HttpError::kBadServerResponse,
                 QString::fromLatin1(kHeadTooLargeText).arg(kMaxHeadBytes));
            return true;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        if (!m_statusRead) {
            if (line.trimmed().isEmpty())
                continue; // blank lines a server left after an earlier answer
            // "HTTP/1.1 200 OK", "HTTP/1.1 200": the version, three digits, the reason if any.
            const qsizetype space = line.indexOf(' ');
            const QByteArray code = space < 0 ? QByteArray() : line.mid(space + 1, 3);
            const bool ended = space + 4 >= line.size() || line[space + 4] == ' ';
            const int status = isDigits(code) ? code.toInt() : 0;
            if (!line.startsWith("HTTP/") || code.size() != 3 || !ended || status < 100) {
                fail(HttpError::kBadServerResponse, QString::fromLatin1(kBadStatusText));
                return true;
            }
            m_http11 = !line.startsWith("HTTP/1.0");
            m_status = status;
            m_statusRead = true;
            m_headers.clear();
            continue;
        }
        if (!line.isEmpty()) {
            if (line.startsWith(' ') || line.startsWith('\t')) {
                // A folded line goes on the field before it, after a space; before the first
                // field it belongs to nothing and is passed over.
                if (!m_headers.isEmpty())
                    m_headers.last().second += ' ' + line.trimmed();
                continue;
            }
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            continue;
        }
        // The empty line: the head is whole. An interim answer (100 Continue) is skipped.
        if (m_status < 200) {
            m_statusRead = false;
            continue;
        }
        // A server that timed a kept connection out may say so with a 408 as it closes, which
        // the request crossed on its way: the server read none of it, so it goes once more.
        if (m_status == 408 && m_reused && !m_retried && m_socket) {
            retryAfresh();
            return true;
        }
        emit progressed();
        if (m_aborted)
            return true;
        if (!beginBody())
            return true;
    }
    return moved;
}

bool HttpWire::beginBody() {
    const QByteArray method = m_request.method.isEmpty() ? QByteArray("GET") : m_request.method;
    const QByteArray encoding = headerOf(m_headers, "Content-Encoding").trimmed().toLower();
    const bool transferCoded = hasHeader(m_headers, "Transfer-Encoding");
    const qint64 length = contentLengthOf(m_headers);
    bool closing = false;
    for (const QByteArray &option : listOf(m_headers, "Connection"))
        closing = closing || option.compare("close", Qt::CaseInsensitive) == 0;

    // An error answer on a road that judges it by its status: its body, perhaps one that never
    // ends, is not read, and its connection, the body still on it, is not kept.
    const bool errorEndsAtHead = !m_request.readErrorBody && (m_status < 200 || m_status > 299);
    // RFC 9112, 6.3: no body after HEAD, 204 and 304 whatever the fields say; else chunked
    // when the transfer coding says so (the only one the client takes, and never from
    // HTTP/1.0), then the length, then the connection's end.
    if (method == "HEAD" || m_status == 204 || m_status == 304 || errorEndsAtHead) {
        m_framing = Framing::None;
    } else if (transferCoded) {
        const QList<QByteArray> codings = listOf(m_headers, "Transfer-Encoding");
        if (!m_http11 || codings.size() != 1 ||
            codings.first().compare("chunked", Qt::CaseInsensitive) != 0) {
            fail(HttpError::kBadServerResponse, QString::fromLatin1(kBadTransferText));
            return false;
        }
        m_framing = Framing::Chunked;
        m_chunkPart = ChunkPart::Size;
    } else if (length != -2) {
        if (length < 0) {
            fail(HttpError::kBadServerResponse, QString::fromLatin1(kBadLengthText));
            return false;
        }
        m_remaining = length;
        m_framing = m_remaining > 0 ? Framing::Length : Framing::None;
    } else {
        m_framing = Framing::UntilClose;
    }
    // A length beside a transfer coding may mean the server and something between disagree
    // on where the answer ends: the next answer on the connection could be anything.
    m_reusable = m_http11 && !closing && m_framing != Framing::UntilClose &&
                 !(transferCoded && length != -2) && !errorEndsAtHead;
    const bool packed = m_framing != Framing::None &&
                        (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate");
    if (packed)
        m_inflater = std::make_unique<Inflater>(encoding == "deflate");

    HttpHead head;
    head.status = m_status;
    head.headers = m_headers;
    const bool hasBody = method != "HEAD" && m_status != 204 && m_status != 304 && !errorEndsAtHead;
    if (!packed && hasBody && !transferCoded && length >= 0)
        head.announcedBytes = length;
    m_state = State::Body;
    m_framingDone = m_framing == Framing::None;
    emit headReceived(head);
    if (m_aborted)
        return false;
    if (m_framingDone) {
        complete();
        return false;
    }
    return true;
}

void HttpWire::endFraming() {
    m_framingDone = true;
    if (m_inflater)
        m_inflater->inputEnded = true;
}

bool HttpWire::readBody() {
    // Compressed bytes already taken are unpacked before any more are.
    if (m_inflater && m_inflater->hasInput()) {
        if (!inflatePending())
            return false;
        if (m_inflater && m_inflater->hasInput())
            return true;
        if (m_framingDone) {
            complete();
            return true;
        }
    }
    if (m_framingDone) {
        if (!m_inflater || !m_inflater->hasInput())
            complete();
        return true;
    }
    if (m_framing == Framing::Chunked)
        return readChunked();
    if (m_in.isEmpty())
        return false;
    QByteArray part;
    if (m_framing == Framing::Length) {
        const qint64 take = qMin<qint64>(m_in.size(), m_remaining);
        part = m_in.left(take);
        m_in.remove(0, take);
        m_remaining -= take;
        if (m_remaining == 0)
            endFraming();
    } else {
        part.swap(m_in);
    }
    if (!deliver(part))
        return true;
    if (m_framingDone && (!m_inflater || !m_inflater->hasInput()))
        complete();
    return true;
}

bool HttpWire::readChunked() {
    bool moved = false;
    while (!m_aborted && m_state == State::Body && !m_framingDone && !paused()) {
        if (m_inflater && m_inflater->hasInput())
            return true; // unpacked first, in readBody
        switch (m_chunkPart) {
        case ChunkPart::Size:
        case ChunkPart::DataEnd:
        case ChunkPart::Trailer: {
            const qsizetype newline = m_in.indexOf('\n');
            // Trailer lines count against the head's bound instead.
            const bool overlong = m_chunkPart != ChunkPart::Trailer &&
                                  (newline < 0 ? m_in.size() : newline) > kMaxChunkSizeLine;
            if (overlong) {
                fail(HttpError::kBadServerResponse, QString::fromLatin1(kBadChunkText));
                return true;
            }
            if (newline < 0) {
                if (m_chunkPart == ChunkPart::Trailer &&
                    m_headBytes + m_in.size() >= kMaxHeadBytes) {
                    fail(HttpError::kBadServerResponse,
                         QString::fromLatin1(kHeadTooLargeText).arg(kMaxHeadBytes));
                    return true;
                }
                return moved;
            }
            const QByteArray line = m_in.left(newline).trimmed();
            m_in.remove(0, newline + 1);
            moved = true;
            if (m_chunkPart == ChunkPart::DataEnd) {
                if (!line.isEmpty()) {
                    fail(HttpError::kBadServerResponse, QString::fromLatin1(kBadChunkText));
                    return true;
                }
                m_chunkPart = ChunkPart::Size;
                break;
            }
            if (m_chunkPart == ChunkPart::Trailer) {
                m_headBytes += newline + 1;
                if (m_headBytes > kMaxHeadBytes) {
                    fail(HttpError::kBadServerResponse,
                         QString::fromLatin1(kHeadTooLargeText).arg(kMaxHeadBytes));
                    return true;
                }
                if (line.isEmpty()) {
                    endFraming();
                    if (!m_inflater || !m_inflater->hasInput())
                        complete();
                    return true;
                }
                break;
            }
            m_remaining = chunkSizeOf(line);
            if (m_remaining < 0) {
                fail(HttpError::kBadServerResponse, QString::fromLatin1(kBadChunkText));
                return true;
            }
            m_chunkPart = m_remaining == 0 ? ChunkPart::Trailer : ChunkPart::Data;
            break;
        }
        case ChunkPart::Data: {
            if (m_in.isEmpty())
                return moved;
            const qint64 take = qMin<qint64>(m_in.size(), m_remaining);
            const QByteArray part = m_in.left(take);
            m_in.remove(0, take);
            m_remaining -= take;
            if (m_remaining == 0)
                m_chunkPart = ChunkPart::DataEnd;
            moved = true;
            if (!deliver(part))
                return true;
            break;
        }
        }
    }
    return moved;
}

// Hands body bytes on, unpacked when they come compressed; false when the wire stopped.
bool HttpWire::deliver(const QByteArray &raw) {
    if (raw.isEmpty())
        return true;
    if (!m_inflater) {
        emitBody(raw);
        return !m_aborted && m_state != State::Done;
    }
    if (m_inflater->ended)
        return true;
    m_inflater->input += raw;
    return inflatePending();
}

// Unpacks what was taken, a step at a time while the consumer keeps up; false when the
// wire stopped.
bool HttpWire::inflatePending() {
    while (m_inflater && m_inflater->hasInput() && !paused()) {
        QByteArray out;
        const qsizetype pending = m_inflater->input.size() - m_inflater->offset;
        const bool unpacked = m_inflater->step(out);
        // A step that takes nothing and gives nothing would never end.
        const bool stuck = out.isEmpty() && m_inflater->hasInput() &&
                           m_inflater->input.size() - m_inflater->offset == pending;
        // What unpacked before a fault goes on first, so the body up to the fault is the same
        // however the bytes came.
        if (!out.isEmpty())
            emitBody(out);
        if (m_aborted || m_state == State::Done)
            return false;
        if (!unpacked || stuck) {
            fail(HttpError::kBadServerResponse, QString::fromLatin1(kBadPackingText));
            return false;
        }
    }
    return true;
}

void HttpWire::emitBody(const QByteArray &chunk) {
    m_unread += chunk.size();
    emit bodyReceived(chunk);
}

void HttpWire::complete() {
    if (m_state == State::Done || m_aborted)
        return;
    m_state = State::Done;
    m_inflater.reset();
    QAbstractSocket *socket = m_socket;
    m_socket = nullptr;
    if (socket) {
        socket->disconnect(this);
        if (m_pool && m_reusable && m_in.isEmpty() && socket->bytesAvailable() == 0 &&
            socket->state() == QAbstractSocket::ConnectedState) {
            m_pool->put(m_server, socket);
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    leaveServer();
    emit ended(0, QString());
}

void HttpWire::fail(int code, const QString &text) {
    if (m_state == State::Done || m_aborted)
        return;
    m_state = State::Done;
    m_inflater.reset();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    leaveServer();
    emit ended(code, text);
}
