// A real sound server for the tests of the output volume: a daemon with one stereo null
// sink ("vyro_null"), started in a runtime folder of its own and reached by the test
// process through PULSE_SERVER. `pactl` talks to the same server.
#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SoundServer {
public:
    static constexpr const char *kSinkName = "vyro_null";

    SoundServer() = default;
    ~SoundServer();
    SoundServer(const SoundServer &) = delete;
    SoundServer &operator=(const SoundServer &) = delete;

    // Starts the daemon and waits for its socket; points PULSE_SERVER at it.
    bool start();
    QString address() const { return "unix:" + m_socket; }
    // A private folder for addresses where no server listens.
    QString folder() const { return m_dir.path(); }

    // Points PULSE_SERVER at `server`; useThis() goes back to this daemon.
    static void useServer(const QString &server);
    void useThis() const { useServer(address()); }

    // Runs pactl against the current PULSE_SERVER.
    static bool pactl(const QStringList &arguments, QByteArray *out = nullptr);
    // The raw channel volumes of the null sink (65536 is full).
    static QList<int> channelVolumes();

private:
    QTemporaryDir m_dir;
    QString m_socket;
    QProcess m_daemon;
};
