// One running HTTP request of HttpClient. It lives on the thread that sends it (the main
// thread, unless sent with HttpClient::sendOnCurrentThread), reports exactly once
// through `finished` (and the completion given to HttpClient::start), then deletes itself;
// hold it in a QPointer to cancel it.
#pragma once

#include "platform/HttpRequest.h"
#include "platform/HttpResponse.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class HttpNetwork;
class HttpTransfer;
class QTimer;
struct HttpHead;

class HttpTask : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const HttpResponse &)>;

    ~HttpTask() override;

    // Tasks made and not yet freed, in the whole process: a test waits for 0 before its
    // application goes, so no request is cut off at exit.
    static int tasksInFlight();

    // Multiplies every request's idle time-out (from the next change of traffic on) and the
    // deadline of every request begun afterwards. Set only by clients made for tests, so a
    // request that hangs times out in a fraction of the time.
    static void setTimeoutScale(double scale);
    static double timeoutScale();

    const HttpRequest &request() const { return m_request; }
    // A header of the answer whose head has arrived (from responseStarted on); empty before.
    QByteArray responseHeader(const QByteArray &name) const { return m_response.header(name); }
    bool isFinished() const { return m_finished; }
    bool isCancelled() const { return m_cancelRequested.load(); }

    // Stops the request; the cancellation (-999) is reported later from the event loop,
    // never from inside this call. Any thread; a finished task ignores it.
    void cancel();

signals:
    void responseStarted(int statusCode);
    void dataReceived(const QByteArray &chunk);
    void downloadProgress(qint64 received, qint64 total);
    void finished(const HttpResponse &response);

private:
    friend class HttpClient;
    HttpTask(const HttpRequest &request, Completion completion);

    void begin(HttpNetwork *network);
    bool hasSupportedUrl() const;
    // No line break or NUL in the method or a header, which would let the caller's text
    // write more of the request than it says.
    bool hasPlainHeaders() const;
    void sendHop(bool freshConnection = false);
    void cancelOnOwnThread();
    void touch();
    void onHead(const HttpHead &head);
    void onBody(const QByteArray &chunk);
    void onTransferEnded(int errorCode, const QString &text);
    // Sends the request on to the answer's Location; true when it took the answer over
    // (followed, or failed as a redirect not to follow).
    bool followRedirect(const HttpHead &head);
    void onIdleTimeout();
    void onDeadline();
    // Fails the request when its body is over the road's cap; true when it did.
    bool exceedsBodyCap(qint64 bytes);
    void releaseTransfer();
    void finish(const HttpError &error);

    HttpRequest m_request;
    Completion m_completion;
    HttpResponse m_response;
    HttpNetwork *m_network = nullptr;
    HttpTransfer *m_transfer = nullptr;
    int m_hop = 0; // tells the current transfer's signals from a released one's
    int m_redirects = 0;
    bool m_resent = false; // once after a 408 on a kept connection
    QUrl m_url;            // of the current hop
    QByteArray m_method;
    QList<std::pair<QByteArray, QByteArray>> m_headers; // of the current hop
    QByteArray m_body;
    qint64 m_announced = -1;
    QTimer *m_idleTimer = nullptr;
    QTimer *m_deadlineTimer = nullptr;
    qint64 m_bodyBytes = 0; // of the current hop, received so far, collected or not
    std::atomic<bool> m_cancelRequested{false};
    bool m_finished = false;
    bool m_finishQueued = false;
    bool m_started = false;
};
