// One HTTP/1.1 exchange of HttpTask on a socket: it writes the request, reads the answer's
// head within a bound, and hands the body on as it arrives, unpacked when the server sent
// it compressed. It never reads on while `kReadLimit` bytes it handed on wait for their
// consumer, so neither a busy consumer nor a body that never ends piles up in memory. A 401
// or 407 answer's body comes out like any other, to be capped by its road, unless the
// request reads no error body: then an answer that is not 2xx ends at its head. A wire lives on one
// thread (the client's network thread, or the caller's for HttpClient::sendOnCurrentThread) and is
// called and signals only there; it follows no redirect (HttpTask does, hop by hop) and has no
// timer (HttpTask's idle time-out and deadline end it).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>

class QAbstractSocket;
class QTimer;

using HttpHeaderList = QList<std::pair<QByteArray, QByteArray>>;

// The head of an answer as the wire read it.
struct HttpHead {
    int status = 0;
    HttpHeaderList headers;
    // The body's length as the server announced it; -1 when it announced none or the body
    // comes compressed (the count then says nothing of what it unpacks to).
    qint64 announcedBytes = -1;
};
Q_DECLARE_METATYPE(HttpHead)

class HttpWire;

// The connections to each server (scheme, host and port): at most a few at once, a wire
// beyond them waits for one to end; and the idle ones kept for the next exchange, each for
// a while. Lives on the wires' thread.
class HttpConnectionPool : public QObject {
public:
    static constexpr int kMaxPerServer = 6;
    static constexpr int kIdleMilliseconds = 30000;

    // Lets `wire` begin now, or once a connection to its server is free.
    void enqueue(const QString &server, HttpWire *wire);
    // `wire` is done with its place, running or waiting.
    void leave(const QString &server, HttpWire *wire);

    HttpConnectionPool();
    ~HttpConnectionPool() override;
    // A connected idle socket for `server` (now the caller's), or nullptr.
    QAbstractSocket *take(const QString &server);
    // Keeps `socket`, a connection at the end of a whole answer with nothing unread, before
    // its wire leaves.
    void put(const QString &server, QAbstractSocket *socket);

private:
    struct Idle;
    struct Server {
        int active = 0;
        QList<HttpWire *> waiting;
    };
    void drop(QAbstractSocket *socket);
    void sweep();
    QHash<QString, QList<std::shared_ptr<Idle>>> m_idle;
    QHash<QString, Server> m_servers;
    QTimer *m_sweep = nullptr;
};

class HttpWire : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QUrl url;
        HttpHeaderList headers;
        QByteArray body;
        // false: an answer that is not 2xx ends at its head, its connection dropped.
        bool readErrorBody = true;
    };

    // The status line and headers (of interim answers too) beyond which the answer fails as
    // a bad server response: no real head comes near it, and one that never ends stops here.
    static constexpr qint64 kMaxHeadBytes = 64 * 1024;
    // Body bytes handed on and not yet consumed beyond which the wire stops reading.
    static constexpr qint64 kReadLimit = 256 * 1024;

    // `pool`: where connections come from and go back to; nullptr for one connection of the
    // exchange's own, closed at its end.
    HttpWire(Request request, HttpConnectionPool *pool);
    ~HttpWire() override;

    // Connects (or takes a kept connection) and sends the request, once the pool lets it.
    void start();
    // The consumer is done with `bytes` of what bodyReceived gave.
    void consumed(qint64 bytes);
    // Drops the connection; nothing is signalled after it.
    void abort();

    static QString serverKey(const QUrl &url);

    // The answer's parsing without a socket, for the fuzz target: beginFed() takes the
    // exchange to where the request has gone out, feed() hands in the answer's bytes as they
    // would arrive, in any pieces, and feedEnd() is the server's close. The wire signals as
    // over a socket. A wire used so is never started.
    void beginFed();
    void feed(const QByteArray &bytes);
    void feedEnd();

signals:
    // Traffic that is no body: the request's bytes going out, the head's coming in.
    void progressed();
    void headReceived(const HttpHead &head);
    void bodyReceived(const QByteArray &chunk);
    // The end: `errorCode` 0 for the whole answer, else a platform error code (HttpError).
    void ended(int errorCode, const QString &text);

private:
    friend class HttpConnectionPool;
    enum class State { Idle, Connecting, Head, Body, Done };
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class ChunkPart { Size, Data, DataEnd, Trailer };
    struct Inflater;

    void begin();
    void leaveServer();
    void connectFresh();
    void attach(QAbstractSocket *socket);
    void writeRequest();
    void onSocketError();
    void onClosed();
    void process();
    bool readHead();
    bool beginBody();
    bool readBody();
    bool readChunked();
    bool deliver(const QByteArray &raw);
    bool inflatePending();
    void emitBody(const QByteArray &chunk);
    bool paused() const { return m_unread >= kReadLimit; }
    void endFraming();
    qint64 unreadBytes() const;
    bool mayRetry() const;
    void retryAfresh();
    void complete();
    void fail(int code, const QString &text);

    Request m_request;
    HttpConnectionPool *m_pool;
    QString m_server;
    QAbstractSocket *m_socket = nullptr;
    bool m_queued = false; // in the pool's hands, waiting or holding a place
    bool m_reused = false;
    bool m_retried = false;
    qint64 m_written = 0; // bytes of the request the socket has handed to the system
    bool m_fed = false;   // bytes come through feed(), not from a socket
    QByteArray m_feedBuffer;
    bool m_closed = false;
    bool m_aborted = false;
    bool m_processing = false;
    State m_state = State::Idle;
    QByteArray m_in;
    qint64 m_headBytes = 0;
    qint64 m_received = 0; // bytes of this answer read from the socket
    bool m_statusRead = false;
    int m_status = 0;
    bool m_http11 = true;
    HttpHeaderList m_headers;
    Framing m_framing = Framing::None;
    ChunkPart m_chunkPart = ChunkPart::Size;
    qint64 m_remaining = 0; // of the body (Length) or of the chunk (Chunked)
    bool m_framingDone = false;
    bool m_reusable = false;
    std::unique_ptr<Inflater> m_inflater;
    qint64 m_unread = 0;
};
