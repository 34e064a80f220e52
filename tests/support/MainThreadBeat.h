// A timer on the main thread that notes the longest time between two of its ticks: how long
// the thread was kept from its event loop while a test's work went on elsewhere.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class MainThreadBeat {
public:
    static constexpr int kTickMs = 10;

    MainThreadBeat() {
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }

    // The longest gap so far, counting the one running now.
    qint64 longestGapMs() const { return std::max(m_longest, m_clock.elapsed() - m_last); }

private:
    void tick() {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
