// One exchange of HttpTask (one hop of its redirects) on libcurl, on the lane's thread. It
// reads the answer's head within a bound, hands the body on as it arrives, unpacked when the
// server sent it compressed, and asks libcurl to stop reading while `kReadLimit` bytes it
// handed on wait for their consumer, so neither a busy consumer nor a body that never ends
// piles up in memory. An answer that is not 2xx ends at its head when the request reads no
// error body. It follows no redirect and keeps no timer: HttpTask does both.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <utility>

class HttpContentDecoder;
class HttpLane;

using HttpHeaderList = QList<std::pair<QByteArray, QByteArray>>;

// The head of an answer as the transfer read it.
struct HttpHead {
    int status = 0;
    HttpHeaderList headers;
    // The body's length as the server announced it; -1 when it announced none or the body
    // comes compressed (the count then says nothing of what it unpacks to).
    qint64 announcedBytes = -1;
    // The answer came on a connection an earlier exchange had used.
    bool reusedConnection = false;
};
Q_DECLARE_METATYPE(HttpHead)

class HttpTransfer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QUrl url;
        HttpHeaderList headers;
        QByteArray body;
        // false: an answer that is not 2xx ends at its head, its connection dropped.
        bool readErrorBody = true;
        // On a connection of its own, never one kept from an earlier exchange (a request that
        // must not go twice, which libcurl would send again when a kept connection fails).
        bool freshConnection = false;
    };

    // The status lines and headers (of interim answers and trailers too) beyond which the
    // answer fails as a bad server response: no real head comes near it, and one that never
    // ends stops here.
    static constexpr qint64 kMaxHeadBytes = 64 * 1024;
    // Body bytes handed on and not yet consumed beyond which the transfer stops reading.
    static constexpr qint64 kReadLimit = 256 * 1024;

    explicit HttpTransfer(Request request);
    ~HttpTransfer() override;

    // Sends the request on `lane` (on the lane's thread).
    void start(HttpLane *lane);
    // The consumer is done with `bytes` of what bodyReceived gave.
    void consumed(qint64 bytes);
    // Drops the exchange and its connection; nothing is signalled after it.
    void abort();

signals:
    // Traffic that is no body: the request's bytes going out, the head's coming in.
    void progressed();
    void headReceived(const HttpHead &head);
    void bodyReceived(const QByteArray &chunk);
    // The end: `errorCode` 0 for the whole answer, else a platform error code (HttpError).
    void ended(int errorCode, const QString &text);

private:
    friend class HttpLane;
    enum class State { Idle, Head, Body, Done };

    static size_t onHeaderLine(char *data, size_t size, size_t count, void *self);
    static size_t onBodyBytes(char *data, size_t size, size_t count, void *self);
    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent);

    size_t headerLine(const QByteArray &line);
    size_t bodyBytes(const char *data, size_t size);
    // libcurl is done with the exchange (called by the lane).
    void curlEnded(int curlCode);
    // Unpacks what waits while the consumer has room; false when the body does not unpack.
    bool unpack();
    void completeWhenDrained();
    void fail(int code, const QString &text);
    // Signals what the callbacks gathered: head, body, end, in that order (called by the lane
    // once libcurl's calls have returned, never from inside them).
    void deliver();
    bool hasDelivery() const;
    void leaveLane();

    Request m_request;
    HttpLane *m_lane = nullptr;
    CURL *m_easy = nullptr;
    curl_slist *m_headerList = nullptr;
    curl_slist *m_resolveList = nullptr;
    char *m_errorText = nullptr;
    State m_state = State::Idle;
    bool m_inLane = false;
    bool m_aborted = false;
    qint64 m_headBytes = 0;
    HttpHeaderList m_headers;
    bool m_http10 = false;
    bool m_endAtHead = false;
    bool m_curlEnded = false;
    bool m_paused = false;
    std::unique_ptr<HttpContentDecoder> m_decoder;
    qint64 m_unread = 0; // handed on (or about to be), not yet consumed
    qint64 m_sent = 0;   // request body bytes out

    // Gathered for deliver().
    bool m_progress = false;
    std::optional<HttpHead> m_head;
    QByteArray m_out;
    std::optional<std::pair<int, QString>> m_end;
};
