/*
 * Prints wall and processor time for each milestone, measured from one origin shared by all
 * threads. The environment is read once, when the trace is first used, so a later change of the
 * variable has no effect.
 */
#include "platform/StartupTrace.h"

#include <QByteArray>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace {

qint64 wallClockNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A value below this (2001) is no launch time: the trace counts from the first milestone.
constexpr qint64 kEarliestLaunchNs = 1000000000000000000;

struct Trace {
    bool enabled = false;
    std::atomic<qint64> originNs{0}; // 0: the first milestone

    Trace() {
        const QByteArray value = qgetenv("VYROTV_STARTUP_TRACE");
        if (value.isNull())
            return;
        enabled = true;
        bool ok = false;
        const qint64 launchNs = value.toLongLong(&ok);
        // A value such as "1" parses but is below the limit, so the origin stays 0 and the first
        // milestone sets it.
        if (ok && launchNs > kEarliestLaunchNs)
            originNs.store(launchNs);
    }
};

Trace &trace() {
    static Trace t;
    return t;
}

} // namespace

bool StartupTrace::isEnabled() {
    return trace().enabled;
}

void StartupTrace::mark(const char *milestone) {
    Trace &t = trace();
    if (!t.enabled)
        return;
    const qint64 now = wallClockNs();
    qint64 origin = 0;
    // Succeeds only while the origin is 0, so a single thread sets it and prints 0.0. On failure
    // the exchange loads the stored origin into `origin`, which the subtraction below then uses.
    if (t.originNs.compare_exchange_strong(origin, now))
        origin = now;
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    // Both columns are in milliseconds: a difference of 2500000 ns prints as 2.5.
    std::fprintf(stderr, "startup: %7.1f %7.1f %s\n", double(now - origin) / 1e6,
                 double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6, milestone);
    std::fflush(stderr);
}
