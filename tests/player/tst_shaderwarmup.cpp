// The helper that has the GL driver compile the video's shaders before the first video:
// started under X11 (Xvfb here, with the system's own driver and libmpv) at the lowest
// priority, it draws one frame into the driver's shader cache and stamps what it drew
// with; a helper that finds the stamp unchanged draws nothing; it goes with its owner.
#include "player/VideoShaderWarmup.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>

namespace {
// The shaders the driver keeps in its cache: its files but the index it makes as it opens.
int driverCacheFiles(const QString &folder) {
    int files = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        if (it.next(), it.fileName() != QLatin1String("index"))
            ++files;
    return files;
}

// The process's nice value, from /proc; -100 when unreadable.
int niceOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -100;
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis, from the third on; nice is the 19th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 16 ? fields[16].toInt() : -100;
}

// The helper, as the client sets its own program.
void setTestHelper() {
    VideoShaderWarmup::setHelper(
        ProcessRunner::helperPath(QStringLiteral("player_helper_shaderwarmup")),
        {QString::fromLatin1(VideoShaderWarmup::kArgument)});
}
} // namespace

class TestShaderWarmup : public QObject {
    Q_OBJECT

    QString m_driverCache;
    QString m_stamp;

    QByteArray readStamp() {
        QFile stamp(m_stamp);
        return stamp.open(QIODevice::ReadOnly) ? stamp.readAll() : QByteArray();
    }

    // Runs the helper as the client's start does and waits for its end; its exit code.
    int runAsTheClientDoes() {
        setTestHelper();
        QObject owner;
        VideoShaderWarmup::startAside(&owner);
        QProcess *helper = VideoShaderWarmup::runningHelper();
        if (!helper || !helper->waitForStarted(10000))
            return -1;
        // Lowest priority, set before its program ran.
        const int nice = niceOf(helper->processId());
        if (nice != 19)
            qWarning("helper's nice value: %d", nice);
        if (!helper->waitForFinished(60000) || nice != 19)
            return -1;
        return helper->exitStatus() == QProcess::NormalExit ? helper->exitCode() : -1;
    }

private slots:
    void initTestCase() {
        // Children only: where the driver keeps its cache, and no leak report from the
        // driver's and the media library's own at the helper's exit in sanitizer builds.
        m_driverCache = QDir::temp().filePath(
            QStringLiteral("vyro-shaders-%1").arg(QCoreApplication::applicationPid()));
        qputenv("MESA_SHADER_CACHE_DIR", m_driverCache.toLocal8Bit());
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
        m_stamp = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/" +
                  VideoShaderWarmup::kStampName;
    }
    void cleanupTestCase() { QDir(m_driverCache).removeRecursively(); }

    void theHelperFillsTheDriversCacheOnceForADriverAndLibrary() {
        QCOMPARE(runAsTheClientDoes(), 0);
        QVERIFY(driverCacheFiles(m_driverCache) > 0);
        // The media library's and the GL driver's files, each with its size and time.
        const QByteArray drawnWith = readStamp();
        QVERIFY2(drawnWith.contains("libmpv."), drawnWith.constData());
        QVERIFY2(drawnWith.contains("_dri.") || drawnWith.contains("libgallium"),
                 drawnWith.constData());
        for (const QByteArray &line : drawnWith.trimmed().split('\n'))
            QCOMPARE(line.split('\t').size(), 3);

        // The same driver and library: no helper.
        QObject owner;
        setTestHelper();
        VideoShaderWarmup::startAside(&owner);
        QVERIFY(!VideoShaderWarmup::runningHelper());

        // Started once per helper set, even with the stamp gone.
        QVERIFY(QFile::remove(m_stamp));
        VideoShaderWarmup::startAside(&owner);
        QVERIFY(!VideoShaderWarmup::runningHelper());
    }

