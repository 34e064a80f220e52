// An HTTP request operation: the request, its cache key, and the one exchange it runs on
// the shared HTTP client. Operations are shared (std::shared_ptr) and keep themselves
// alive while they run.
#pragma once

#include "platform/HttpClient.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>

class BaseOperation : public std::enable_shared_from_this<BaseOperation> {
public:
    explicit BaseOperation(const HttpRequest &request) : m_request(request) {}
    virtual ~BaseOperation();

    const HttpRequest &request() const { return m_request; }
    QString key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    virtual void reset() { m_key.clear(); }

    // Stops the exchange; the cancellation (-999) is reported later from the event loop.
    // A save under way (saveUnlessCancelled) is waited for.
    virtual void cancel();
    bool isCancelled() const { return m_cancelled; }
    // Runs `save` unless the operation was cancelled, and answers whether it ran: a cancel
    // that came first stops it, one that comes meanwhile waits until it is done, so an
    // operation cancelled before its save writes nothing. Any thread.
    bool saveUnlessCancelled(const std::function<void()> &save);
    bool isFinished() const { return m_finished; }

protected:
    // What a cancelled exchange reports (-999).
    static HttpError cancelledError();
    // Sends the request (once); `done` runs on the main thread.
    void send(std::function<void(const HttpResponse &)> done);
    void markFinished() { m_finished = true; }

private:
    HttpRequest m_request;
    QString m_key;
    QPointer<HttpTask> m_task;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_saveLock; // a cancel and a save, one at a time
    bool m_sent = false;
    bool m_finished = false;
    std::function<void(const HttpResponse &)> m_pendingDone;
};
