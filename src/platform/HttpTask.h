// One running HTTP request of HttpClient. It lives on the thread that sends it (the main
// thread, unless sent with HttpClient::sendOnCurrentThread), reports exactly once
// through `finished` (and the completion given to HttpClient::start), then deletes itself;
// hold it in a QPointer to cancel it.
#pragma once

#include "platform/HttpRequest.h"
#include "platform/HttpResponse.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class QNetworkAccessManager;
class QTimer;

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
    QByteArray responseHeader(const QByteArray &name) const {
        return m_reply ? m_reply->rawHeader(name) : QByteArray();
    }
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

    void begin(QNetworkAccessManager *manager);
    bool hasSupportedUrl() const;
    void cancelOnOwnThread();
    void touch();
    void onReadyRead();
    void onReplyFinished();
    void onIdleTimeout();
    void onDeadline();
    // Fails the request when its body is over the road's cap; true when it did.
    bool exceedsBodyCap(qint64 bytes);
    bool endedShort() const;
    void finish(const HttpError &error);

    HttpRequest m_request;
    Completion m_completion;
    HttpResponse m_response;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_idleTimer = nullptr;
    QTimer *m_deadlineTimer = nullptr;
    qint64 m_bodyBytes = 0; // received so far, collected or not
    std::atomic<bool> m_cancelRequested{false};
    bool m_finished = false;
    bool m_finishQueued = false;
    bool m_started = false;
};
