// Starts and stops modal runs of a window explicitly: a run blocks its caller in a nested
// event loop until someone stops it with a code, which the run returns. Runs nest; stopping
// ends the innermost one. The window stays on screen when its run ends.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QEventLoop;

class ModalRunner : public QObject {
    Q_OBJECT
public:
    // Codes the platform names for runs that were stopped or aborted without a code.
    static constexpr long kStopped = -1000;
    static constexpr long kAborted = -1001;

    static ModalRunner &shared();

    // Shows `window` (application-modal when it is not shown yet), makes it active and
    // runs until `stopModalWithCode` or `abortModal` ends this run. Main thread only.
    long runModalForWindow(QWidget *window);
    // Ends the innermost run once control is back in its loop; nothing without a run.
    void stopModalWithCode(long code);
    void stopModal() { stopModalWithCode(kStopped); }
    void abortModal() { stopModalWithCode(kAborted); }

    // Number of runs under way (nested runs count each).
    int runCount() const { return int(m_runs.size()); }
    QWidget *modalWindow() const;

signals:
    void runStarted();
    void runEnded(long code);

private:
    ModalRunner() = default;
    struct Run {
        QEventLoop *loop = nullptr;
        QPointer<QWidget> window;
        long code = kStopped;
        bool stopped = false;
    };
    QList<Run *> m_runs;
};
