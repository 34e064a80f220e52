#include "uikit/ModalRunner.h"

#include <QEventLoop>

ModalRunner &ModalRunner::shared() {
    static ModalRunner runner;
    return runner;
}

long ModalRunner::runModalForWindow(QWidget *window) {
    if (!window)
        return kAborted;
    // A window that is already visible keeps its modality: Qt ignores a change of it
    // until the window is shown again, and hiding it here would make it flicker.
    if (!window->isVisible())
        window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();

    QEventLoop loop;
    Run run;
    run.loop = &loop;
    run.window = window;
    m_runs.append(&run);
    emit runStarted();
    // A window closed or destroyed while its run is under way ends the run, so a caller
    // is never left blocked behind a window that no longer exists.
    QMetaObject::Connection destroyed = connect(window, &QObject::destroyed, &loop, [&run] {
        if (!run.stopped) {
            run.stopped = true;
            run.code = kAborted;
            run.loop->exit();
        }
    });
    if (!run.stopped)
        loop.exec(QEventLoop::DialogExec);
    disconnect(destroyed);
    m_runs.removeOne(&run);
    emit runEnded(run.code);
    return run.code;
}

void ModalRunner::stopModalWithCode(long code) {
    for (auto it = m_runs.rbegin(); it != m_runs.rend(); ++it) {
        Run *run = *it;
        if (run->stopped)
            continue;
        run->stopped = true;
        run->code = code;
        run->loop->exit();
        return;
    }
}

QWidget *ModalRunner::modalWindow() const {
    for (auto it = m_runs.rbegin(); it != m_runs.rend(); ++it)
        if (!(*it)->stopped)
            return (*it)->window;
    return nullptr;
}
