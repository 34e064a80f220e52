#include "platform/SystemVolume.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/TempHome.h"

// The volume layer against a real sound server: a daemon with a null sink that this test
// starts in a runtime folder of its own, reached through PULSE_SERVER.
class TestSystemVolume : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString runtime = m_dir.path() + "/runtime";
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_socket = runtime + "/native";
        QProcessEnvironment env = TempHome::environment(m_dir.path());
        env.insert("XDG_RUNTIME_DIR", runtime);
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start("pulseaudio",
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                        "--disable-shm=yes", "--log-target=stderr", "--log-level=error", "-L",
                        "module-null-sink sink_name=vyro_null channels=2", "-L",
                        "module-native-protocol-unix auth-anonymous=1 socket=" + m_socket});
        QVERIFY2(m_daemon.waitForStarted(10000), "pulseaudio is not installed");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_socket), 15000);
        useServer("unix:" + m_socket);
    }

    void cleanupTestCase() {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    void init() { useServer("unix:" + m_socket); }

    void setThenReadBack_data() {
        QTest::addColumn<float>("set");
        QTest::addColumn<float>("read");
        QTest::newRow("0.35") << 0.35f << 0.35f;
        QTest::newRow("silent") << 0.0f << 0.0f;
        QTest::newRow("full") << 1.0f << 1.0f;
        QTest::newRow("above full is clamped") << 1.7f << 1.0f;
        QTest::newRow("below silent is clamped") << -0.2f << 0.0f;
    }
    void setThenReadBack() {
        QFETCH(float, set);
        QFETCH(float, read);
        QVERIFY(SystemVolume::setOutputVolume(0.6f));
        QVERIFY(SystemVolume::setOutputVolume(set));
        QVERIFY(qAbs(SystemVolume::outputVolume() - read) < 0.001f);
    }

    void settingKeepsTheBalanceAndReadsTheLoudestChannel() {
        QVERIFY(pactl({"set-sink-volume", "vyro_null", "80%", "40%"}));
        QVERIFY(qAbs(SystemVolume::outputVolume() - 0.8f) < 0.001f);
        QVERIFY(SystemVolume::setOutputVolume(0.5f));
        const QList<int> channels = channelVolumes();
        QCOMPARE(channels.size(), 2);
        QVERIFY(qAbs(channels[0] - 32768) <= 2);
        QVERIFY(qAbs(channels[1] - 16384) <= 2);
        // Silent channels have no balance to keep: each gets the new level.
        QVERIFY(SystemVolume::setOutputVolume(0));
        QVERIFY(SystemVolume::setOutputVolume(0.25f));
        QCOMPARE(channelVolumes(), QList<int>({16384, 16384}));
    }

    void withoutServerReadsSilentAndSetsNothing() {
        QVERIFY(SystemVolume::setOutputVolume(0.7f));
        useServer("unix:" + m_dir.path() + "/no-such-server");
        QCOMPARE(SystemVolume::outputVolume(), 0.0f);
        QVERIFY(!SystemVolume::setOutputVolume(0.2f));
        useServer("unix:" + m_socket);
        QVERIFY(qAbs(SystemVolume::outputVolume() - 0.7f) < 0.001f);
    }

    void aServerThatNeverAnswersCostsOnlyTheBudget() {
        // Listens, takes connections into its backlog and never says a word.
        QLocalServer silent;
        QVERIFY(silent.listen(m_dir.path() + "/silent"));
        useServer("unix:" + silent.fullServerName());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(SystemVolume::outputVolume(200), 0.0f);
        QVERIFY(!SystemVolume::setOutputVolume(0.3f, 200));
        QVERIFY2(clock.elapsed() < 5000, "a call waited past its budget");
    }

private:
    static void useServer(const QString &server) { qputenv("PULSE_SERVER", server.toUtf8()); }

    bool pactl(const QStringList &arguments, QByteArray *out = nullptr) {
        QProcess p;
        p.start("pactl", arguments);
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return false;
        if (out)
            *out = p.readAllStandardOutput();
        return true;
    }

    // The raw channel volumes of the null sink as the server reports them.
    QList<int> channelVolumes() {
        QByteArray out;
        if (!pactl({"get-sink-volume", "vyro_null"}, &out))
            return {};
        QList<int> volumes;
        static const QRegularExpression channel(QStringLiteral(":\\s*(\\d+)\\s*/"));
        auto it = channel.globalMatch(QString::fromUtf8(out));
        while (it.hasNext())
            volumes << it.next().captured(1).toInt();
        return volumes;
    }

    QTemporaryDir m_dir;
    QString m_socket;
    QProcess m_daemon;
};

VYRO_TEST_MAIN_CORE(TestSystemVolume)
#include "tst_systemvolume.moc"
