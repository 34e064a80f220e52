/*
 * Runs one HTTP exchange and settles the races between sending, cancelling and saving. An atomic
 * flag records the cancel, and a mutex orders it against a running save. The flag is read at send
 * time too, so an early cancel means no request goes out.
 */
#include "NetworkModel/Classes/json/BaseOperation.h"

#include <QCoreApplication>

namespace {
constexpr char kCancelledText[] = "cancelled";
}

BaseOperation::~BaseOperation() {
    if (m_task)
        m_task->cancel();
}

void BaseOperation::send(std::function<void(const HttpResponse &)> done) {
    if (m_sent)
        return;
    m_sent = true;
    if (m_cancelled) {
        // Cancelled before it was sent: still one report, from the event loop.
        HttpResponse cancelled;
        cancelled.url = m_request.url;
        cancelled.error = cancelledError();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, cancelled] { done(cancelled); },
            Qt::QueuedConnection);
        return;
    }
    m_task = HttpClient::shared().start(m_request, std::move(done));
}

HttpError BaseOperation::cancelledError() {
    return HttpError::urlError(HttpError::kCancelled, QString::fromLatin1(kCancelledText));
}

void BaseOperation::cancel() {
    {
        std::lock_guard lock(m_saveLock);
        // A repeated cancel ends here, so the task is told once.
        if (m_cancelled.exchange(true))
            return;
    }
    // Null before the request is sent; send() then finds the flag.
    if (m_task)
        m_task->cancel();
}

bool BaseOperation::saveUnlessCancelled(const std::function<void()> &save) {
    std::lock_guard lock(m_saveLock);
    if (m_cancelled)
        return false;
    save();
    return true;
}
