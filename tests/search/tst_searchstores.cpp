/*
 * Drives the search history and the hot word list through their public calls and compares the
 * results with literal lists. For the history, the archive on disk is decoded separately as well,
 * so a change that stays in memory without being written makes a test fail. Most history cases use
 * files in one temporary folder, while the process-wide history uses the process cache folder,
 * which must not exist before its first write.
 */
#include "search/VyroTVHotWords.h"
#include "search/VyroTVSearchRecords.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/KeyedArchiver.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/TempHome.h"

namespace {
// Returns the decoded root as it is, so a test can look at its type as well as its content.
QVariant fileRoot(const QString &path) {
    return KeyedArchiver::unarchiveObjectWithFile(path);
}
// Reads the words from disk without going through a store. A root that can't be converted to a
// list gives an empty result, so an empty answer alone doesn't prove that a list was written.
QStringList fileWords(const QString &path) {
    QStringList words;
    for (const QVariant &v : fileRoot(path).toList())
        words << v.toString();
    return words;
}
} // namespace

class TestSearchStores : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder is shared by all tests of this object, so each test that needs a fresh history
    // picks its own file name.
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    // Order is oldest first. Adding a, b, c, d pushes out a, and adding c again turns b, c, d into
    // b, d, c without dropping a word.
    void historyKeepsTheLastThreeWithRepeatsMovedNewest() {
        const QString file = path("history.db");
        VyroTVSearchRecords store(file);
        for (const char *w : {"a", "b", "c", "d"})
            store.addRecord(QString::fromLatin1(w));
        QCOMPARE(store.getSearchRecords(), QStringList({"b", "c", "d"}));
        QCOMPARE(fileWords(file), QStringList({"b", "c", "d"}));

        // detach() makes sure the text has its own buffer, so the repeat can only be found by
        // comparing text, not by shared data.
        QString typedAgain = QStringLiteral("c"); // another string with the same text
        typedAgain.detach();
        store.addRecord(typedAgain);
        QCOMPARE(store.getSearchRecords(), QStringList({"b", "d", "c"}));
        // Repeating the newest word changes nothing, and the null string added next is ignored
        // rather than stored as an entry.
        store.addRecord("c");
        QCOMPARE(store.getSearchRecords(), QStringList({"b", "d", "c"}));
        store.addRecord(QString());
        QCOMPARE(fileWords(file), QStringList({"b", "d", "c"}));
        QVERIFY(store.isRecorded("d"));
        QVERIFY(!store.isRecorded("a"));

        // Indexes past either end are ignored: with three entries, 5 and -1 leave the file as it
        // was.
        store.removeAtIndex(5);
        store.removeAtIndex(-1);
        QCOMPARE(fileWords(file), QStringList({"b", "d", "c"}));
        store.removeAtIndex(0);
        QCOMPARE(fileWords(file), QStringList({"d", "c"}));

        // The list is now d, c. A range reaching past the end is cut to what exists, so start 1
        // gives only c, and a negative start with 0 gives an empty list.
        QCOMPARE(store.getObjectsByStartPos(1, 9), QStringList({"c"}));
        QCOMPARE(store.getObjectsByStartPos(0, 1), QStringList({"d"}));
        QCOMPARE(store.getObjectsByStartPos(-2, 0), QStringList());

        // Survives a restart.
        QCOMPARE(VyroTVSearchRecords(file).getSearchRecords(), QStringList({"d", "c"}));

        store.clear();
        QVERIFY(store.getSearchRecords().isEmpty());
        // A missing or undecodable file would also turn into an empty list through toList(), so
        // the type check is what shows that clear() wrote a real list.
        QCOMPARE(fileRoot(file).typeId(), int(QMetaType::QVariantList)); // an empty list
        QVERIFY(fileRoot(file).toList().isEmpty());
    }

    void unreadableHistoryFilesGiveAnEmptyHistory_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const QByteArray whole = KeyedArchiver::archivedDataWithRootObject(QVariantList{"x", "y"});
        QTest::newRow("truncated") << whole.chopped(2) << QStringList();
        QTest::newRow("garbage") << QByteArray("\xff\xfe junk", 7) << QStringList();
        QTest::newRow("foreign root")
            << KeyedArchiver::archivedDataWithRootObject(QVariantMap{{"a", 1}}) << QStringList();
        // The number is dropped, leaving p, q, p, r, s. The limit of three then keeps p, r, s, so
        // the later p counts and not the first one.
        QTest::newRow("non-texts and repeats")
            << KeyedArchiver::archivedDataWithRootObject(
                   QVariantList{"p", qlonglong(3), "q", "p", "r", "s"})
            << QStringList{"p", "r", "s"};
    }
    void unreadableHistoryFilesGiveAnEmptyHistory() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        const QString file = path("bad-history.db");
        QFile f(file);
        // Every row reuses this path, and WriteOnly truncates what the previous row left. The file
        // is closed before the store is built so that the bytes are on disk when it loads.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        VyroTVSearchRecords store(file);
        QCOMPARE(store.getSearchRecords(), expected);
        // A bad file must not block later writes: the new word has to reach the disk as the newest
        // entry.
        store.addRecord("new");
        QCOMPARE(fileWords(file).last(), QString("new"));
    }

    void theProcessHistoryCreatesItsFolderOnFirstWrite() {
        VyroTVSearchRecords &store = VyroTVSearchRecords::singleton();
        QCOMPARE(store.filePath(), DataDiskCache::processCachePathForFile("SearchRecords.db"));
        // Checked after the store has been created and asked for its path, so neither step may
        // create the folder. It also needs a cache location that nothing has written to before.
        QVERIFY(!QFile::exists(DataDiskCache::processCachePath()));
        store.addRecord("今天");
        QCOMPARE(fileWords(store.filePath()), QStringList({"今天"}));
    }

    void hotWordsShowTheFirstEight_data() {
        QTest::addColumn<int>("answerSize");
        QTest::addColumn<int>("shown");
        QTest::newRow("twelve") << 12 << 8;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("none") << 0 << 0;
    }
    // With twelve words, w0 to w7 are shown while allHotwords() still holds all twelve. With three
    // or none, the shown list is simply the whole answer.
    void hotWordsShowTheFirstEight() {
        QFETCH(int, answerSize);
        QFETCH(int, shown);
        QStringList answer;
        for (int i = 0; i < answerSize; ++i)
            answer << QStringLiteral("w%1").arg(i);
        VyroTVHotWords words;
        words.addWordFromArray(answer);
        QCOMPARE(words.getHotwords(), answer.mid(0, shown));
        QCOMPARE(words.allHotwords(), answer);
        words.clear();
        QVERIFY(words.allHotwords().isEmpty());
        // clear() empties only the full list, so after twelve words getHotwords() still returns
        // eight while allHotwords() returns none.
        QCOMPARE(words.getHotwords().size(), shown); // the shown words stay
    }
};

VYRO_TEST_MAIN_CORE(TestSearchStores)
#include "tst_searchstores.moc"
