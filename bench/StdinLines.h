// The orders a side of the poster-play scenario reads from its parent, one a line on its
// standard input, taken as the event loop runs: a side waiting for its turn goes on
// handling its own events meanwhile, as a client nobody uses does.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSocketNotifier>

#include <unistd.h>

namespace bench {

class StdinLines : public QObject {
public:
    StdinLines() {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                m_ended = true;
                m_notifier.setEnabled(false);
                return;
            }
            m_buffer.append(buffer, n);
            for (qsizetype end; (end = m_buffer.indexOf('\n')) >= 0; m_buffer.remove(0, end + 1))
                m_lines << m_buffer.left(end).trimmed();
        });
    }
    // A line came, or the input ended.
    bool ready() const { return !m_lines.isEmpty() || m_ended; }
    // The next line; empty once the input ended.
    QByteArray take() { return m_lines.isEmpty() ? QByteArray() : m_lines.takeFirst(); }

private:
    QSocketNotifier m_notifier{STDIN_FILENO, QSocketNotifier::Read};
    QByteArray m_buffer;
    QList<QByteArray> m_lines;
    bool m_ended = false;
};

} // namespace bench
