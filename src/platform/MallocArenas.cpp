#include "platform/MallocArenas.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
constexpr int kArenas = 1;
// The most glibc's own rule lets a block grow to before it is mapped apart (on 64 bits),
// and the free top it keeps before trimming, twice that, as the same rule sets it.
constexpr int kHeapBlockLimit = 32 * 1024 * 1024;
constexpr int kKeptTop = 2 * kHeapBlockLimit;

int gGivenBack = 0;
int gQuietMs = MallocArenas::kQuietMs;

struct Release {
    QPointer<QObject> owner;
    std::function<void()> run;
};
std::vector<Release> &releases() {
    static std::vector<Release> all;
    return all;
}

// The wait, owned by the application object (none without one, nor off the main thread).
QTimer *quietTimer() {
    static QPointer<QTimer> timer;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] {
            // Over a copy: a release may register another.
            for (const Release &r : std::vector<Release>(releases()))
                if (r.owner)
                    r.run();
            std::erase_if(releases(), [](const Release &r) { return !r.owner; });
#if defined(__GLIBC__)
            // Returns every whole free page of the heap, not only its top; a few
            // milliseconds for a heap of some 100 MiB.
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
    mallopt(M_ARENA_MAX, kArenas);
#endif
}

void MallocArenas::giveBackWhenQuiet() {
    if (QTimer *timer = quietTimer())
        timer->start(gQuietMs);
}

void MallocArenas::releaseFirst(QObject *owner, std::function<void()> release) {
    if (owner && release)
        releases().push_back({owner, std::move(release)});
}

void MallocArenas::busy() {
#if defined(__GLIBC__)
    static const bool held = [] {
        mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
        mallopt(M_TRIM_THRESHOLD, kKeptTop);
        return true;
    }();
    Q_UNUSED(held);
#endif
    if (QTimer *timer = quietTimer())
        timer->stop();
}

int MallocArenas::givenBackCount() {
    return gGivenBack;
}

void MallocArenas::setQuietMs(int ms) {
    gQuietMs = ms;
}
