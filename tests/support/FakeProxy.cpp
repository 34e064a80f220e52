/*
 * Runs a small proxy on a worker thread with its own event loop. accept gathers a client's request
 * head, handle logs and checks it and connects upstream, and pipe then moves bytes both ways.
 * start and stop hand their socket work to that thread with blocking calls, since sockets must be
 * used and deleted on the thread they live in. The log of request lines is shared with callers
 * under the mutex.
 */
#include "FakeProxy.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

namespace {

constexpr qsizetype kMaxProxyHeadBytes = 64 * 1024;
constexpr quint16 kTunnelPort = 443;

// extra must consist of whole header lines, each with its CRLF, as it goes straight before
// Content-Length.
QByteArray proxyAnswer(const QByteArray &status, const QByteArray &extra = {}) {
    return "HTTP/1.1 " + status + "\r\n" + extra + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

// No name lookup is made: a name other than localhost is turned away even if it would resolve to a
// loopback address.
bool isLoopbackName(const QString &host) {
    const QHostAddress address(host);
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           (!address.isNull() && address.isLoopback());
}

} // namespace

struct FakeProxy::Private {
    QThread *thread = nullptr;
    QObject *context = nullptr;
    QTcpServer *server = nullptr;
    quint16 port = 0;
    QByteArray credentials; // "user:password", empty: none asked for
    mutable QMutex mutex;
    QList<QByteArray> lines;

    void accept(QTcpSocket *client);
    void handle(QTcpSocket *client, const QByteArray &head, const QByteArray &rest);
    static void pipe(QTcpSocket *from, QTcpSocket *to);
};

void FakeProxy::Private::accept(QTcpSocket *client) {
    auto buffer = std::make_shared<QByteArray>();
    auto handled = std::make_shared<bool>(false);
    QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    // The head may come in pieces, so bytes are collected until the blank line. Once handled is
    // set, this slot leaves further bytes in the socket for pipe to read.
    QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, buffer, handled] {
        if (*handled)
            return; // piped on from here
        *buffer += client->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer->size() > kMaxProxyHeadBytes)
                client->abort();
            return;
        }
        *handled = true;
        // end + 2 keeps the CRLF of the last header line; rest is whatever came in behind the
        // head.
        handle(client, buffer->left(end + 2), buffer->mid(end + 4));
    });
}

void FakeProxy::Private::handle(QTcpSocket *client, const QByteArray &head,
                                const QByteArray &rest) {
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    const QByteArray requestLine = lines.value(0);
    {
        // Logged before the checks, so refused requests appear in the list too.
        QMutexLocker locker(&mutex);
        this->lines.append(requestLine);
    }
    const QList<QByteArray> parts = requestLine.split(' ');
    const QByteArray method = parts.value(0);
    const QByteArray target = parts.value(1);
    QList<QByteArray> forwarded;
    QByteArray authorization;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        // These headers concern the client's hop to the proxy and are not passed on; a
        // "Connection: close" of the proxy's own replaces them.
        if (name == "proxy-authorization")
            authorization = line.mid(colon + 1).trimmed();
        else if (name != "proxy-connection" && name != "connection")
            forwarded.append(line);
    }
    auto refuse = [client](const QByteArray &answer) {
        client->write(answer);
        client->disconnectFromHost();
    };
    if (!credentials.isEmpty() && authorization != "Basic " + credentials.toBase64()) {
        refuse(proxyAnswer("407 Proxy Authentication Required",
                           "Proxy-Authenticate: Basic realm=\"proxy\"\r\n"));
        return;
    }

    QString host;
    quint16 port = 0;
    QByteArray upstreamHead;
    if (method == "CONNECT") {
        // The "//" makes QUrl read "localhost:443" as host and port, not as a scheme. A missing
        // port becomes 0 and is refused.
        const QUrl authority(QStringLiteral("//") + QString::fromLatin1(target));
        host = authority.host();
        port = quint16(authority.port(0));
        if (port != kTunnelPort || !isLoopbackName(host)) {
            refuse(proxyAnswer("403 Forbidden"));
            return;
        }
    } else {
        const QUrl url = QUrl::fromEncoded(target);
        host = url.host();
        port = quint16(url.port(80));
        if (url.scheme() != QLatin1String("http") || !isLoopbackName(host)) {
            refuse(proxyAnswer("403 Forbidden"));
            return;
        }
        QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
        if (path.isEmpty())
            path = "/";
        if (url.hasQuery())
            path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        upstreamHead = method + ' ' + path + ' ' + parts.value(2) + "\r\n";
        for (const QByteArray &line : std::as_const(forwarded))
            upstreamHead += line + "\r\n";
        upstreamHead += "Connection: close\r\n\r\n";
    }

    // As a child of the client, the upstream socket is deleted with it.
    auto *upstream = new QTcpSocket(client);
    const bool tunnel = method == "CONNECT";
    QObject::connect(upstream, &QTcpSocket::connected, client, [=] {
        if (tunnel)
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        else
            upstream->write(upstreamHead);
        upstream->write(rest);
        // Relaying is connected only now, after the tunnel answer or the request head was written,
        // so relayed bytes cannot get ahead of them.
        QObject::connect(client, &QTcpSocket::readyRead, upstream, [=] { pipe(client, upstream); });
        QObject::connect(upstream, &QTcpSocket::readyRead, client, [=] { pipe(upstream, client); });
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [=] {
            pipe(upstream, client);
            client->disconnectFromHost();
        });
        // Bytes that arrived while connecting have already had their signal, so they are fetched
        // here by hand.
        pipe(client, upstream);
    });
    QObject::connect(upstream, &QTcpSocket::errorOccurred, client, [=] {
        // A close by the server is the normal end of an answer, and while still connected part of
        // an answer may have gone out, so neither case gets a 502.
        if (upstream->state() != QAbstractSocket::ConnectedState &&
            upstream->error() != QAbstractSocket::RemoteHostClosedError)
            refuse(proxyAnswer("502 Bad Gateway"));
    });
    upstream->connectToHost(host, port);
}

