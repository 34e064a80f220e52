#include "app/VyroApplication.h"

#include "platform/ExceptionTrace.h"

#include <exception>

VyroApplication::VyroApplication(int &argc, char **argv) : QApplication(argc, argv) {
    ExceptionTrace::install();
}

bool VyroApplication::notify(QObject *receiver, QEvent *event) {
    QString reason;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
        reason = QStringLiteral("unknown exception");
    }
    const QList<quintptr> trace = ExceptionTrace::lastThrowTrace();
    ExceptionTrace::clear();
    if (m_handler)
        m_handler(reason, trace);
    return true;
}
