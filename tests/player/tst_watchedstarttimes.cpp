/*
 * Checks two stores kept on disk: the start time of each video by its id, and the set of watched
 * episodes. A test writes through one store object, calls save() and opens another object on the
 * same file to see what lasted. Both stores hold at most their Capacity, a thousand entries, and
 * the order of writes decides which entry goes, so the order in the file matters as much as its
 * values. The last test uses the process-wide store and needs its cache folder to be missing until
 * then.
 */
#include "player/VyroTVWatchedStartTimes.h"
#include "player/VyroTVWathedSerieEpsions.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/KeyedArchiver.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/TempHome.h"

namespace {
// The ids in the file, in file order.
QStringList fileOrder(const QString &path) {
    // An entry is read as a list with the id first. For an entry that is empty or no list,
    // value(0) gives an empty string, so a broken file shows up as a failed comparison.
    QStringList ids;
    for (const QVariant &entry : KeyedArchiver::unarchiveObjectWithFile(path).toList())
        ids << entry.toList().value(0).toString();
    return ids;
}
} // namespace

// The tests share one temporary folder, so each needs file names of its own. Only the rows of the
// unreadable-file test reuse a name, and opening with WriteOnly empties that file first.
class TestWatchedStartTimes : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void positionsSurviveARestart() {
        const QString file = path("basic.db");
        VyroTVWatchedStartTimes store(file);
        QCOMPARE(store.startTimeForVideoId("1"), 0.0); // no file yet
        store.setWatched("1", 125.5);
        store.setWatched("2", 40);
        store.setWatched("1", 0); // played to the end: start over next time
        // A write without an id is dropped, which is why the count below is 2 and not 3.
        store.setWatched(QString(), 99);
        QCOMPARE(store.count(), 2);
        QVERIFY(store.save());