    // A stamp that does not name the files as they are now (a library updated since, one
    // gone, a stamp cut short or not text, one naming no driver) has the frame drawn again
    // and stamped anew.
    void aStampNotCurrentHasTheFrameDrawnAgain_data() {
        QTest::addColumn<QByteArray>("stamp");
        QVERIFY(QFileInfo::exists(m_stamp) || runAsTheClientDoes() == 0);
        const QByteArray current = readStamp();
        const QList<QByteArray> lines = current.trimmed().split('\n');
        QByteArray updated = current;
        const QByteArray size = lines[0].split('\t')[1];
        updated.replace("\t" + size + "\t",
                        "\t" + QByteArray::number(size.toLongLong() + 1) + "\t");
        QTest::newRow("a library updated") << updated;
        QTest::newRow("a library gone") << current + "/nonexistent/libmpv.so.2\t1\t1\n";
        QTest::newRow("cut short") << current.left(current.size() / 2);
        QTest::newRow("not text") << QByteArray("\0\xff\n", 3);
        QTest::newRow("empty") << QByteArray();
        QByteArray mediaOnly;
        for (const QByteArray &line : lines)
            if (line.contains("libmpv."))
                mediaOnly += line + '\n';
        QTest::newRow("no driver") << mediaOnly;
        QTest::newRow("another file") << QByteArray("/etc/passwd\t1\t1\n") + current;
    }
    void aStampNotCurrentHasTheFrameDrawnAgain() {
        QFETCH(QByteArray, stamp);
        QFile file(m_stamp);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stamp);
        file.close();
        QDir(m_driverCache).removeRecursively();
        QCOMPARE(runAsTheClientDoes(), 0);
        QVERIFY(driverCacheFiles(m_driverCache) > 0);
        const QByteArray drawnWith = readStamp();
        QVERIFY(drawnWith.contains("libmpv."));
        QVERIFY(drawnWith != stamp);
    }

    // Without the media library (a machine without it): the helper ends without drawing,
    // and nothing is stamped, so a later helper tries again.
    void withoutTheMediaLibraryNothingIsStamped() {
        QFile::remove(m_stamp);
        qputenv("VYRO_MPV_LIBRARY", "/nonexistent/libmpv.so.2");
        const int exitCode = runAsTheClientDoes();
        qunsetenv("VYRO_MPV_LIBRARY");
        QCOMPARE(exitCode, 1);
        QVERIFY(!QFileInfo::exists(m_stamp));
    }

    // The client killed outright: its helper goes with it. (This test takes in the helper,
    // orphaned, so it can see how it ended.)
    void theHelperGoesWithAClientThatIsKilled() {
        QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
        QProcess client;
        client.start(ProcessRunner::helperPath(QStringLiteral("player_helper_warmupparent")),
                     {QStringLiteral("/bin/sleep"), QStringLiteral("30")});
        QVERIFY(client.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(client.canReadLine() || client.waitForReadyRead(100), 20000);
        const pid_t helper = pid_t(client.readLine().trimmed().toLongLong());
        QVERIFY(helper > 0);
        client.kill();
        QVERIFY(client.waitForFinished(10000));
        int status = 0;
        QCOMPARE(::waitpid(helper, &status, 0), helper);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
    }

    // The client going (its window, the helper's owner) ends a helper still at work, or one
    // that would never end; the start itself never waits for the helper.
    void theHelperGoesWithItsOwner_data() {
        QTest::addColumn<bool>("hangs");
        QTest::newRow("at work") << false;
        QTest::newRow("never ending") << true;
    }
    void theHelperGoesWithItsOwner() {
        QFETCH(bool, hangs);
        QFile::remove(m_stamp);
        QDir(m_driverCache).removeRecursively();
        if (hangs)
            VideoShaderWarmup::setHelper(QStringLiteral("/bin/sleep"), {QStringLiteral("3600")});
        else
            setTestHelper();
        auto *owner = new QObject;
        VideoShaderWarmup::startAside(owner);
        QProcess *helper = VideoShaderWarmup::runningHelper();
        QVERIFY(helper);
        QVERIFY(helper->waitForStarted(10000));
        const qint64 pid = helper->processId();
        delete owner;
        QVERIFY(!VideoShaderWarmup::runningHelper());
        QCOMPARE(::kill(pid_t(pid), 0), -1);
        QCOMPARE(errno, ESRCH);
    }
};

VYRO_TEST_MAIN(TestShaderWarmup)
#include "tst_shaderwarmup.moc"
