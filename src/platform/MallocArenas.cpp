#include "platform/MallocArenas.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
int gGivenBack = 0;
int gQuietMs = MallocArenas::kQuietMs;

// The quiet wait, owned by the application object; none without one, nor off the main
// thread.
QTimer *quietTimer() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] {
#if defined(__GLIBC__)
            // Every whole free page of the heap, not only its top.
            malloc_trim(0);
#endif
            ++gGivenBack;
        });
    }
    return timer;
}
} // namespace

void MallocArenas::limit() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void MallocArenas::giveBackWhenQuiet() {
    if (QTimer *timer = quietTimer())
        timer->start(gQuietMs);
}

void MallocArenas::busy() {
    if (QTimer *timer = quietTimer())
        timer->stop();
}

int MallocArenas::givenBackCount() {
    return gGivenBack;
}

void MallocArenas::setQuietMs(int ms) {
    gQuietMs = ms;
}
