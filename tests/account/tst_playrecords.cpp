/*
 * Checks the play-record store in memory and on disk: order and replacement by key, the trim at
 * save, slices, the archive round trip, damaged files, failed writes and use from several threads.
 * Most tests give a store its own file in a shared temporary folder, and those about persistence
 * open a second store on the same path to see what really reached the disk. Records run from
 * oldest to newest, so position 0 is the oldest. Changes stay in memory until save. One test uses
 * the process-wide store instead, and one maps a server history item without any store.
 */
#include "account/VyroTVPlayRecords.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/KeyedArchiver.h"
#include "NetworkModel/CommUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "support/TempHome.h"

#include <csignal>

#include <sys/resource.h>

namespace {
using Record = VyroTVPlayRecords::Record;

// A null title asks for the default "video N"; an empty but non-null title is kept as given.
Record record(qint64 videoId, const QString &title = {}) {
    auto r = UserPlayRecordVideo::create();
    r->setVideoId(videoId);
    r->setTitle(title.isNull() ? QStringLiteral("video %1").arg(videoId) : title);
    return r;
}

QStringList keys(const QList<Record> &records) {
    QStringList out;
    for (const Record &r : records)
        out << r->key();
    return out;
}

// All keys, oldest first. The end position of a slice is exclusive, so 0 to count covers the whole
// list.
QStringList keys(const VyroTVPlayRecords &store) {
    return keys(store.getObjectsByStartPos(0, store.count()));
}

// Opening with WriteOnly truncates, so an earlier, longer file at the same path leaves no tail
// behind. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

class TestPlayRecords : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // All tests share one folder, so each needs file names of its own; a reused name would load
    // another test's records.
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void addingAVideoAgainReplacesItsRecordAtTheNewestEnd() {
        VyroTVPlayRecords store(path("add.db"));
        auto first = record(1);
        // Only the first record gets an image. Its absence after the second add proves that
        // nothing was carried over from the replaced one.
        first->setImage("http://img/1.jpg");
        store.addRecord(first);
        store.addRecord(record(2));
        store.addRecord(record(3));

        auto again = record(1, "again");
        store.addRecord(again);
        // Record 1 was the oldest; adding it again moves it behind 3 and leaves no second entry.
        QCOMPARE(keys(store), QStringList({"2", "3", "1"}));
        QCOMPARE(store.objectAtKey("1"), again);           // the object itself, not a copy
        QVERIFY(store.objectAtKey("1")->image().isNull()); // replaced, not merged
        QCOMPARE(store.objectAtIndex(store.count() - 1), again);

        store.removeRecord("3");
        store.removeRecord("404"); // not indexed: nothing happens
        QCOMPARE(keys(store), QStringList({"2", "1"}));
        QVERIFY(!store.isRecorded("3"));
        store.removeObject(again);
        QCOMPARE(keys(store), QStringList({"2"}));
        QVERIFY(!store.objectAtKey("1"));
    }

    void saveKeepsTheNewestThousandInListIndexAndFile() {
        const QString file = path("cap.db");
        VyroTVPlayRecords store(file);
        for (int id = 1; id <= 1200; ++id)
            store.addRecord(record(id));
        QCOMPARE(store.count(), 1200); // the trim waits for save
        QVERIFY(store.save());
        QCOMPARE(store.count(), VyroTVPlayRecords::Capacity);
        // Trimming 1200 records to 1000 drops the oldest 200, so 201 becomes the first. The checks
        // around this one make sure the dropped keys have left the index as well as the list.
        QCOMPARE(store.objectAtIndex(0)->key(), QString("201"));
        QVERIFY(!store.isRecorded("200"));
        QVERIFY(!store.objectAtKey("1"));
        QVERIFY(store.isRecorded("201"));

        VyroTVPlayRecords reopened(file);
        QCOMPARE(reopened.count(), VyroTVPlayRecords::Capacity);
        QCOMPARE(keys(reopened), keys(store));
        QVERIFY(!reopened.isRecorded("200"));
        QCOMPARE(reopened.objectAtKey("1200")->title(), QString("video 1200"));
    }

