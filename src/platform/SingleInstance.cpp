/*
 * Decides whether this process becomes the session's client or hands its request to the one
 * already running. A launch first tries the local socket; when nobody answers, it takes a file
 * lock and only then listens, so the lock, not the socket file, settles a race between launches. A
 * launch that cannot listen goes on trying the socket until its deadline passes. On the listening
 * side, each connection's lines are compared with the reopen message, and a match is answered and
 * emitted as reopenRequested.
 */
#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
constexpr int kRetryIntervalMs = 25;
}

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    // The server closes while the lock is still held: closing removes the socket file, and after
    // the release that path could already belong to the next holder.
    if (m_server)
        m_server->close();
    releaseLock();
}

QString SingleInstance::socketPath() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(dir).filePath(QString::fromLatin1(kSocketName));
}

QString SingleInstance::lockPath() {
    return socketPath() + QString::fromLatin1(kLockSuffix);
}

bool SingleInstance::notifyRunningInstance(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath(), QIODevice::ReadWrite);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kReopenMessage);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance answers once it has taken the request.
    socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

SingleInstance::Launch SingleInstance::launch() {
    if (notifyRunningInstance())
        return Launch::HandedOver;
    return listenOrHandOver();
}

SingleInstance::Launch SingleInstance::listenOrHandOver(int waitMs) {
    if (listen())
        return Launch::Run;
    // Another launch holds the session: it is about to listen, or it runs already.
    QDeadlineTimer deadline(waitMs);
    // The body runs before the deadline is tested, so even a waitMs of 0 gets one try. Each try is
    // given the time that is left, but at least 1 ms.
    do {
        if (notifyRunningInstance(int(std::max<qint64>(1, deadline.remainingTime()))))
            return Launch::HandedOver;
        QThread::msleep(kRetryIntervalMs);
    } while (!deadline.hasExpired());
    return Launch::Unreachable;
}

bool SingleInstance::takeLock() {
    // A second open of the file would be a separate holder to flock and would clash with this
    // object's own lock, so a lock already held is simply kept.
    if (m_lockFd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(lockPath());
    // O_CLOEXEC keeps the descriptor out of programs this process executes, which would otherwise
    // hold the lock after it ends. O_NOFOLLOW makes the open fail when the path is a symbolic
    // link.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = QStringLiteral("cannot open %1: %2")
                      .arg(lockPath(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Held as long as this process has the file open: a client that ends, however it
    // ends, leaves the session free.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close() may change errno before the message is built.
        const int error = errno;
        ::close(fd);
        m_error = error == EWOULDBLOCK
                      ? QStringLiteral("another launch holds %1").arg(lockPath())
                      : QStringLiteral("cannot lock %1: %2")
                            .arg(lockPath(), QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    m_lockFd = fd;
    return true;
}

void SingleInstance::releaseLock() {
    if (m_lockFd < 0)
        return;
    ::close(m_lockFd);
    m_lockFd = -1;
}

bool SingleInstance::listen() {
    if (isListening())
        return true;
    m_error.clear();
    if (!takeLock())
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // Has to be set before listen(), which applies it when it creates the socket.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    // With the lock held no other client listens: a socket file there is a leftover.
    const QString path = socketPath();
    // Only correct after takeLock(): without the lock this could remove the socket file of a
    // running client.
    QLocalServer::removeServer(path);
    if (m_server->listen(path))
        return true;
    m_error = QStringLiteral("cannot listen on %1: %2").arg(path, m_server->errorString());
    // Given back so that another launch, or a later listen() here, can take the session.
    releaseLock();
    return false;
}

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One readyRead may bring several lines or part of one; an unfinished line stays
            // buffered for the next signal. readLine() keeps the newline, so it takes part in the
            // comparison, and a line over 64 bytes comes out in pieces.
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(64);
                if (line == kReopenMessage) {
                    socket->write("ok\n");
                    emit reopenRequested();
                }
            }
            // A peer that sends no line keeps nothing of ours busy for long.
            if (socket->bytesAvailable() > 64)
                socket->abort();
        });
    }
}
