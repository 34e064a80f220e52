/*
 * Exercises the JSON answer cache from outside: answers built from envelope text are saved under a
 * key, then read back through the cache, through the raw file and through the log. The tests tell
 * objects in memory from bytes on disk by comparing pointers for the first and archive bytes for
 * the second. Some use the shared singleton, others build a cache of their own to control what it
 * already holds in memory. One recording logger, attached before the first test and emptied before
 * each, supplies the log lines.
 */
#include "BaseKit/utils/KeyedArchiver.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "NetworkModel/NetworkModel.h"
#include "platform/LogFacility.h"
#include "platform/LogRedaction.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>

#include "JsonTestSupport.h"
#include "support/TempHome.h"

namespace {

// Keeps log lines for the tests to search. The first 25 characters are cut off, so that
// entriesSurviveARestart can match a whole line starting at its message.
class RecordingLogger : public Logger {
public:
    void write(const QString &line) override { lines << line.mid(25); }
    QStringList lines;
};

} // namespace

// Each test has keys of its own, because a saved entry stays on disk for the tests after it. A
// reused key could turn an expected "no file yet" into an unchanged answer.
class TestJsonDataCache : public QObject {
    Q_OBJECT
    std::shared_ptr<RecordingLogger> m_log = std::make_shared<RecordingLogger>();

private slots:
    void initTestCase() {
        LogChannel &channel = LogFacility::channel(NetworkModel::kLogChannel);
        channel.setMask(LogFlagError | LogFlagDebug);
        channel.addLogger(m_log);
    }
    void init() { m_log->lines.clear(); }