    void slicesArePositionsThatExist_data() {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QStringList>("expected");
        // An end beyond the list is cut back to the count, here from 5 to 3.
        QTest::newRow("past the end") << qint64(0) << qint64(5) << QStringList{"1", "2", "3"};
        QTest::newRow("middle") << qint64(1) << qint64(3) << QStringList{"2", "3"};
        QTest::newRow("empty range") << qint64(2) << qint64(2) << QStringList{};
        QTest::newRow("reversed") << qint64(3) << qint64(1) << QStringList{};
        // A negative start is not moved up to 0; it yields nothing, even though the end lies
        // beyond the list.
        QTest::newRow("negative start") << qint64(-1) << qint64(5) << QStringList{};
        QTest::newRow("beyond") << qint64(5) << qint64(9) << QStringList{};
        // 2^32 + 1 keeps only its low 32 bits and becomes 1, so the slice runs from 1 to 3 and
        // holds the second and third record.
        QTest::newRow("start wraps to 32 bits")
            << (qint64(1) << 32) + 1 << qint64(3) << QStringList{"2", "3"};
    }
    void slicesArePositionsThatExist() {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(QStringList, expected);
        VyroTVPlayRecords store(path("slice.db"));
        for (int id = 1; id <= 3; ++id)
            store.addRecord(record(id));
        const QList<Record> slice = store.getObjectsByStartPos(start, end);
        QCOMPARE(keys(slice), expected);
        store.clear();
        QCOMPARE(slice.size(), expected.size()); // a snapshot, not a view
    }

    void positionsOutsideTheListChangeNothing() {
        VyroTVPlayRecords store(path("bounds.db"));
        store.addRecord(record(1));
        store.addRecord(record(2));
        // With two records the valid positions are 0 and 1, so 2 is the first one past the end.
        // The integer extremes would expose bounds arithmetic that overflows.
        for (int position :
             {-1, 2, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
            QVERIFY(!store.objectAtIndex(position));
            store.removeAtIndex(position);
        }
        QCOMPARE(keys(store), QStringList({"1", "2"}));
        // A valid position removes the record from the list and from the key index together.
        store.removeAtIndex(0);
        QCOMPARE(keys(store), QStringList({"2"}));
        QVERIFY(!store.isRecorded("1"));
    }

    void recordsRoundTripWithTheirStoredFields() {
        const QString file = path("round.db");
        {
            VyroTVPlayRecords store(file);
            auto r = record(77, "标题");
            r->setPlayTime("125");
            r->setDuration("3600");
            r->setIsEnd(true);
            r->setFrom("mac");
            r->setImage("http://img/77.jpg");
            // A new record is stamped with the current time, so a fixed old value is set here to
            // show that loading keeps the stored stamp.
            r->setSaveTime("1700000000.250000");
            store.addRecord(r);
            auto bare = UserPlayRecordVideo::create(); // no video id at all
            store.addRecord(bare);
            QVERIFY(store.save());
        }
        VyroTVPlayRecords store(file);
        // The record without a video id is filed under key "0", yet its id is still null after
        // loading and has not turned into the number 0.
        QCOMPARE(keys(store), QStringList({"77", "0"}));
        auto r = store.objectAtKey("77");
        QCOMPARE(r->title(), QString("标题"));
        QCOMPARE(r->playTime(), QString("125"));
        QCOMPARE(r->duration(), QString("3600"));
        QCOMPARE(r->isEnd().flag(), true);
        QCOMPARE(r->from(), QString("mac"));
        QCOMPARE(r->image(), QString("http://img/77.jpg"));
        QCOMPARE(r->saveTime(), QString("1700000000.250000")); // not stamped anew
        QVERIFY(r->time().isNull());                           // absent stays absent
        QVERIFY(r->videoId().isNumber());
        QVERIFY(store.objectAtKey("0")->videoId().isNull());
    }

    void clearWithoutSaveLeavesTheFile() {
        const QString file = path("clear.db");
        VyroTVPlayRecords store(file);
        store.addRecord(record(5));
        QVERIFY(store.save());
        store.clear();
        QCOMPARE(store.count(), 0);
        // A second store on the same path still finds the record, because clear touched memory
        // only. The following save is what empties the file.
        QCOMPARE(VyroTVPlayRecords(file).count(), 1);
        QVERIFY(store.save());
        QCOMPARE(VyroTVPlayRecords(file).count(), 0);
        QCOMPARE(store.toJsonData(), QByteArray("[]"));
    }

    // Video ids beyond 32 bits are keys of their own: 2^32 + 1 and 1 are two videos, in
    // memory and in the file.
    void videoIdsBeyondThirtyTwoBitsKeepTheirOwnKey() {
        const QString file = path("wide.db");
        const qint64 wide = (qint64(1) << 32) + 1;
        VyroTVPlayRecords store(file);
        store.addRecord(record(1));
        store.addRecord(record(wide));
        QCOMPARE(keys(store), QStringList({"1", "4294967297"}));
        QVERIFY(store.save());
        VyroTVPlayRecords reopened(file);
        QCOMPARE(keys(reopened), QStringList({"1", "4294967297"}));
        // Compares the full 64-bit value after reopening. Cut to 32 bits it would be 1 and collide
        // with the other record.
        QCOMPARE(reopened.objectAtKey("4294967297")->videoId().integer(), wide);
        QCOMPARE(reopened.objectAtKey("1")->title(), QString("video 1"));
    }

    // A write that fails half way (at the file-size limit) answers false and leaves the old
    // file whole; memory keeps the records, and the next write that can succeed stores them.
    void aFailedWriteKeepsTheOldFile() {
        const QString file = path("full.db");
        VyroTVPlayRecords store(file);
        store.addRecord(record(1));
        QVERIFY(store.save());
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray before = old.readAll();
        old.close();
        for (int id = 2; id <= 300; ++id)
            store.addRecord(record(id));

        // The file-size limit applies to the whole process, so the old values are kept and put
        // back right after the one save under test.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Leaves room for the old file's size plus 256 bytes: enough to start writing, too little
        // for 300 records. Only the soft limit is lowered, because an unprivileged process may
        // raise that one again.
        small.rlim_cur = rlim_t(before.size() + 256);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // fail the write, not the process
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is stored and checked later. A failing QVERIFY returns at once and would
        // leave the limit and the ignored signal in force for the following tests.
        const bool saved300 = store.save();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved300);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
        // The trailing wildcard also matches a leftover partial or temporary file named after the
        // store file, hidden entries included; only the original may remain.
        QCOMPARE(QDir(m_dir.path()).entryList({"full.db*"}, QDir::Files | QDir::Hidden),
                 QStringList{"full.db"});
        QCOMPARE(store.count(), 300);
        QVERIFY(store.save());
        QCOMPARE(VyroTVPlayRecords(file).count(), 300);
    }

