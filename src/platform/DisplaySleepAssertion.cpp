/*
 * Asks the desktop's screen saver service to inhibit sleep and hands the inhibition back, without
 * blocking on either call. create() sends the request, the reply reaches inhibitAnswered() through
 * a watcher, and release() or the destructor returns the cookie. An object is idle, pending or
 * held, never pending and held together, and a release during the pending phase is only noted
 * until the answer comes.
 */
#include "platform/DisplaySleepAssertion.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <optional>

namespace {
// Each object copies the bus when it is constructed, so a later setBus() affects only objects made
// after it.
std::optional<QDBusConnection> &configuredBus() {
    static std::optional<QDBusConnection> bus;
    return bus;
}

QDBusMessage call(const char *method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(DisplaySleepAssertion::kService),
                                          QString::fromLatin1(DisplaySleepAssertion::kPath),
                                          QString::fromLatin1(DisplaySleepAssertion::kInterface),
                                          QString::fromLatin1(method));
}
} // namespace

void DisplaySleepAssertion::setBus(const QDBusConnection &bus) {
    configuredBus() = bus;
}

QDBusConnection DisplaySleepAssertion::bus() {
    return configuredBus() ? *configuredBus() : QDBusConnection::sessionBus();
}

DisplaySleepAssertion::DisplaySleepAssertion(QObject *parent) : QObject(parent), m_bus(bus()) {}

DisplaySleepAssertion::~DisplaySleepAssertion() {
    if (m_held)
        sendUnInhibit(m_bus, m_cookie);
}

void DisplaySleepAssertion::create(const QString &reason) {
    if (m_held || m_pending)
        return;
    // A failed answer leaves this mark set; uncleared, it would make the next successful create()
    // release itself at once.
    m_releaseWhenAnswered = false;
    if (!m_bus.isConnected()) {
        m_resultCode = kFailed;
        emit resultChanged(m_resultCode);
        return;
    }
    QDBusMessage message = call("Inhibit");
    message << QString::fromLatin1(kApplicationName) << reason;
    m_pending = true;
    m_resultCode = kPending;
    // The watcher outlives this object: an answer that arrives after the assertion went
    // away is given back at once, or the display would never sleep again.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message));
    QPointer<DisplaySleepAssertion> self(this);
    QDBusConnection bus = m_bus;
    // The watcher is also the context object, so destroying the assertion does not cut the
    // connection; self is then null and the captured bus carries the UnInhibit.
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [self, bus](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<quint32> reply = *finished;
                finished->deleteLater();
                const bool ok = !reply.isError();
                const quint32 cookie = ok ? reply.value() : 0;
                if (self)
                    self->inhibitAnswered(ok, cookie);
                else if (ok)
                    sendUnInhibit(bus, cookie);
            });
}

void DisplaySleepAssertion::inhibitAnswered(bool ok, quint32 cookie) {
    m_pending = false;
    if (!ok) {
        m_resultCode = kFailed;
        emit resultChanged(m_resultCode);
        return;
    }
    m_cookie = cookie;
    m_held = true;
    m_resultCode = kSuccess;
    // release() acts only when held and not pending, so both flags are settled first. With cookie
    // 7 it sends UnInhibit 7, zeroes the cookie and emits the single resultChanged.
    if (m_releaseWhenAnswered) {
        m_releaseWhenAnswered = false;
        release();
        return;
    }
    emit resultChanged(m_resultCode);
}

void DisplaySleepAssertion::release() {
    if (m_pending) {
        m_releaseWhenAnswered = true;
        return;
    }
    if (!m_held)
        return;
    // The state is final before the signal, so a slot may call create() again.
    m_held = false;
    sendUnInhibit(m_bus, m_cookie);
    m_cookie = 0;
    m_resultCode = kSuccess;
    emit resultChanged(m_resultCode);
}

void DisplaySleepAssertion::sendUnInhibit(QDBusConnection bus, quint32 cookie) {
    QDBusMessage message = call("UnInhibit");
    message << cookie;
    // No answer is awaited: there is nothing to do about a failed release.
    bus.asyncCall(message);
}
