// Steps run inside modal runs as each starts: a test that opens a modal child window
// (the login, help or update window) drives it from inside its run, and learns when the
// runs started and ended.
#pragma once

#include "uikit/ModalRunner.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs one step inside each modal run as it starts, and notes when runs start and end
// (milliseconds since it was made). A run that is still under way 20 s after its step
// is aborted, so a failed step cannot hang the test.
class ModalSteps : public QObject {
public:
    QList<qint64> started;
    QList<qint64> ended;

    explicit ModalSteps(QList<std::function<void()>> steps) : m_steps(std::move(steps)) {
        m_clock.start();
        connect(&ModalRunner::shared(), &ModalRunner::runStarted, this, [this] {
            started << m_clock.elapsed();
            const int run = int(started.size());
            if (m_steps.isEmpty())
                return;
            QTimer::singleShot(0, this, m_steps.takeFirst());
            QTimer::singleShot(20000, this, [this, run] {
                if (int(started.size()) == run && ModalRunner::shared().runCount() > 0) {
                    qWarning("modal run %d was not ended by its step", run);
                    ModalRunner::shared().abortModal();
                }
            });
        });
        connect(&ModalRunner::shared(), &ModalRunner::runEnded, this,
                [this] { ended << m_clock.elapsed(); });
    }
    qint64 now() const { return m_clock.elapsed(); }
    bool done() const { return m_steps.isEmpty(); }

private:
    QList<std::function<void()>> m_steps;
    QElapsedTimer m_clock;
};
