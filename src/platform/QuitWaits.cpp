/*
 * Keeps one process-wide list of waits and drains it from the front, giving each the smaller of
 * its own limit and the time left on a shared deadline. The first add made while an application
 * object exists hooks the drain to that object's end, where waits already run are gone from the
 * list.
 */
#include "platform/QuitWaits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace {
struct Wait {
    const char *what;
    int maxMs;
    std::function<bool(int)> wait;
};

std::vector<Wait> &waits() {
    static std::vector<Wait> all;
    return all;
}
} // namespace

void QuitWaits::add(const char *what, int maxMs, std::function<bool(int ms)> wait, Order order) {
    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
        hooked = true;
        qAddPostRoutine([] { runAll(); });
    }
    Wait entry{what, maxMs, std::move(wait)};
    if (order == Order::First)
        waits().insert(waits().begin(), std::move(entry));
    else
        waits().push_back(std::move(entry));
}

void QuitWaits::runAll(int boundMs) {
    const QDeadlineTimer bound(boundMs);
    // A wait may add another (its work's own end): taken one at a time.
    while (!waits().empty()) {
        // Taken out before it is called, since a wait that adds another may move the vector's
        // elements.
        Wait next = std::move(waits().front());
        waits().erase(waits().begin());
        // With 1000 ms left, a wait with maxMs 3000 gets 1000; past the deadline it is still
        // called, with 0.
        const int ms =
            int(std::min<qint64>(next.maxMs, std::max<qint64>(0, bound.remainingTime())));
        if (!next.wait(ms))
            qWarning("At the quit, %s did not end within %d ms and is left running.", next.what,
                     ms);
    }
}