        // The first store is still alive here, so what is read back came from save() and not from
        // a destructor.
        VyroTVWatchedStartTimes reopened(file);
        QCOMPARE(reopened.startTimeForVideoId("1"), 0.0);
        QCOMPARE(reopened.startTimeForVideoId("2"), 40.0);
        QCOMPARE(reopened.count(), 2);
        // A start time of 0 keeps its entry, and the rewrite moves "1" behind "2".
        QCOMPARE(fileOrder(file), QStringList({"2", "1"}));
    }

    // The entry just written must never be the one dropped: the oldest write goes first.
    void theThousandMostRecentWritesAreKept() {
        const QString file = path("cap.db");
        VyroTVWatchedStartTimes store(file);
        for (int id = 1; id <= 1000; ++id)
            store.setWatched(QString::number(id), id);
        store.setWatched("1", 11); // rewritten: now the newest
        // The order is now 2, 3 ... 1000, 1, zzz-new: 1001 entries, so "2" has to go. Had the
        // rewrite left "1" in its old place, "1" would have gone.
        store.setWatched("zzz-new", 7);
        QVERIFY(store.save());
        QCOMPARE(store.count(), VyroTVWatchedStartTimes::Capacity);
        QCOMPARE(store.startTimeForVideoId("zzz-new"), 7.0);
        QCOMPARE(store.startTimeForVideoId("1"), 11.0);
        QCOMPARE(store.startTimeForVideoId("2"), 0.0); // the oldest write left

        const QStringList order = fileOrder(file);
        QCOMPARE(order.size(), 1000);
        QCOMPARE(order.first(), QString("3"));
        // Ids 3 to 1000 fill the first 998 places, so mid(998) is the last two.
        QCOMPARE(order.mid(998), QStringList({"1", "zzz-new"}));

        // The order read back is the order the next trim uses.
        VyroTVWatchedStartTimes reopened(file);
        reopened.setWatched("later", 1);
        QVERIFY(reopened.save());
        QCOMPARE(reopened.startTimeForVideoId("3"), 0.0);
        QCOMPARE(reopened.startTimeForVideoId("4"), 4.0);
        QCOMPARE(reopened.startTimeForVideoId("1"), 11.0);
    }

    // A good file is saved first so that the "truncated" row can cut three bytes off a real
    // archive. "foreign root" is a valid archive that holds a number where a list belongs.
    void unreadableFilesGiveAnEmptyStore_data() {
        QTest::addColumn<QByteArray>("bytes");
        VyroTVWatchedStartTimes good(path("good.db"));
        good.setWatched("1", 1);
        good.setWatched("2", 2);
        QVERIFY(good.save());
        QFile f(good.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << whole.chopped(3);
        QTest::newRow("foreign root") << KeyedArchiver::archivedDataWithRootObject(qlonglong(5));
        // Each entry fails in its own way: an id without a time, a bare string, and a time that is
        // no number.
        QTest::newRow("malformed pairs") << KeyedArchiver::archivedDataWithRootObject(
            QVariantList{QVariantList{"a"}, QString("b"), QVariantList{"c", "text"}});
    }
    void unreadableFilesGiveAnEmptyStore() {
        QFETCH(QByteArray, bytes);
        const QString file = path("bad.db");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        VyroTVWatchedStartTimes store(file);
        QCOMPARE(store.count(), 0);
        // A bad file must not block the store either: the next save replaces it.
        store.setWatched("9", 9);
        QVERIFY(store.save());
        QCOMPARE(VyroTVWatchedStartTimes(file).startTimeForVideoId("9"), 9.0);
    }

    // A map from id to seconds is accepted besides the list of pairs, with fractional and whole
    // numbers alike.
    void aPlainDictionaryFileIsRead() {
        const QString file = path("dict.db");
        QVERIFY(
            KeyedArchiver::archiveRootObject(QVariantMap{{"5", 12.5}, {"6", qlonglong(30)}}, file));
        VyroTVWatchedStartTimes store(file);
        QCOMPARE(store.startTimeForVideoId("5"), 12.5);
        QCOMPARE(store.startTimeForVideoId("6"), 30.0);
    }

    // The watched-episode set: marks survive a restart, the thousand most recent marks are
    // kept, and a file of another kind opens as an empty set.
    void watchedEpisodesAreKeptAcrossARestart() {
        const QString file = path("episodes.db");
        VyroTVWathedSerieEpsions episodes(file);
        QVERIFY(!episodes.isWatched("e1"));
        for (int n = 1; n <= 1001; ++n)
            episodes.addWatched(QStringLiteral("e%1").arg(n));
        // "e2" is the mark that goes whether the trim runs on each mark or on save: e3 to e1001
        // are 999 marks, and "e1" makes the thousand.
        episodes.addWatched("e1"); // marked again: now the most recent
        episodes.addWatched(QString());
        QVERIFY(episodes.save());
        QCOMPARE(episodes.count(), VyroTVWathedSerieEpsions::Capacity);

        VyroTVWathedSerieEpsions reopened(file);
        QCOMPARE(reopened.count(), VyroTVWathedSerieEpsions::Capacity);
        QVERIFY(reopened.isWatched("e1"));
        QVERIFY(reopened.isWatched("e1001"));
        QVERIFY(!reopened.isWatched("e2")); // the oldest mark left
        // Only the path is asked for. A save here would create the folder that the last test
        // expects to be missing.
        QCOMPARE(VyroTVWathedSerieEpsions::singleton().filePath(),
                 DataDiskCache::processCachePathForFile("WatchedEpsions.db"));

        // Unlike the start times, this store does not take a dictionary, even one with a fitting
        // key.
        QVERIFY(KeyedArchiver::archiveRootObject(QVariantMap{{"e1", 1}}, file));
        QCOMPARE(VyroTVWathedSerieEpsions(file).count(), 0);
    }

    void theProcessStoreCreatesItsFolderOnFirstSave() {
        VyroTVWatchedStartTimes &store = VyroTVWatchedStartTimes::singleton();
        QCOMPARE(store.filePath(), DataDiskCache::processCachePathForFile("Watched.db"));
        QVERIFY(!QFile::exists(DataDiskCache::processCachePath()));
        store.setWatched("1", 3);
        QVERIFY(store.save());
        QVERIFY(QFile::exists(store.filePath()));
    }
};

VYRO_TEST_MAIN_CORE(TestWatchedStartTimes)
#include "tst_watchedstarttimes.moc"
