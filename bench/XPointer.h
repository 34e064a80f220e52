// A person's mouse for the poster-play scenario and its reference player: moves and clicks
// through the X server (XTEST) in wall-clock time, from a thread of its own on a connection
// of its own, so the program's GUI thread meets the input as it meets a person's: queued
// while it is busy. Times are CLOCK_MONOTONIC nanoseconds, comparable across processes.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include "support/XTestInput.h"

#include <atomic>
#include <functional>
#include <thread>

namespace bench {

// Now, on the monotonic clock every process of the machine shares.
qint64 monotonicNs();
// Sleeps this thread until `ns` on that clock.
void sleepUntilNs(qint64 ns);

// A place near `poster` (global coordinates) on none of `avoid` and inside `window`, from
// which a straight way onto `poster` crosses nothing else: where a hand's approach starts.
QPoint offPoster(const QRect &poster, const QList<QRect> &avoid, const QRect &window);

// The child processes of this process and its thread count, as "children N [names]; threads T".
QString childrenAndThreads();

class XPointer {
public:
    // Before any other X call of the process: the pointer's thread and the toolkit's then
    // use X side by side.
    static void initThreads();

    XPointer();  // opens a connection to $DISPLAY
    ~XPointer(); // waits for the script, closes
    XPointer(const XPointer &) = delete;
    XPointer &operator=(const XPointer &) = delete;
    bool isOpen() const { return m_input.isOpen(); }

    // Where the pointer waits, far from any window (the screen's bottom right corner).
    QPoint parking() const;

    // The pointer's steps; each returns once the server has taken it, with the time then.
    qint64 moveTo(QPoint at);
    qint64 press();
    qint64 release();
    // When the last press was taken by the server (0: none yet); any thread may ask.
    qint64 pressedNs() const { return m_pressedNs; }

    struct Approach {
        qint64 arrivalNs = 0; // the first step on the poster
        qint64 clickNs = 0;   // the press (0: none)
        QString atClick;      // childrenAndThreads() right after the press
    };
    // A hand's move from `from` onto `poster`'s centre, a step every 8 ms, resting there
    // until `restMs` after the first step that landed on the poster; with `click`, presses
    // then (at once for 0, where it landed) and lets go after a person's hold.
    Approach approach(QPoint from, const QRect &poster, int restMs, bool click);
    // Back from `poster`'s centre to `to`, a step every 8 ms.
    void leave(const QRect &poster, QPoint to);

    // Runs `script` on the pointer's own thread (once the previous one ended); the Qt event
    // loop of the main thread is woken when it ends.
    void start(std::function<void(XPointer &)> script);
    bool finished() const { return m_finished; }
    void join();

private:
    XTestInput m_input;
    std::thread m_thread;
    std::atomic<bool> m_finished{true};
    std::atomic<qint64> m_pressedNs{0};
};

} // namespace bench
