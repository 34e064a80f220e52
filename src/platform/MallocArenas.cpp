#include "platform/MallocArenas.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace {
constexpr int kArenas = 1;
// The most glibc's own rule lets a block grow to before it is mapped apart (on 64 bits),
// and the free top it keeps before trimming, twice that, as the same rule sets it.
constexpr int kHeapBlockLimit = 32 * 1024 * 1024;
constexpr int kKeptTop = 2 * kHeapBlockLimit;
// While a video plays, blocks of this size or more are mapped apart again (see started).
constexpr int kPlayingBlockLimit = 1024 * 1024;

int gGivenBack = 0;
int gQuietMs = MallocArenas::kQuietMs;
int gStartedMs = MallocArenas::kStartedMs;

struct Release {
    QPointer<QObject> owner;
    std::function<void()> run;
};
std::vector<Release> &releases() {
    static std::vector<Release> all;
    return all;
}

// A one-shot wait in `timer`, made on first use and owned by the application object (none
// without one, nor off the main thread); `done` runs when it ends.
QTimer *mainThreadTimer(QPointer<QTimer> &timer, void (*done)()) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, done);
    }
    return timer;
}

// The quiet wait.
QTimer *quietTimer() {
    static QPointer<QTimer> timer;
    return mainThreadTimer(timer, [] {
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

// The wait after a video starts playing.
QTimer *startedTimer() {
    static QPointer<QTimer> timer;
    return mainThreadTimer(timer, [] {
#if defined(__GLIBC__)
        malloc_trim(0);
        mallopt(M_MMAP_THRESHOLD, kPlayingBlockLimit);
#endif
    });
}

// The heap's limits for a video's start, and for the home page between videos (see busy).
void holdLargeBlocks() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    mallopt(M_TRIM_THRESHOLD, kKeptTop);
#endif
}

// Faults in the pages of the heap's free top, up to kReadyTop, unless it holds that much
// already: in one call for the whole range (some 4 ms on a virtual machine, where faulting
// 16 MiB in page by page as it is written takes some 45 ms). The range is taken and freed
// again as a block, which the heap's top keeps under the limits for videos. A kernel
// without the call leaves the pages to be faulted in as they are written, as before.
void readyTop() {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE) && !defined(__SANITIZE_ADDRESS__)
    // What a video's start takes from the heap's top at once, the media core's 10 MiB probe
    // buffer among it.
    constexpr size_t kReadyTop = 16 * 1024 * 1024;
    if (mallinfo2().keepcost >= kReadyTop)
        return;
    void *block = std::malloc(kReadyTop);
    if (!block)
        return;
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(block) + kReadyTop) & ~(page - 1);
    madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
    std::free(block);
#endif
}
} // namespace

void MallocArenas::limit() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kArenas);
#endif
}

void MallocArenas::giveBackWhenQuiet() {
    QTimer *timer = quietTimer();
    if (!timer)
        return;
    // A video that ended right after its start: its top is faulted in for the next one below,
    // not given back.
    if (QTimer *started = startedTimer())
        started->stop();
    holdLargeBlocks();
    timer->start(gQuietMs);
    // Not in the middle of the teardown that called this: after the events waiting already.
    QMetaObject::invokeMethod(timer, &readyTop, Qt::QueuedConnection);
}

void MallocArenas::releaseFirst(QObject *owner, std::function<void()> release) {
    if (owner && release)
        releases().push_back({owner, std::move(release)});
}

void MallocArenas::started() {
    if (QTimer *timer = startedTimer())
        timer->start(gStartedMs);
}

void MallocArenas::busy() {
    holdLargeBlocks();
    if (QTimer *timer = quietTimer())
        timer->stop();
}

int MallocArenas::givenBackCount() {
    return gGivenBack;
}

void MallocArenas::setQuietMs(int ms) {
    gQuietMs = ms;
}

void MallocArenas::setStartedMs(int ms) {
    gStartedMs = ms;
}