    void fileNamesFollowTheKey() {
        auto &cache = JsonDataCache::singleton();
        QCOMPARE(cache.cachePath(), qEnvironmentVariable("XDG_CACHE_HOME") + "/VyroTV/JSONCache");
        QVERIFY(QDir(cache.cachePath()).exists());
        const QString url = "http://127.0.0.1/v1/channel/getMinorList?a=1";
        const QString md5 = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
        QCOMPARE(cache.cachePathForKey(url),
                 cache.cachePath() + "/" + md5 + "." + QCoreApplication::applicationVersion());
        // A key in this form gets the bare 32 hex digits as its file name, without the application
        // version that follows the digits for the URL key above.
        const QString moduleKey = "Method:GET Url:http://h/e Argument:";
        const QString name = QFileInfo(cache.cachePathForKey(moduleKey)).fileName();
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(name).hasMatch());
        // No path at all for an empty key, which is why anEmptyKeyLivesInMemoryOnly can expect its
        // entry only from memory.
        QVERIFY(cache.cachePathForKey("").isEmpty());
    }

    void changeTestComparesArchiveBytes() {
        auto &cache = JsonDataCache::singleton();
        const QString key = "http://h/change";
        const QVariant a = mapEnvelope(envelope(200, "{\"v\":1}"));
        QVERIFY(cache.needUpdateCacheWithData(a, key)); // no file yet
        QVERIFY(cache.saveData(a, key));
        QVERIFY(!cache.needUpdateCacheWithData(a, key));
        // A separately mapped object with equal content counts as unchanged: content decides, not
        // identity.
        QVERIFY(!cache.needUpdateCacheWithData(mapEnvelope(envelope(200, "{\"v\":1}")), key));
        QVERIFY(cache.needUpdateCacheWithData(mapEnvelope(envelope(200, "{\"v\":2}")), key));
        // With the file gone the same answer is a change again, although it was saved before: the
        // verdict rests on the disk.
        QFile::remove(cache.cachePathForKey(key));
        QVERIFY(cache.needUpdateCacheWithData(a, key));
        QVERIFY(!cache.needUpdateCacheWithData(QVariant(), key));
    }

    // The road's one-archive form: saves exactly when the change test says so.
    void saveIfChangedSavesOnlyChangedAnswers() {
        JsonDataCache cache(QCoreApplication::applicationName() + "/JSONCache");
        const QString key = "http://h/save-if-changed";
        const QString path = cache.cachePathForKey(key);
        // Gives empty bytes when the file can't be opened, so a missing file fails the comparisons
        // with an archive.
        const auto fileBytes = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QVariant a = mapEnvelope(envelope(200, "{\"v\":1}"));
        const QVariant b = mapEnvelope(envelope(200, "{\"v\":2}"));
        QVERIFY(cache.saveDataIfChanged(a, key)); // no file yet
        QCOMPARE(fileBytes(), KeyedArchiver::archivedDataWithRootObject(a));
        QCOMPARE(cache.loadFromDiskWithKey(key).value<ArchivablePtr>(), a.value<ArchivablePtr>());

        const QVariant sameAgain = mapEnvelope(envelope(200, "{\"v\":1}"));
        QVERIFY(!cache.saveDataIfChanged(sameAgain, key));
        // Unchanged: the cache keeps handing out the object it had.
        QCOMPARE(cache.loadFromDiskWithKey(key).value<ArchivablePtr>(), a.value<ArchivablePtr>());

        QVERIFY(cache.saveDataIfChanged(b, key));
        QCOMPARE(fileBytes(), KeyedArchiver::archivedDataWithRootObject(b));
        QCOMPARE(cache.loadFromDiskWithKey(key).value<ArchivablePtr>(), b.value<ArchivablePtr>());

        QVERIFY(!cache.saveDataIfChanged(QVariant(), key));
        QCOMPARE(fileBytes(), KeyedArchiver::archivedDataWithRootObject(b));

        // A changed answer can be handed on before its file is written: the callback sees the
        // new object in memory and the old file; an unchanged one calls nothing.
        int calls = 0;
        ArchivablePtr inMemory;
        QByteArray onDisk;
        // Runs in the middle of the save and loads from the same cache, so a save that held a
        // non-recursive lock across this call would hang here.
        const auto beforeWrite = [&] {
            ++calls;
            inMemory = cache.loadFromDiskWithKey(key).value<ArchivablePtr>();
            onDisk = fileBytes();
        };
        // The file holds b at this point: the callback must find a in memory and b on disk, and
        // only after the return does the file hold a.
        QVERIFY(cache.saveDataIfChanged(a, key, beforeWrite));
        QCOMPARE(calls, 1);
        QCOMPARE(inMemory, a.value<ArchivablePtr>());
        QCOMPARE(onDisk, KeyedArchiver::archivedDataWithRootObject(b));
        QCOMPARE(fileBytes(), KeyedArchiver::archivedDataWithRootObject(a));
        QVERIFY(!cache.saveDataIfChanged(a, key, beforeWrite));
        QCOMPARE(calls, 1);
    }

    // The change test and the save are one step: two operations saving one new answer for
    // a key at the same moment see one change between them, so it is delivered once. (A
    // long key makes the name of its file slow to work out: time enough for the other save
    // to come between a change test and its save, were they apart.)
    void twoSavesOfOneAnswerSeeOneChange() {
        auto &cache = JsonDataCache::singleton();
        const QVariant answer = mapEnvelope(envelope(200, "{\"v\":\"both\"}"));
        int doubled = 0;
        for (int round = 0; round < 3; ++round) {
            // The round number makes a fresh key, so every round starts without a file and one of
            // the two saves has to report a change.
            const QString key =
                QStringLiteral("http://race/%1/").arg(round) + QString(2'000'000, QLatin1Char('k'));
            std::atomic<int> ready{0};
            std::atomic<int> changed{0};
            const auto save = [&] {
                ++ready;
                // Both threads spin until the count reaches 2, so that neither save gets a head
                // start.
                while (ready.load() < 2) {
                }
                if (cache.saveDataIfChanged(answer, key))
                    ++changed;
            };
            QThread *other = QThread::create(save);
            other->start();
            save();
            QVERIFY(other->wait(10000));
            delete other;
            QVERIFY(changed.load() >= 1);
            // One reported change adds 0; if both saves report one, changed is 2 and this adds 1.
            doubled += changed.load() - 1;
        }
        QCOMPARE(doubled, 0);
    }

    void entriesSurviveARestart() {
        const QString key = "http://h/restart?ticket=SECRET&x=1";
        const QByteArray json = envelope(200, "[\"a\",\"b\"]");
        {
            // This cache is gone before the second is built, so the second can get the entry only
            // from the file.
            JsonDataCache first(QCoreApplication::applicationName() + "/JSONCache");
            QVERIFY(first.saveData(mapEnvelope(json), key));
        }
        JsonDataCache second(QCoreApplication::applicationName() + "/JSONCache");
        const QVariant loaded = second.loadFromDiskWithKey(key);
        QVERIFY(loaded.value<ArchivablePtr>());
        QCOMPARE(KeyedArchiver::archivedDataWithRootObject(loaded),
                 KeyedArchiver::archivedDataWithRootObject(mapEnvelope(json)));
        // Later loads give the very same object.
        QCOMPARE(second.loadFromDiskWithKey(key).value<ArchivablePtr>(),
                 loaded.value<ArchivablePtr>());
        // The key is logged without the ticket's value.
        QVERIFY(m_log->lines.contains(
            "-[JsonDataCache loadFromDiskWithKey:] start.key = http://h/restart?ticket=&x=1"));
        for (const QString &line : std::as_const(m_log->lines))
            QVERIFY2(!line.contains("SECRET"), qPrintable(line));
    }

    void aCorruptFileIsAMiss() {
        const QString key = "http://h/corrupt";
        // One cache serves both rounds: the second round must log its own exception, so a failed
        // load may not be remembered as an answer.
        JsonDataCache cache(QCoreApplication::applicationName() + "/JSONCache");
        for (const QByteArray &bytes :
             {QByteArray("not an archive"),
              KeyedArchiver::archivedDataWithRootObject(mapEnvelope(envelope(200, "{}")))
                  .left(7)}) {
            // Written straight to the entry's path, past the cache, which therefore has no good
            // object in memory to fall back on. The second round overwrites the first's bytes with
            // a real archive cut to 7 bytes.
            QFile f(cache.cachePathForKey(key));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            m_log->lines.clear();
            QVERIFY(cache.loadFromDiskWithKey(key).isNull());
            QVERIFY(m_log->lines.filter("*** load json object exception = ").size() == 1);
            // A failed load leaves before its closing log line.
            QVERIFY(m_log->lines.filter("end.key").isEmpty());
        }
    }

    void anEmptyKeyLivesInMemoryOnly() {
        JsonDataCache cache(QCoreApplication::applicationName() + "/JSONCache");
        const QVariant a = mapEnvelope(envelope(200, "{}"));
        cache.saveData(a, "");
        QCOMPARE(cache.loadFromDiskWithKey("").value<ArchivablePtr>(), a.value<ArchivablePtr>());
    }
};

VYRO_TEST_MAIN_CORE(TestJsonDataCache)
#include "tst_jsondatacache.moc"
