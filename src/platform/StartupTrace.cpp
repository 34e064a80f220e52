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
        if (ok && launchNs > 0)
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
    if (t.originNs.compare_exchange_strong(origin, now))
        origin = now;
    std::fprintf(stderr, "startup: %7.1f %s\n", double(now - origin) / 1e6, milestone);
    std::fflush(stderr);
}
