/*
 * Moves and clicks the pointer in real time and stamps each step on the monotonic clock. start
 * runs a script on a thread of its own; the script can call approach and leave, which cut a
 * straight line into timed steps and send them through moveTo, press and release. Those three send
 * nothing and return 0 while the connection is not open. The finished flag and the last press time
 * are atomic, so other threads can poll them during a script.
 */
#include "XPointer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <unistd.h>

// Last: Xlib's macros (None, Status, Bool...) would clash with Qt's names above.
#include <X11/Xlib.h>

namespace bench {
namespace {
constexpr qint64 kStepNs = 8'000'000;  // a mouse reports some 125 times a second
constexpr double kStepPixels = 16;     // a brisk move: some 2000 pixels a second
constexpr qint64 kHoldNs = 60'000'000; // a person's click, press to release

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void sleepUntilNs(qint64 ns) {
    const timespec until{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
    // The target is an absolute time, so a sleep cut short by a signal is repeated unchanged
    // without drifting. A time already past, 0 included, returns at once.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

QPoint offPoster(const QRect &poster, const QList<QRect> &avoid, const QRect &window) {
    const QRect inside = window.adjusted(2, 2, -2, -2);
    const auto clear = [&](QPoint p) {
        return inside.contains(p) && std::none_of(avoid.begin(), avoid.end(), [&](const QRect &r) {
                   return r.adjusted(-4, -4, 4, 4).contains(p);
               });
    };
    const QPoint c = poster.center();
    for (int d : {24, 40, 64}) {
        const QPoint candidates[] = {{poster.left() - d, c.y()},
                                     {poster.right() + d, c.y()},
                                     {c.x(), poster.top() - d},
                                     {c.x(), poster.bottom() + d}};
        for (const QPoint p : candidates) {
            // The way from there to the poster's edge crosses nothing else either.
            bool wayClear = true;
            // Nine points at most, an eighth of the way apart, starting with the candidate itself.
            // With the poster's left edge at 100, its centre at 200 and a start at 76, the points
            // 76 and 92 are tested and 107 ends the walk.
            for (int k = 0; k <= 8 && wayClear; ++k) {
                const QPoint q = p + (c - p) * k / 8;
                if (poster.adjusted(-1, -1, 1, 1).contains(q))
                    break;
                wayClear = clear(q);
            }
            if (wayClear)
                return p;
        }
    }
    return {poster.left() - 24, c.y()};
}

// The kernel lists children under the thread that started them, so every thread's list is read.
QString childrenAndThreads() {
    QStringList children;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QByteArray &pid :
             readFile(tasks + QLatin1Char('/') + task + QStringLiteral("/children")).split(' '))
            if (!pid.trimmed().isEmpty())
                children << QString::fromLocal8Bit(
                    readFile(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(pid)))
                        .replace('\0', ' ')
                        .trimmed());
    QByteArray threads = "?";
    for (const QByteArray &line : readFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("Threads:"))
            threads = line.mid(8).trimmed();
    // The last two values go in through one call, so a "%3" inside a command line is not taken for
    // a placeholder.
    return QStringLiteral("children %1 [%2]; threads %3")
        .arg(children.size())
        .arg(children.join(QStringLiteral(", ")), QString::fromLatin1(threads));
}

void XPointer::initThreads() {
    XInitThreads();
}

XPointer::XPointer() = default;

XPointer::~XPointer() {
    join();
}

QPoint XPointer::parking() const {
    const QSize screen = m_input.screenSize();
    return screen.isEmpty() ? QPoint() : QPoint(screen.width() - 4, screen.height() - 4);
}

qint64 XPointer::moveTo(QPoint at) {
    if (!isOpen())
        return 0;
    m_input.moveTo(at);
    return monotonicNs();
}

qint64 XPointer::press() {
    if (!isOpen())
        return 0;
    m_input.press();
    m_pressedNs = monotonicNs();
    return m_pressedNs;
}

qint64 XPointer::release() {
    if (!isOpen())
        return 0;
    m_input.release();
    return monotonicNs();
}

XPointer::Approach XPointer::approach(QPoint from, const QRect &poster, int restMs, bool click) {
    Approach done;
    const QPoint to = poster.center();
    const QPointF way = to - from;
    // 400 pixels take 25 steps; 20 pixels would take 2 and are raised to 3.
    const int steps = std::max(3, int(std::ceil(std::hypot(way.x(), way.y()) / kStepPixels)));
    qint64 next = monotonicNs();
    qint64 clickAt = 0;
    for (int k = 1; k <= steps; ++k) {
        sleepUntilNs(next);
        // Counted from the planned time, not from now, so one late step does not delay the rest.
        next += kStepNs;
        if (clickAt && monotonicNs() >= clickAt)
            break; // a short rest ends before the hand reached the centre
        const QPoint at = from + (way * k / steps).toPoint();
        const qint64 movedAt = moveTo(at);
        if (!done.arrivalNs && poster.contains(at)) {
            done.arrivalNs = movedAt;
            // The rest runs from arrival while the hand keeps moving: 50 ms leaves room for about
            // six more steps before the check above ends the loop.
            clickAt = movedAt + qint64(restMs) * 1'000'000;
            if (click && restMs == 0)
                break;
        }
    }
    // Waits out what remains of the rest if the centre was reached first.
    sleepUntilNs(clickAt);
    if (!click)
        return done;
    done.clickNs = press();
    // Read while the button is still down. The hold counts from the press, so the time this takes
    // is part of the 60 ms.
    done.atClick = childrenAndThreads();
    sleepUntilNs(done.clickNs + kHoldNs);
    release();
    return done;
}

void XPointer::leave(const QRect &poster, QPoint to) {
    const QPoint from = poster.center();
    const QPointF way = to - from;
    const int steps = std::max(3, int(std::ceil(std::hypot(way.x(), way.y()) / kStepPixels)));
    qint64 next = monotonicNs();
    for (int k = 1; k <= steps; ++k) {
        sleepUntilNs(next);
        next += kStepNs;
        moveTo(from + (way * k / steps).toPoint());
    }
}

void XPointer::start(std::function<void(XPointer &)> script) {
    // Assigning to a thread that is still joinable would terminate the program, and an old script
    // ending later would set m_finished again.
    join();
    m_finished = false;
    m_thread = std::thread([this, script = std::move(script)] {
        script(*this);
        m_finished = true;
        // The empty call is there for its event, which wakes a main loop that sleeps until one
        // comes. The flag is set before it, so the woken loop sees the script as finished.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] {}, Qt::QueuedConnection);
    });
}

void XPointer::join() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace bench
