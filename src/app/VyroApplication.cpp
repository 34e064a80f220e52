/*
 * Wraps event delivery in a catch-all that passes the reason and throw-time trace to the handler;
 * the constructor installs the tracing first.
 */
#include "app/VyroApplication.h"

#include "platform/ExceptionTrace.h"

#include <exception>

VyroApplication::VyroApplication(int &argc, char **argv) : QApplication(argc, argv) {
    ExceptionTrace::install();
}

bool VyroApplication::notify(QObject *receiver, QEvent *event) {
    QString reason;
    // Held until its trace is taken, so no later exception can take its place.
    std::exception_ptr exception;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
        exception = std::current_exception();
    } catch (...) {
        reason = QStringLiteral("unknown exception");
        exception = std::current_exception();
    }
    // The trace is looked up by exception, so it must be read before the records are cleared.
    const QList<quintptr> trace = ExceptionTrace::traceOf(exception);
    ExceptionTrace::clear();
    if (m_handler)
        m_handler(reason, trace);
    // Returning true tells Qt the event was consumed.
    return true;
}
