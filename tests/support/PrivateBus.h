// A D-Bus daemon of the test's own, so that services a test registers (a fake screen
// saver) meet no other test running at the same time on the shared session bus. The
// daemon stops with this object.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts the daemon and waits for its address; false when it cannot start.
    bool start();
    QString address() const { return m_address; }
    // A new connection to the bus under `name` (each name is one client of the bus).
    QDBusConnection connect(const QString &name) const;

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};
