#include "uikit/DefaultModeScheduler.h"

#include "uikit/ModalRunner.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

namespace {
const char *const kTracksMouseProperty = "vyroTracksMouse";
}

DefaultModeScheduler &DefaultModeScheduler::shared() {
    // Lives for the whole process and on the main thread, whichever thread asks first.
    static DefaultModeScheduler *scheduler = [] {
        auto *s = new DefaultModeScheduler;
        s->moveToThread(QCoreApplication::instance()->thread());
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::instance()->installEventFilter(s);
        else
            QMetaObject::invokeMethod(
                s, [s] { QCoreApplication::instance()->installEventFilter(s); },
                Qt::QueuedConnection);
        return s;
    }();
    return *scheduler;
}

DefaultModeScheduler::DefaultModeScheduler() {
    // A popup closed by the window system may leave no trace the filter sees, so held
    // tasks are also looked at now and then while any wait.
    m_poll = new QTimer(this);
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &DefaultModeScheduler::flush);
    connect(&ModalRunner::shared(), &ModalRunner::runEnded, this,
            &DefaultModeScheduler::scheduleFlush);
}

void DefaultModeScheduler::perform(QObject *context, double delaySeconds,
                                   std::function<void()> task) {
    Task t;
    t.hasContext = context != nullptr;
    t.context = context;
    t.run = std::move(task);
    const int ms = delaySeconds > 0 ? int(delaySeconds * 1000.0 + 0.5) : 0;
    // Always through the event loop: the task never runs inside this call, and a call
    // from another thread lands on the main thread.
    QMetaObject::invokeMethod(
        this,
        [this, ms, t = std::move(t)]() mutable {
            QTimer::singleShot(ms, Qt::PreciseTimer, this,
                               [this, t = std::move(t)]() mutable { due(std::move(t)); });
        },
        Qt::QueuedConnection);
}

void DefaultModeScheduler::due(Task task) {
    if (isHeld() || !m_pending.empty()) {
        m_pending.push_back(std::move(task));
        if (!m_poll->isActive())
            m_poll->start();
        if (!isHeld())
            scheduleFlush();
        return;
    }
    if (task.hasContext && !task.context)
        return;
    task.run();
}

bool DefaultModeScheduler::isHeld() const {
    return ModalRunner::shared().runCount() > 0 || QApplication::activePopupWidget() != nullptr ||
           m_tracking;
}

void DefaultModeScheduler::scheduleFlush() {
    if (m_flushQueued || m_pending.empty())
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_flushQueued = false;
            flush();
        },
        Qt::QueuedConnection);
}

void DefaultModeScheduler::flush() {
    // A task may itself start a modal run; the rest then wait for that run to end.
    while (!m_pending.empty() && !isHeld()) {
        Task task = std::move(m_pending.front());
        m_pending.pop_front();
        if (task.hasContext && !task.context)
            continue;
        task.run();
    }
    if (m_pending.empty())
        m_poll->stop();
}

void DefaultModeScheduler::setTracksMouse(QWidget *widget, bool tracks) {
    if (widget)
        widget->setProperty(kTracksMouseProperty, tracks);
}

bool DefaultModeScheduler::tracksMouse(QObject *object) {
    for (auto *w = qobject_cast<QWidget *>(object); w; w = w->parentWidget()) {
        if (qobject_cast<QAbstractSlider *>(w) || w->property(kTracksMouseProperty).toBool())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

bool DefaultModeScheduler::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!m_tracking && watched->isWidgetType() && tracksMouse(watched))
            m_tracking = true;
        break;
    case QEvent::MouseButtonRelease:
        if (m_tracking && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) {
            m_tracking = false;
            scheduleFlush();
        }
        break;
    case QEvent::Hide:
        if (!m_pending.empty() && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->windowType() == Qt::Popup)
            scheduleFlush();
        break;
    default:
        break;
    }
    return false;
}
