#include "BaseKit/utils/OTFileCacheManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/TempHome.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Writes `size` bytes to `path` and dates it `age` seconds back.
void writeFile(const QString &path, qint64 size, qint64 age) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
    f.close();
    QVERIFY(f.open(QIODevice::ReadWrite)); // setFileTime needs an open file
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-age),
                          QFileDevice::FileModificationTime));
}

QStringList names(const QString &folder) {
    QStringList list = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return list;
}

// Makes a file that even root cannot delete (the immutable attribute), for as long
// as the guard lives.
class Undeletable {
public:
    explicit Undeletable(const QString &path) : m_path(path) { m_ok = setFlag(true); }
    ~Undeletable() {
        if (m_ok)
            setFlag(false);
    }
    bool ok() const { return m_ok; }

private:
    bool setFlag(bool on) {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    QString m_path;
    bool m_ok = false;
};

} // namespace

class TestOTFileCacheManager : public QObject {
    Q_OBJECT
private slots:
    void keysNameFilesByUpperCaseMd5() {
        QCOMPARE(OTFileCacheManager::defaultCachePath(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                     "/VyroTV/OTFileCache");
        QCOMPARE(OTFileCacheManager::md5("abc"), QString("900150983CD24FB0D6963F7D28E17F72"));
        QVERIFY(OTFileCacheManager::md5(QString()).isNull());

        QTemporaryDir dir;
        OTFileCacheManager cache(dir.path() + "/a/b");
        QVERIFY(QFileInfo(dir.path() + "/a/b").isDir());
        QVERIFY(cache.storeData("lower", "http://h/p.png"));
        QVERIFY(cache.storeData("upper", "http://h/P.png"));
        QStringList expected{OTFileCacheManager::md5("http://h/P.png"),
                             OTFileCacheManager::md5("http://h/p.png")};
        expected.sort();
        QCOMPARE(names(cache.cachePath()), expected);
        QCOMPARE(cache.dataForKey("http://h/p.png").value(), QByteArray("lower"));

        QVERIFY(cache.storeData("replaced", "http://h/p.png"));
        QCOMPARE(cache.dataForKey("http://h/p.png").value(), QByteArray("replaced"));
        QVERIFY(!cache.cacheDataExistForKey("http://h/other.png"));
        QVERIFY(!cache.dataForKey("http://h/other.png").has_value());

        // No URL, no key: nothing found, nothing stored.
        QVERIFY(!cache.cacheDataExistForKey(QString()));
        QVERIFY(!cache.dataForKey(QString()).has_value());
        QVERIFY(!cache.storeData("x", QString()));
        QCOMPARE(names(cache.cachePath()).size(), 2);
    }

    void storeRecreatesAFolderClearedAway() {
        QTemporaryDir dir;
        OTFileCacheManager cache(dir.path() + "/c");
        QVERIFY(QDir(cache.cachePath()).removeRecursively());
        QVERIFY(cache.storeData("x", "k"));
        QCOMPARE(cache.dataForKey("k").value(), QByteArray("x"));
    }

    void trimsOldestFirstDownToTheLimit_data() {
        QTest::addColumn<QList<int>>("ages"); // seconds back, one file each
        QTest::addColumn<qint64>("limit");    // every file is 100 bytes
        QTest::addColumn<QStringList>("survivors");
        QTest::newRow("just over the limit")
            << QList<int>{30, 10, 50, 20} << qint64(250) << QStringList{"f1", "f3"};
        QTest::newRow("at the limit keeps all")
            << QList<int>{30, 10} << qint64(200) << QStringList{"f0", "f1"};
        // More than one pass of five.
        QTest::newRow("several passes")
            << QList<int>{8, 7, 6, 5, 4, 3, 2, 1} << qint64(100) << QStringList{"f7"};
        QTest::newRow("negative limit never trims")
            << QList<int>{2, 1} << qint64(-1) << QStringList{"f0", "f1"};
    }
    void trimsOldestFirstDownToTheLimit() {
        QFETCH(QList<int>, ages);
        QFETCH(qint64, limit);
        QFETCH(QStringList, survivors);
        QTemporaryDir dir;
        for (int i = 0; i < ages.size(); ++i)
            writeFile(dir.filePath(QString("f%1").arg(i)), 100, ages[i]);
        OTFileCacheManager cache(dir.path(), limit, 1e9);
        QCOMPARE(names(dir.path()), survivors);
    }

    // A blob bigger than the whole limit is written, reported stored, and trimmed away.
    void blobOverTheLimitIsStoredThenTrimmed() {
        QTemporaryDir dir;
        writeFile(dir.filePath("old"), 10, 100);
        OTFileCacheManager cache(dir.path(), 50, 1e9);
        QVERIFY(cache.storeData(QByteArray(60, 'b'), "big"));
        QVERIFY(!cache.cacheDataExistForKey("big"));
        QCOMPARE(names(dir.path()), QStringList{}); // the older file went first
    }

    // The folder is counted once; stores keep the count: a replaced file counts once, and
    // the store that passes the limit evicts the oldest files down to it.
    void storesKeepTheCountAndEvictByTheLimit() {
        QTemporaryDir dir;
        writeFile(dir.filePath("old"), 100, 100);
        OTFileCacheManager cache(dir.path(), 250, 1e9);
        QVERIFY(cache.storeData(QByteArray(100, 'a'), "a"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(cache.storeData(QByteArray(100, 'r'), "a"));
        QCOMPARE(names(dir.path()).size(), 2); // 200 bytes: nothing to evict
        QVERIFY(cache.storeData(QByteArray(100, 'b'), "b"));
        QVERIFY(!QFileInfo::exists(dir.filePath("old")));
        QVERIFY(cache.cacheDataExistForKey("a"));
        QVERIFY(cache.cacheDataExistForKey("b"));
        QCOMPARE(cache.currentCacheSize(), qint64(200));

        // Files removed behind its back leave the count high; a store over it goes by the
        // folder as it is and evicts nothing more than it must.
        QVERIFY(QFile::remove(cache.pathForKey("a")));
        QVERIFY(cache.storeData(QByteArray(100, 'c'), "c"));
        QVERIFY(cache.cacheDataExistForKey("b"));
        QVERIFY(cache.cacheDataExistForKey("c"));
    }

    void undeletableFileDoesNotStopOrSpinTrimming() {
        QTemporaryDir dir;
        writeFile(dir.filePath("a-stuck"), 100, 300);
        writeFile(dir.filePath("b"), 100, 200);
        writeFile(dir.filePath("c"), 100, 100);
        Undeletable stuck(dir.filePath("a-stuck"));
        if (!stuck.ok())
            QSKIP("cannot make a file undeletable on this file system");

        OTFileCacheManager cache(dir.path(), 150, 1e9);
        QCOMPARE(names(dir.path()), QStringList({"a-stuck"}));
        // Only the stuck file is left, still above the limit: a store ends all the same.
        cache.setMaxCacheBytes(10);
        QVERIFY(cache.storeData("x", "k"));
        QCOMPARE(names(dir.path()), QStringList({"a-stuck"}));
    }

    // Expiry goes by the file's own date at creation of the manager; reading does not
    // renew a file, and the folder marker never expires.
    void expiresByDateAtCreationOnly() {
        QTemporaryDir dir;
        OTFileCacheManager first(dir.path());
        QVERIFY(first.storeData("fresh", "fresh"));
        writeFile(first.pathForKey("old"), 5, 604800 + 60);
        writeFile(first.pathForKey("young"), 5, 604800 - 60);
        writeFile(dir.filePath(".DS_Store"), 5, 604800 * 4);
        QVERIFY(first.dataForKey("old").has_value()); // still served until the next start

        OTFileCacheManager second(dir.path());
        QVERIFY(!second.cacheDataExistForKey("old"));
        QVERIFY(second.cacheDataExistForKey("young"));
        QVERIFY(second.cacheDataExistForKey("fresh"));
        QVERIFY(QFileInfo::exists(dir.filePath(".DS_Store")));
        QCOMPARE(second.currentCacheSize(), qint64(5 + 5 + 5));
    }
};

VYRO_TEST_MAIN_CORE(TestOTFileCacheManager)
#include "tst_otfilecachemanager.moc"
