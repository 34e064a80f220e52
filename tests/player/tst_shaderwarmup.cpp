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

QString helperProgram() {
    return ProcessRunner::helperPath(QStringLiteral("player_helper_shaderwarmup"));
}
} // namespace

class TestShaderWarmup : public QObject {
    Q_OBJECT

    QString m_driverCache;
    QString m_stamp;

    // Runs the helper as the client's start does and waits for its end; its exit code.
    int runAsTheClientDoes() {
        VideoShaderWarmup::setHelper(helperProgram(),
                                     {QString::fromLatin1(VideoShaderWarmup::kArgument)});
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
        QFile stamp(m_stamp);
        QVERIFY(stamp.open(QIODevice::ReadOnly));
        const QByteArray drawnWith = stamp.readAll();
        stamp.close();
        // The driver's vendor, renderer and version, then the media library's version.
        const QList<QByteArray> lines = drawnWith.trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[3].startsWith("mpv "), lines[3].constData());

        // Started once per helper set.
        QObject owner;
        VideoShaderWarmup::startAside(&owner);
        QVERIFY(!VideoShaderWarmup::runningHelper());

        // The same driver and library: nothing is drawn, so nothing enters an emptied cache.
        QVERIFY(QDir(m_driverCache).removeRecursively());
        QCOMPARE(runAsTheClientDoes(), 0);
        QCOMPARE(driverCacheFiles(m_driverCache), 0);

        // A stamp of another driver (an update, say): drawn again, and stamped anew.
        QVERIFY(stamp.open(QIODevice::WriteOnly));
        stamp.write("Other\nOther renderer\n1.0 Other\nmpv 0.1\n");
        stamp.close();
        QCOMPARE(runAsTheClientDoes(), 0);
        QVERIFY(driverCacheFiles(m_driverCache) > 0);
        QVERIFY(stamp.open(QIODevice::ReadOnly));
        QCOMPARE(stamp.readAll(), drawnWith);
    }

    // A stamp that cannot be read as one (cut short, not text) is drawn over.
    void aDamagedStampIsDrawnOver() {
        QDir().mkpath(QFileInfo(m_stamp).path());
        QFile stamp(m_stamp);
        QVERIFY(stamp.open(QIODevice::WriteOnly));
        stamp.write(QByteArray("\0\xff\n", 3));
        stamp.close();
        QDir(m_driverCache).removeRecursively();
        QCOMPARE(runAsTheClientDoes(), 0);
        QVERIFY(driverCacheFiles(m_driverCache) > 0);
        QVERIFY(stamp.open(QIODevice::ReadOnly));
        QVERIFY(stamp.readAll().trimmed().split('\n').size() == 4);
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

    // The client going (its window, the helper's owner) ends a helper still at work.
    void theHelperGoesWithItsOwner() {
        QFile::remove(m_stamp);
        QDir(m_driverCache).removeRecursively();
        VideoShaderWarmup::setHelper(helperProgram(),
                                     {QString::fromLatin1(VideoShaderWarmup::kArgument)});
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