void FakeProxy::Private::pipe(QTcpSocket *from, QTcpSocket *to) {
    const QByteArray bytes = from->readAll();
    if (!bytes.isEmpty() && to->state() == QAbstractSocket::ConnectedState)
        to->write(bytes);
}

FakeProxy::FakeProxy() : d(std::make_shared<Private>()) {}

FakeProxy::~FakeProxy() {
    stop();
}

// handle reads the credentials on the proxy thread without a lock, hence the need to set them
// before start. Two empty arguments store ":" and so still ask for credentials.
void FakeProxy::requireCredentials(const QByteArray &user, const QByteArray &password) {
    d->credentials = user + ':' + password;
}

bool FakeProxy::start() {
    if (d->thread)
        return true;
    d->thread = new QThread;
    d->thread->setObjectName(QStringLiteral("FakeProxy"));
    d->context = new QObject;
    d->context->moveToThread(d->thread);
    QObject::connect(d->thread, &QThread::finished, d->context, &QObject::deleteLater);
    d->thread->start();
    bool listening = false;
    Private *p = d.get();
    // Blocking until the lambda has run is what allows listening to be captured by reference and
    // makes port valid on return.
    QMetaObject::invokeMethod(
        d->context,
        [p, &listening] {
            p->server = new QTcpServer(p->context);
            listening = p->server->listen(QHostAddress::LocalHost);
            p->port = p->server->serverPort();
            QObject::connect(p->server, &QTcpServer::newConnection, p->server, [p] {
                while (QTcpSocket *client = p->server->nextPendingConnection()) {
                    // Clients move from the server to context, where stop finds them as direct
                    // children.
                    client->setParent(p->context);
                    p->accept(client);
                }
            });
        },
        Qt::BlockingQueuedConnection);
    if (!listening)
        stop();
    return listening;
}

// Does nothing when not running, so the destructor may follow an earlier stop. The log is kept,
// and a later start adds to it.
void FakeProxy::stop() {
    if (!d->thread)
        return;
    Private *p = d.get();
    QMetaObject::invokeMethod(
        d->context,
        [p] {
            delete p->server;
            p->server = nullptr;
            // Upstream sockets go with their clients; a search through all levels would list them
            // as well and delete them twice.
            qDeleteAll(p->context->findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly));
        },
        Qt::BlockingQueuedConnection);
    d->thread->quit();
    d->thread->wait();
    delete d->thread;
    d->thread = nullptr;
    d->context = nullptr; // deleted by the thread as it finished
    d->port = 0;
}

quint16 FakeProxy::port() const {
    return d->port;
}

QByteArray FakeProxy::url(const QByteArray &userInfo) const {
    return "http://" + (userInfo.isEmpty() ? QByteArray() : userInfo + '@') +
           "127.0.0.1:" + QByteArray::number(d->port);
}

QList<QByteArray> FakeProxy::requestLines() const {
    QMutexLocker locker(&d->mutex);
    return d->lines;
}
