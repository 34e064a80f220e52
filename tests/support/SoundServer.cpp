/*
 * Runs a private pulseaudio daemon as a child process and queries its sink through pactl. start()
 * comes first: it launches the daemon, waits for its socket, points PULSE_SERVER at it and waits
 * until the sink answers. That variable belongs to the whole process, so pactl() and
 * channelVolumes() ask whichever server was set last.
 */
#include "SoundServer.h"

#include "TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

SoundServer::~SoundServer() {
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    // Five seconds to exit by itself, then it is killed.
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

bool SoundServer::start() {
    if (!m_dir.isValid())
        return false;
    const QString runtime = m_dir.path() + "/runtime";
    if (!QDir().mkpath(runtime))
        return false;
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_socket = runtime + "/native";
    QProcessEnvironment env = TempHome::environment(m_dir.path());
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.remove("PULSE_SERVER");
    // Each daemon would claim the same name on the tests' shared session bus; with no bus
    // to reach, daemons of tests that run at once do not meet.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.path() + "/no-bus");
    env.remove("DISPLAY");
    m_daemon.setProcessEnvironment(env);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // "-n" skips the default startup script, so only the two modules named here are loaded, and an
    // idle time of -1 keeps the daemon up without clients.
    m_daemon.start("pulseaudio",
                   {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                    "--disable-shm=yes", "--log-target=stderr", "--log-level=error", "-L",
                    QString("module-null-sink sink_name=%1 channels=2").arg(kSinkName), "-L",
                    "module-native-protocol-unix auth-anonymous=1 socket=" + m_socket});
    if (!m_daemon.waitForStarted(10000))
        return false;
    // One limit of 15 seconds for both waits below, not for each.
    const QDeadlineTimer deadline(15000);
    while (!QFileInfo::exists(m_socket)) {
        if (deadline.hasExpired() || m_daemon.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    // Must come before the pactl calls, which inherit PULSE_SERVER.
    useThis();
    // The socket exists a moment before the sink is loaded.
    while (!pactl({"get-sink-volume", kSinkName})) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

void SoundServer::useServer(const QString &server) {
    qputenv("PULSE_SERVER", server.toUtf8());
}

bool SoundServer::pactl(const QStringList &arguments, QByteArray *out) {
    QProcess p;
    p.start("pactl", arguments);
    // A timeout, a crash and a non-zero exit code all count as failure.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

QList<int> SoundServer::channelVolumes() {
    QByteArray out;
    if (!pactl({"get-sink-volume", kSinkName}, &out))
        return {};
    QList<int> volumes;
    // Takes the number between a colon and a slash: "front-left: 65536 / 100%" gives 65536, and
    // the percentage is passed over.
    static const QRegularExpression channel(QStringLiteral(":\\s*(\\d+)\\s*/"));
    auto it = channel.globalMatch(QString::fromUtf8(out));
    while (it.hasNext())
        volumes << it.next().captured(1).toInt();
    return volumes;
}
