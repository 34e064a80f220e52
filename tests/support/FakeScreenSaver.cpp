/*
 * Exports an object whose slots answer D-Bus calls, keeping a log of calls and the set of open
 * cookies for a test to inspect; registerOn() must succeed before calls arrive.
 */
#include "support/FakeScreenSaver.h"

#include <QTimer>

FakeScreenSaver::~FakeScreenSaver() {
    if (m_bus.isConnected()) {
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        m_bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
}

bool FakeScreenSaver::registerOn(const QDBusConnection &bus) {
    m_bus = bus;
    return m_bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this,
                                QDBusConnection::ExportAllSlots) &&
           m_bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
}

quint32 FakeScreenSaver::Inhibit(const QString &application, const QString &reason) {
    if (refuse) {
        calls << QStringLiteral("Inhibit %1/%2 -> refused").arg(application, reason);
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused"));
        return 0;
    }
    const quint32 cookie = m_next++;
    calls << QStringLiteral("Inhibit %1/%2 -> %3").arg(application, reason).arg(cookie);
    // The cookie counts as held even while its answer is still delayed.
    held.insert(cookie);
    if (answerDelayMs <= 0)
        return cookie;
    // Tells Qt to discard the slot's return value. The reply and the connection are captured now,
    // because the call context is gone once the slot returns.
    setDelayedReply(true);
    const QDBusMessage reply = message().createReply(QVariant::fromValue(cookie));
    QDBusConnection bus = connection();
    QTimer::singleShot(answerDelayMs, this, [bus, reply]() mutable { bus.send(reply); });
    return 0;
}

void FakeScreenSaver::UnInhibit(quint32 cookie) {
    calls << QStringLiteral("UnInhibit %1").arg(cookie);
    held.remove(cookie);
}
