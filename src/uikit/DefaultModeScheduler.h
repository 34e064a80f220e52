// Runs work that belongs to the main loop's default mode only: a task that comes due during a
// modal run, with a menu or popup open, or while a mouse button is held on a control that
// tracks it waits until all of these are over, then runs, in the order the tasks came due.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

class DefaultModeScheduler : public QObject {
    Q_OBJECT
public:
    static DefaultModeScheduler &shared();

    // Calls `task` on the main thread after `delaySeconds`, in the default mode only (Qt's
    // nested loops run every timer, so a plain timer would not wait).
    // May be called from any thread; never runs the task inside this call. When
    // `context` is given and destroyed before the task runs, the task is dropped.
    void perform(QObject *context, double delaySeconds, std::function<void()> task);

    // True while default-mode work has to wait.
    bool isHeld() const;

    // Marks a widget (and everything inside it) as a control that tracks the mouse while
    // a button is held on it, the way a drag strip does.
    static void setTracksMouse(QWidget *widget, bool tracks);

    int pendingCount() const { return int(m_pending.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DefaultModeScheduler();
    struct Task {
        bool hasContext = false;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    void due(Task task);
    void scheduleFlush();
    void flush();
    static bool tracksMouse(QObject *object);

    std::deque<Task> m_pending;
    QTimer *m_poll = nullptr;
    bool m_tracking = false;
    bool m_flushQueued = false;
};
