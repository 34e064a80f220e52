/*
 * Calls the work directly without an application object or on its own thread, where a blocking
 * queued call would deadlock.
 */
#include "player/QKRunOnMainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

void QKRunOnMainThread(const std::function<void()> &work) {
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}
