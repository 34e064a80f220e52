/*
 * Runs dbus-daemon as a child process, reads the address it prints and opens named connections to
 * it. start must succeed before connect, which uses the stored address. The connection names are
 * remembered so the destructor can drop them before it stops the daemon.
 */
#include "support/PrivateBus.h"

#include <QDBusConnection>

#include <csignal>
#include <sys/prctl.h>

PrivateBus::PrivateBus() = default;

PrivateBus::~PrivateBus() {
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(1000);
    }
}

bool PrivateBus::start() {
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    // Without forking, the daemon stays the very process QProcess holds, so terminate reaches it;
    // its address goes to standard output.
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // The daemon goes with the test even when the test dies first.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000))
        return false;
    // A read may bring half a line, so this waits until a whole one is there.
    while (!m_daemon.canReadLine())
        if (!m_daemon.waitForReadyRead(5000))
            return false;
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}

QDBusConnection PrivateBus::connect(const QString &name) const {
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
    const_cast<QStringList &>(m_connections) << name;
    return bus;
}