    void damagedFilesOpenAsAnEmptyStore_data() {
        QTest::addColumn<QByteArray>("bytes");
        VyroTVPlayRecords good(path("good.db"));
        good.addRecord(record(1));
        good.addRecord(record(2));
        QVERIFY(good.save());
        QFile f(good.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A real archive supplies the damaged samples, so the cuts at half its length and one byte
        // before its end hit genuine data.
        const QByteArray whole = f.readAll();
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("truncated") << whole.left(whole.size() / 2);
        QTest::newRow("one byte short") << whole.chopped(1);
        // The length is given explicitly because the text contains a zero byte, where a plain C
        // string would end: 21 characters plus the two raw bytes make 23.
        QTest::newRow("garbage") << QByteArray("not an archive at all\x00\xff", 23);
        // A well-formed archive whose root is a string instead of a list, so decoding succeeds and
        // only the type of the root is wrong.
        QTest::newRow("foreign root")
            << KeyedArchiver::archivedDataWithRootObject(QStringLiteral("hello"));
    }
    void damagedFilesOpenAsAnEmptyStore() {
        QFETCH(QByteArray, bytes);
        const QString file = path("damaged.db");
        QVERIFY(writeFile(file, bytes));
        VyroTVPlayRecords store(file);
        QCOMPARE(store.count(), 0);
        store.addRecord(record(9));
        QVERIFY(store.save()); // the next save replaces the file
        QCOMPARE(keys(VyroTVPlayRecords(file)), QStringList({"9"}));
    }

    void foreignElementsAndRepeatedKeysInAFileAreDropped() {
        const QString file = path("mixed.db");
        // Written with the archiver directly, since the store replaces repeated keys itself and
        // would not produce such a file.
        const QVariantList root{QVariant::fromValue(ArchivablePtr(record(1, "old"))),
                                QStringLiteral("stray text"),
                                QVariant::fromValue(ArchivablePtr(record(2))),
                                QVariant::fromValue(ArchivablePtr(record(1, "new")))};
        QVERIFY(KeyedArchiver::archiveRootObject(root, file));
        VyroTVPlayRecords store(file);
        // For a repeated key the later element wins and keeps its later place, so "new" comes
        // after 2 and "old" is gone.
        QCOMPARE(keys(store), QStringList({"2", "1"}));
        QCOMPARE(store.objectAtKey("1")->title(), QString("new"));
        store.removeRecord("1");
        // Exactly one record left means that the dropped duplicate was not still sitting in the
        // list without an index entry.
        QCOMPARE(store.count(), 1);
    }

    void serverHistoryItemsMapOnlyTheirFiveKeys() {
        // Nine keys are sent, but only videoId, title, time, from and image are mapped. The other
        // four must leave no trace in the record.
        const QByteArray json = R"({"videoId": 31, "title": "t", "time": "昨天", "from": "ios",
            "image": "i", "playTime": "99", "duration": "100", "isEnd": 1, "saveTime": "1"})";
        const MappingResult m = UserPlayRecordVideo::restObjectMapping()->_processObject(
            QJsonDocument::fromJson(json).object());
        QVERIFY2(!m.failed(), qPrintable(m.error));
        auto r = m.as<UserPlayRecordVideo>();
        QCOMPARE(r->key(), QString("31"));
        QCOMPARE(r->time(), QString("昨天"));
        QCOMPARE(r->from(), QString("ios"));
        QVERIFY(r->playTime().isNull());
        QVERIFY(r->duration().isNull());
        QVERIFY(r->isEnd().isNull());
        QVERIFY(r->saveTime() != QString("1")); // stamped by the constructor
        const double stamp = r->saveTime().toDouble();
        // The stamp is in seconds since the epoch; a minute of tolerance covers a slow run.
        QVERIFY(qAbs(stamp - QDateTime::currentMSecsSinceEpoch() / 1000.0) < 60);
        // Everything after the decimal point: six digits, as in 1700000000.250000.
        QCOMPARE(r->saveTime().section('.', 1).size(), 6);
    }

    void theProcessStoreLivesInTheCachesFolderAndCreatesIt() {
        VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
        QCOMPARE(store.filePath(), DataDiskCache::processCachePathForFile("PlayRecords3.db"));
        QVERIFY(store.filePath().startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
        // Has to be checked before the first save, which creates the folder.
        QVERIFY(!QFile::exists(DataDiskCache::processCachePath()));
        // From here on havePlayRecords follows the process store: false while it is empty, true
        // once a record is added.
        VyroTVPlayRecords::answerPlayRecordsQuery();
        QVERIFY(!CommUtils::havePlayRecords());
        store.addRecord(record(3));
        QVERIFY(CommUtils::havePlayRecords());
        QVERIFY(store.save());
        QVERIFY(QFile::exists(store.filePath()));
    }

    void anyThreadMayAddAndSave() {
        const QString file = path("threads.db");
        VyroTVPlayRecords store(file);
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t)
            threads << QThread::create([&store, t] {
                for (int i = 0; i < 300; ++i) {
                    // Each thread cycles through 50 ids in a range of its own, such as 1000 to
                    // 1049 for thread 1. Later rounds replace existing records while the other
                    // threads add theirs.
                    store.addRecord(record(t * 1000 + i % 50));
                    if (i % 30 == 0)
                        store.save();
                    // The two counts are read separately and other threads may add in between, and
                    // with fewer than 20 records the start is negative. The slice has to cope with
                    // both.
                    store.getObjectsByStartPos(store.count() - 20, store.count());
                }
            });
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            QVERIFY(t->wait(20000));
            delete t;
        }
        // Four threads with 50 distinct ids each make 200, well under the capacity, so no trim at
        // save can hide a lost or doubled record.
        QCOMPARE(store.count(), 200);
        QVERIFY(store.save());
        QCOMPARE(VyroTVPlayRecords(file).count(), 200);
    }
};

VYRO_TEST_MAIN_CORE(TestPlayRecords)
#include "tst_playrecords.moc"
