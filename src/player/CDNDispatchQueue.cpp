#include "player/CDNDispatchQueue.h"

#include "platform/HttpClient.h"
#include "platform/QuitWaits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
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
// How long the program's end waits for the dispatch threads released at the quit.
constexpr int kDispatchQuitWaitMs = 5000;
// More than one dispatch may block at a time (a reload while an earlier one still waits).
constexpr int kMaxThreads = 8;

struct DispatchState {
    QMutex mutex;
    QWaitCondition wake;
    // The requests in flight, with the ticket of the work that sent each (or none).
    QHash<HttpTask *, const CDNDispatchQueue::Ticket *> tasks;
    QThreadPool *pool = nullptr;
    // Made by the first hop; freed once the dispatch threads have ended.
    QObject *hops = nullptr;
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

// A dispatch thread's call to run on the main thread.
class HopEvent : public QEvent {
public:
    explicit HopEvent(std::function<void()> call) : QEvent(type()), call(std::move(call)) {}
    static QEvent::Type type() {
        static const int registered = QEvent::registerEventType();
        return QEvent::Type(registered);
    }
    std::function<void()> call;
};

// Runs the hops on the main thread. They are posted ahead of the events waiting there
// already (what a click left behind: widgets to polish, repaints asked for later, a page
// to delete), since what a hop brings, a stream's URL most often, is what the screen waits
// for; the window's paints wait behind them anyway.
class HopReceiver : public QObject {
public:
    bool event(QEvent *event) override {
        if (event->type() != HopEvent::type())
            return QObject::event(event);
        static_cast<HopEvent *>(event)->call();
        return true;
    }
};

// The ticket of the work running on this dispatch thread, if it has one.
thread_local const CDNDispatchQueue::Ticket *tTicket = nullptr;

bool stoppedHere() {
    return gQuitting.load() || (tTicket && tTicket->stopped.load());
}

// The main thread's receiver of the hops, made by the first; none once quitting.
QObject *hopReceiver() {
    DispatchState &s = state();
    QMutexLocker lock(&s.mutex);
    if (gQuitting)
        return nullptr;
    if (!s.hops) {
        s.hops = new HopReceiver;
        s.hops->moveToThread(QCoreApplication::instance()->thread());
    }
    return s.hops;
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
            // Made from the main thread, as every dispatch is.
            QuitWaits::add("the CDN dispatch threads", kDispatchQuitWaitMs, &shutDown);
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

void CDNDispatchQueue::readyThread() {
    async([] {});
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
    QObject *receiver = hopReceiver();
    if (!receiver)
        return false;
    QCoreApplication::postEvent(
        receiver,
        new HopEvent([done, work = std::move(work)] {
            DispatchState &s = state();
            // The quit released the dispatch thread already: nobody waits for this.
            if (gQuitting)
                return;
            work();
            QMutexLocker lock(&s.mutex);
            *done = true;
            s.wake.wakeAll();
        }),
        Qt::HighEventPriority);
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

bool CDNDispatchQueue::shutDown(int ms) {
    releaseAll();
    DispatchState &s = state();
    QThreadPool *pool = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        pool = std::exchange(s.pool, nullptr);
    }
    // Released threads end quickly; their networks go while Qt is still up. A pool whose
    // threads have not ended by then is left to the process's end.
    if (pool && !pool->waitForDone(ms))
        return false;
    delete pool;
    // No dispatch thread is left to post a hop; those not run are dropped with it.
    QObject *hops = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        hops = std::exchange(s.hops, nullptr);
    }
    delete hops;
    return true;
}
