#include "player/CDNDispatchQueue.h"

#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <utility>

namespace {
// More than one dispatch may block at a time (a reload while an earlier one still waits).
constexpr int kMaxThreads = 8;

struct DispatchState {
    QMutex mutex;
    QWaitCondition wake;
    // The requests in flight, with the ticket of the work that sent each (or none).
    QHash<HttpTask *, const CDNDispatchQueue::Ticket *> tasks;
    QThreadPool *pool = nullptr;
    bool hooked = false;
};

DispatchState &state() {
    static DispatchState s;
    return s;
}

// Apart from the state, initialised before any code runs: read without the lock from
// every dispatch thread (and an optimising GCC misreads it inside the lazily made state).
constinit std::atomic<bool> gQuitting{false};
constinit std::atomic<int> gPending{0};

// The ticket of the work running on this dispatch thread, if it has one.
thread_local const CDNDispatchQueue::Ticket *tTicket = nullptr;

bool stoppedHere() {
    return gQuitting.load() || (tTicket && tTicket->stopped.load());
}

bool onMainThread() {
    auto *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

bool CDNDispatchQueue::isQuitting() {
    return gQuitting.load();
}

bool CDNDispatchQueue::isStopped() {
    return stoppedHere();
}

int CDNDispatchQueue::pendingCount() {
    return gPending.load();
}

void CDNDispatchQueue::async(std::function<void()> work, std::shared_ptr<Ticket> ticket) {
    DispatchState &s = state();
    QMutexLocker lock(&s.mutex);
    if (gQuitting)
        return;
    if (!s.hooked) {
        if (auto *app = QCoreApplication::instance()) {
            s.hooked = true;
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, &releaseAll);
            qAddPostRoutine(&shutDown);
        }
    }
    if (!s.pool) {
        s.pool = new QThreadPool;
        s.pool->setMaxThreadCount(kMaxThreads);
    }
    ++gPending;
    s.pool->start([work = std::move(work), ticket = std::move(ticket)] {
        tTicket = ticket.get();
        work();
        tTicket = nullptr;
        --gPending;
    });
}

void CDNDispatchQueue::stop(const std::shared_ptr<Ticket> &ticket) {
    if (!ticket)
        return;
    DispatchState &s = state();
    QMutexLocker lock(&s.mutex);
    ticket->stopped = true;
    for (auto it = s.tasks.cbegin(); it != s.tasks.cend(); ++it)
        if (it.value() == ticket.get())
            it.key()->cancel();
    s.wake.wakeAll();
}

bool CDNDispatchQueue::wait(int ms) {
    DispatchState &s = state();
    QDeadlineTimer deadline(qMax(ms, 0));
    QMutexLocker lock(&s.mutex);
    while (!stoppedHere() && !deadline.hasExpired())
        s.wake.wait(&s.mutex, deadline);
    return !stoppedHere();
}

bool CDNDispatchQueue::runOnMainThread(std::function<void()> work) {
    if (onMainThread()) {
        work();
        return true;
    }
    DispatchState &s = state();
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done, work = std::move(work)] {
            DispatchState &s = state();
            // The quit released the dispatch thread already: nobody waits for this.
            if (gQuitting)
                return;
            work();
            QMutexLocker lock(&s.mutex);
            *done = true;
            s.wake.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker lock(&s.mutex);
    while (!*done && !gQuitting)
        s.wake.wait(&s.mutex);
    return *done;
}

HttpResponse CDNDispatchQueue::send(const HttpRequest &request) {
    HttpTask *current = nullptr;
    return HttpClient::sendOnCurrentThread(request, [&current](HttpTask *task) {
        DispatchState &s = state();
        QMutexLocker lock(&s.mutex);
        if (task) {
            current = task;
            s.tasks.insert(task, tTicket);
            if (stoppedHere())
                task->cancel();
        } else {
            // Out of the set before the task frees itself, so releaseAll never sees it freed.
            s.tasks.remove(current);
        }
    });
}

void CDNDispatchQueue::releaseAll() {
    DispatchState &s = state();
    QMutexLocker lock(&s.mutex);
    gQuitting = true;
    for (auto it = s.tasks.cbegin(); it != s.tasks.cend(); ++it)
        it.key()->cancel();
    s.wake.wakeAll();
}

void CDNDispatchQueue::shutDown() {
    releaseAll();
    DispatchState &s = state();
    QThreadPool *pool = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        pool = std::exchange(s.pool, nullptr);
    }
    // Released threads end quickly; their network managers go while Qt is still up.
    if (pool) {
        pool->waitForDone();
        delete pool;
    }
}
