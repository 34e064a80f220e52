/*
 * Checks the disk cache and the size helpers against real files below the folder named by
 * XDG_CACHE_HOME. The tests work on paths of their own, so none relies on what another left
 * behind. Expected sizes of folders and links are measured from the file system at run time, since
 * they differ between file systems.
 */
#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/FileSizeUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

#include "support/TempHome.h"

namespace {
// lstat measures a link itself rather than its target. A missing entry gives -1, which makes a sum
// built on it come out wrong instead of passing unnoticed.
qint64 entrySize(const QString &path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_size : -1;
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed check returns from this helper only; the failure is recorded, but the calling test
    // runs on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestDataDiskCache : public QObject {
    Q_OBJECT
    QString caches() const { return QString::fromUtf8(qgetenv("XDG_CACHE_HOME")); }

private slots:
    void pathsUnderTheCachesFolder() {
        QCOMPARE(DataDiskCache::cachePathForKeyPath("VyroTV/Watched.db"),
                 caches() + "/VyroTV/Watched.db");
        QCOMPARE(DataDiskCache::processName(), QString("VyroTV"));
        QCOMPARE(DataDiskCache::processCachePathForFile("PlayRecords3.db"),
                 caches() + "/VyroTV/PlayRecords3.db");
        QCOMPARE(DataDiskCache::processCachePath(), caches() + "/VyroTV");
        // Asking for a path must not create the file.
        QVERIFY(!QFileInfo::exists(caches() + "/VyroTV/Watched.db"));
    }

    void registryGivesOneInstancePerKeyPath() {
        auto a = DataDiskCache::cacheWithKeyPath("VyroTV/keyed");
        QVERIFY(a);
        QVERIFY(QFileInfo(a->path()).isDir());
        QCOMPARE(DataDiskCache::cacheWithKeyPath("VyroTV/keyed"), a);
        QCOMPARE(DataDiskCache::documentWithKeyPath("VyroTV/keyed"), a);
        // A plain file stands where the folder would have to be, so no cache can be given.
        writeFile(caches() + "/plainfile", "x");
        QVERIFY(!DataDiskCache::cacheWithKeyPath("plainfile"));
    }

    void keyedFiles() {
        QCOMPARE(DataDiskCache::escapeKey("http://h:80/a/b?c=d"), QString("http:__h:80_a_b?c=d"));
        // The cache's folder is made before its first write, even when it went away.
        DataDiskCache cache(caches() + "/VyroTV/later/files");
        QVERIFY(cache.cacheDataForUrl("http://x/y", "long contents", false));
        QCOMPARE(cache.cacheForUrl("http://x/y"), QByteArray("long contents"));
        // Writing shorter bytes without overwrite leaves no stale tail.
        QVERIFY(cache.cacheData("http:__x_y", "short", false));
        QCOMPARE(cache.dataForKey("http:__x_y"), QByteArray("short"));
        QVERIFY(cache.cacheData("http:__x_y", "again", true));
        QCOMPARE(cache.dataForKey("http:__x_y"), QByteArray("again"));

        // Removing what is not there counts as success. A folder in an entry's place is neither
        // removed, read nor written over.
        QVERIFY(cache.removeCacheForKey("nothing-here"));
        QDir().mkpath(cache.pathForKey("folder"));
        QVERIFY(!cache.removeCacheForKey("folder"));
        QVERIFY(QFileInfo(cache.pathForKey("folder")).isDir());
        QVERIFY(cache.dataForKey("folder").isNull());
        QVERIFY(!cache.cacheData("folder", "x", true));
        QVERIFY(cache.removeCacheForUrl("http://x/y"));
        QVERIFY(cache.dataForKey("http:__x_y").isNull());
    }

    void expiredFilesAreCleared() {
        DataDiskCache cache(caches() + "/VyroTV/expiry");
        QVERIFY(cache.cacheData("old", "1", true));
        QVERIFY(cache.cacheData("new", "2", true));
        struct utimbuf times;
        // Two hours back, against a limit of one hour passed as a negative number of seconds:
        // "old" goes and "new" stays.
        times.actime = times.modtime = time(nullptr) - 7200;
        QCOMPARE(::utime(QFile::encodeName(cache.pathForKey("old")).constData(), &times), 0);
        QCOMPARE(DataDiskCache::getFilenamelistFromDirPath(cache.path()).size(), 2);
        cache.clearCacheWithExpiredTime(-3600);
        QCOMPARE(DataDiskCache::getFilenamelistFromDirPath(cache.path()),
                 QStringList{cache.pathForKey("new")});
    }

    void sizes() {
        const QString root = caches() + "/sizes";
        QCOMPARE(FileSizeUtils::folderSizeAtPath(root), 0);
        QCOMPARE(FileSizeUtils::fileSizeAtPath(root + "/missing"), 0);
        writeFile(root + "/ten", "0123456789");
        QCOMPARE(FileSizeUtils::fileSizeAtPath(root + "/ten"), 10);
        QCOMPARE(FileSizeUtils::folderSizeAtPath(root), 10);
        // The first rename fails while "sub" is missing; the folder is then made and the rename
        // tried again.
        QVERIFY(QDir(root).rename("ten", "sub/ten") ||
                (QDir().mkpath(root + "/sub") && QDir(root).rename("ten", "sub/ten")));
        // A subfolder adds its own entry size to that of its contents, whereas the root's own
        // entry is not counted.
        QCOMPARE(FileSizeUtils::folderSizeAtPath(root), 10 + entrySize(root + "/sub"));
        // A link counts with its own size and is not followed.
        QVERIFY(QFile::link(root + "/sub", root + "/link"));
        // Following the link would count the ten bytes a second time.
        QCOMPARE(FileSizeUtils::folderSizeAtPath(root),
                 10 + entrySize(root + "/sub") + entrySize(root + "/link"));
    }
};

// The test class has Q_OBJECT inside a .cpp file, so the output of moc is included after it.
VYRO_TEST_MAIN_CORE(TestDataDiskCache)
#include "tst_datadiskcache.moc"
