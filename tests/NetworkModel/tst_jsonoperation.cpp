#include "BaseKit/utils/KeyedArchiver.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "platform/HttpClient.h"
#include "platform/HttpTask.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include "JsonTestSupport.h"
#include "support/FakeService.h"
#include "support/TempHome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps every worker of the global thread pool busy until release() (or its end).
class BusyWorkers {
public:
    BusyWorkers() {
        for (int i = 0; i < m_count; ++i)
            QThreadPool::globalInstance()->start([state = m_state] {
                state->started.release();
                state->release.acquire();
            });
    }
    ~BusyWorkers() { release(); }
    bool allBusy() { return m_state->started.tryAcquire(m_count, 5000); }
    void release() { m_state->release.release(std::exchange(m_count, 0)); }

private:
    struct State {
        QSemaphore started, release;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    int m_count = QThreadPool::globalInstance()->maxThreadCount();
};

std::shared_ptr<MacJsonData> envelopeOf(const QVariant &v) {
    return std::dynamic_pointer_cast<MacJsonData>(v.value<ArchivablePtr>());
}

} // namespace

class TestJsonOperation : public QObject {
    Q_OBJECT

    FakeService m_service;

    std::shared_ptr<MacJsonHttpOperation> operation(QObject *delegate, const QString &path,
                                                    bool cache, double timeout = 0) {
        HttpRequest request;
        request.url = m_service.url(path);
        request.timeoutInterval = timeout;
        return std::make_shared<MacJsonHttpOperation>(
            delegate, request, MacJsonData::restObjectMapping(), request.url.toString(), cache);
    }

    // Starts an operation and waits until it has reported its network outcome (or nothing).
    QList<DeliveredCall> run(const QString &path, bool cache, double timeout = 0) {
        RecordingDelegate delegate;
        auto op = operation(&delegate, path, cache, timeout);
        op->startOperation();
        if (!QTest::qWaitFor([&] { return op->isFinished(); }, 10000))
            qWarning("operation did not finish");
        QTest::qWait(20); // anything late would show now
        for (const auto &c : delegate.calls)
            if (c.operation != op.get())
                qWarning("callback for another operation");
        return delegate.calls;
    }

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }

    void deliveryRule_data() {
        QTest::addColumn<bool>("cacheOn");
        QTest::addColumn<QByteArray>("cachedAnswer"); // null: no entry
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected"); // "cached", "network"
        QTest::addColumn<QString>("fileAfter");    // "none", "cached", "answer"

        const QByteArray a = envelope(200, "{\"v\":1}");
        const QByteArray b = envelope(200, "{\"v\":2}");
        const QByteArray invalid = envelope(500, "{\"v\":3}");
        QTest::newRow("off, valid")
            << false << QByteArray() << a << QStringList{"network"} << "none";
        QTest::newRow("off, entry, changed")
            << false << a << b << QStringList{"network"} << "cached";
        QTest::newRow("off, invalid")
            << false << QByteArray() << invalid << QStringList{"network"} << "none";
        QTest::newRow("on, no entry, valid")
            << true << QByteArray() << a << QStringList{"network"} << "answer";
        QTest::newRow("on, entry, changed")
            << true << a << b << QStringList{"cached", "network"} << "answer";
        QTest::newRow("on, entry, unchanged")
            << true << a << a << QStringList{"cached"} << "answer";
        QTest::newRow("on, entry, invalid")
            << true << a << invalid << QStringList{"cached"} << "cached";
        QTest::newRow("on, no entry, invalid")
            << true << QByteArray() << invalid << QStringList{"network"} << "none";
    }
    void deliveryRule() {
        QFETCH(bool, cacheOn);
        QFETCH(QByteArray, cachedAnswer);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        QFETCH(QString, fileAfter);

        const QString path = "/rule/" + QString::number(qHash(QString(QTest::currentDataTag())));
        const QString key = m_service.url(path).toString();
        auto &cache = JsonDataCache::singleton();
        ArchivablePtr cachedObject;
        if (!cachedAnswer.isNull()) {
            const QVariant cached = mapEnvelope(cachedAnswer);
            QVERIFY(cache.saveData(cached, key));
            cachedObject = cached.value<ArchivablePtr>();
        }
        m_service.route("GET", path, FakeResponse::json(answer));

        const QList<DeliveredCall> calls = run(path, cacheOn);
        QStringList kinds;
        for (const auto &c : calls) {
            QVERIFY(c.onMainThread);
            QVERIFY(!c.error);
            QVERIFY(envelopeOf(c.object));
            // The cache hands out the very object it holds; a network answer is a new one.
            kinds << (cachedObject && c.object.value<ArchivablePtr>() == cachedObject ? "cached"
                                                                                      : "network");
        }
        QCOMPARE(kinds, expected);
        // The last delivery is the server's answer whenever the network answer was delivered.
        if (expected.last() == "network")
            QCOMPARE(KeyedArchiver::archivedDataWithRootObject(calls.last().object),
                     KeyedArchiver::archivedDataWithRootObject(mapEnvelope(answer)));

        // A changed answer reaches its delegate before its file is written, and the cache
        // stays locked until the write ends: a read through the cache waits for it.
        cache.loadFromDiskWithKey(key);
        QFile file(cache.cachePathForKey(key));
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QByteArray expectedBytes =
            fileAfter == "none" ? QByteArray()
                                : KeyedArchiver::archivedDataWithRootObject(
                                      mapEnvelope(fileAfter == "cached" ? cachedAnswer : answer));
        QCOMPARE(bytes, expectedBytes);
    }

    void failuresReachTheDelegate_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("objectKind"); // "raw", "none"
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("code");
        QTest::newRow("201 JSON: raw, no error") << 201 << envelope(200, "{}") << "raw"
                                                 << "" << 0;
        QTest::newRow("201 not JSON: raw, parser error") << 201 << QByteArray("<html>") << "raw"
                                                         << "NSCocoaErrorDomain" << 3840;
        QTest::newRow("200 not JSON: raw, parser error") << 200 << QByteArray("oops") << "raw"
                                                         << "NSCocoaErrorDomain" << 3840;
        QTest::newRow("200 empty body") << 200 << QByteArray("") << "none"
                                        << "zelk.json.parse" << 0;
        QTest::newRow("200 list on an object table") << 200 << QByteArray("[1,2]") << "none"
                                                     << "zelk.json.mapping" << 0;
        QTest::newRow("404") << 404 << envelope(404, "{}") << "none"
                             << "NSURLErrorDomain" << HttpError::kBadServerResponse;
        QTest::newRow("503") << 503 << QByteArray() << "none"
                             << "NSURLErrorDomain" << HttpError::kBadServerResponse;
    }
    void failuresReachTheDelegate() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, objectKind);
        QFETCH(QString, domain);
        QFETCH(int, code);
        const QString path = "/fail/" + QString::number(qHash(QString(QTest::currentDataTag())));
        m_service.route("GET", path, FakeResponse::text(body, status));
        for (bool cacheOn : {false, true}) {
            const QList<DeliveredCall> calls = run(path, cacheOn);
            QCOMPARE(calls.size(), 1);
            QVERIFY(calls[0].onMainThread);
            QCOMPARE(calls[0].error.domain, domain);
            QCOMPARE(calls[0].error.code, code);
            if (objectKind == "raw")
                QCOMPARE(calls[0].object.toByteArray(), body);
            else
                QVERIFY(calls[0].object.isNull());
            if (domain == "zelk.json.parse")
                QCOMPARE(calls[0].error.text, QString("json parse exception."));
            if (domain == "zelk.json.mapping")
                QCOMPARE(calls[0].error.text, QString("json mapping exception."));
        }
        QVERIFY(!QFile::exists(
            JsonDataCache::singleton().cachePathForKey(m_service.url(path).toString())));
    }

    void transportFailuresCarryTheirCodes() {
        m_service.route(
            "GET", "/cut",
            FakeResponse::json(envelope(200, "{\"long\":\"0123456789\"}")).truncateAfter(5));
        m_service.route("GET", "/hang", FakeResponse::hanging());
        const auto cut = run("/cut", true);
        QCOMPARE(cut.size(), 1);
        QCOMPARE(cut[0].error.code, HttpError::kNetworkConnectionLost);
        const auto hang = run("/hang", false, 0.3);
        QCOMPARE(hang.size(), 1);
        QCOMPARE(hang[0].error.code, HttpError::kTimedOut);

        // An answer that never ends fails at the road's deadline (60 s, 1.2 s under this
        // scale) although it is never idle, and one too large as it passes the road's cap;
        // neither reaches the parser.
        m_service.route("GET", "/endless",
                        FakeResponse::json("{\"err_code\":200").endless().throttle(20000));
        m_service.route("GET", "/flood",
                        FakeResponse::json("{\"err_code\":200").endless().throttle(16 << 20));
        HttpTask::setTimeoutScale(0.02);
        const auto endless = run("/endless", true, 1000);
        HttpTask::setTimeoutScale(1);
        QCOMPARE(endless.size(), 1);
        QCOMPARE(endless[0].error.code, HttpError::kTimedOut);
        const auto flood = run("/flood", false);
        QCOMPARE(flood.size(), 1);
        QCOMPARE(flood[0].error.code, HttpError::kDataLengthExceedsMaximum);
        QVERIFY(flood[0].object.isNull());

        // A compressed answer counts as it unpacks, and an authentication answer's body like
        // any other's: each fails as it passes the cap, not at a time-out.
        m_service.route("GET", "/bomb", FakeResponse::gzipBomb(64 << 20));
        m_service.route("GET", "/unauthorized",
                        FakeResponse::json("{", 401)
                            .header("WWW-Authenticate", "Basic realm=\"VyroTV\"")
                            .endless()
                            .throttle(16 << 20));
        for (const char *path : {"/bomb", "/unauthorized"}) {
            QElapsedTimer clock;
            clock.start();
            const auto capped = run(path, false);
            QCOMPARE(capped.size(), 1);
            QCOMPARE(capped[0].error.code, HttpError::kDataLengthExceedsMaximum);
            QVERIFY2(clock.elapsed() < 5000, path);
        }
    }

    // Six pictures trickling from the API's server hold no connection the API road needs: its
    // answer comes in its usual time.
    void anAnswerIsNotHeldBehindSlowPicturesFromItsServer() {
        m_service.routePrefix(
            "GET", "/slow-picture",
            FakeResponse::bytes(QByteArray(64 * 1024, 'p'), "image/png").throttle(64));
        m_service.route("GET", "/beside", FakeResponse::json(envelope(200, "{}")));
        QList<QPointer<HttpTask>> pictures;
        for (int i = 0; i < 6; ++i) {
            HttpRequest picture; // the shared budget, as the picture road's requests
            picture.url = m_service.url(QString("/slow-picture%1").arg(i));
            picture.readErrorBody = false;
            pictures << HttpClient::shared().start(picture);
        }
        for (int i = 0; i < 6; ++i)
            QVERIFY(m_service.waitForRequest(QString("/slow-picture%1").arg(i)));
        QElapsedTimer clock;
        clock.start();
        const auto calls = run("/beside", false);
        const qint64 took = clock.elapsed();
        for (const QPointer<HttpTask> &picture : std::as_const(pictures))
            if (picture)
                picture->cancel();
        QTRY_COMPARE(HttpTask::tasksInFlight(), 0);
        QCOMPARE(calls.size(), 1);
        QVERIFY(!calls[0].error);
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    }

    void cancelReportsLaterToTheDelegateItWasBuiltWith() {
        m_service.route("GET", "/slow", FakeResponse::json(envelope(200, "{}")).delayed(300));
        for (bool cacheOn : {false, true}) {
            RecordingDelegate delegate;
            auto op = operation(&delegate, "/slow", cacheOn);
            op->startOperation();
            op->cancel();
            op->setDelegate(nullptr); // what screens do; the report still comes
            QVERIFY(delegate.calls.isEmpty());
            QTRY_COMPARE(delegate.calls.size(), 1);
            QCOMPARE(delegate.calls[0].error.code, HttpError::kCancelled);
            QVERIFY(delegate.calls[0].onMainThread);
            QTest::qWait(400);
            QCOMPARE(delegate.calls.size(), 1);
        }
    }

    // The request goes out while the cached answer is still being read: a network outcome
    // that comes first waits, so the cached answer is still delivered first, and a cancel in
    // the meantime still ends in one cancellation.
    void aNetworkAnswerBeforeTheCachedOneWaitsForIt() {
        for (bool cancelMeanwhile : {false, true}) {
            const QString path = QString("/early/%1").arg(cancelMeanwhile);
            const QString key = m_service.url(path).toString();
            const QVariant cached = mapEnvelope(envelope(200, "{\"v\":1}"));
            QVERIFY(JsonDataCache::singleton().saveData(cached, key));
            const QByteArray answer = envelope(200, "{\"v\":2}");
            m_service.route("GET", path, FakeResponse::json(answer));

            // Every worker thread busy: the cached answer cannot be read yet.
            BusyWorkers busy;
            QVERIFY(busy.allBusy());

            RecordingDelegate delegate;
            auto op = operation(&delegate, path, true);
            op->startOperation();
            QVERIFY(m_service.waitForRequest(path));
            QTest::qWait(100); // the answer is in, and held
            QVERIFY(delegate.calls.isEmpty());
            if (cancelMeanwhile)
                op->cancel();
            busy.release();
            QTRY_VERIFY(op->isFinished());
            QTest::qWait(20);

            QCOMPARE(delegate.calls.size(), 2);
            QCOMPARE(delegate.calls[0].object.value<ArchivablePtr>(),
                     cached.value<ArchivablePtr>());
            QFile file(JsonDataCache::singleton().cachePathForKey(key));
            QVERIFY(file.open(QIODevice::ReadOnly));
            if (cancelMeanwhile) {
                QCOMPARE(delegate.calls[1].error.code, HttpError::kCancelled);
                QCOMPARE(file.readAll(), KeyedArchiver::archivedDataWithRootObject(cached));
            } else {
                QVERIFY(!delegate.calls[1].error);
                QCOMPARE(KeyedArchiver::archivedDataWithRootObject(delegate.calls[1].object),
                         KeyedArchiver::archivedDataWithRootObject(mapEnvelope(answer)));
                QCOMPARE(file.readAll(),
                         KeyedArchiver::archivedDataWithRootObject(mapEnvelope(answer)));
            }
        }
    }

    // A cancel that comes after the answer arrived but before it was handed over is the
    // operation's one report (-999, not the answer), and the answer is not written to the
    // cache: a page that starts the same request again must not find it there and count its
    // own answer as unchanged. Here every worker is busy while the answer arrives and the
    // cancel comes; with the cache on the cached answer came first, and without it the
    // answer is large enough to be read on a worker.
    void aCancelAfterTheAnswerArrivedIsTheOneReportAndWritesNothing() {
        for (bool cacheOn : {true, false}) {
            const QString path = QString("/late-cancel/%1").arg(cacheOn);
            const QString key = m_service.url(path).toString();
            const QVariant cached = mapEnvelope(envelope(200, "{\"v\":1}"));
            if (cacheOn)
                QVERIFY(JsonDataCache::singleton().saveData(cached, key));
            const QByteArray answer = envelope(
                200, "{\"v\":\"" +
                         QByteArray(cacheOn ? 10 : JsonHttpOperation::kMainThreadAnswerLimit, 'x') +
                         "\"}");
            // The service answers when the test says so.
            auto gate = std::make_shared<QSemaphore>();
            m_service.route("GET", path, [gate, answer](const FakeRequest &) {
                gate->tryAcquire(1, 10000);
                return FakeResponse::json(answer);
            });
            QTRY_COMPARE(HttpTask::tasksInFlight(), 0);

            RecordingDelegate delegate;
            auto op = operation(&delegate, path, cacheOn);
            op->startOperation();
            QVERIFY(m_service.waitForRequest(path));
            if (cacheOn)
                QTRY_COMPARE(delegate.calls.size(), 1); // the cached answer

            BusyWorkers busy;
            QVERIFY(busy.allBusy());
            gate->release();
            QTRY_COMPARE(HttpTask::tasksInFlight(), 0); // the answer is in, waiting for a worker
            op->cancel();
            busy.release();
            QTRY_VERIFY(op->isFinished());
            QTest::qWait(50);

            QCOMPARE(delegate.calls.size(), cacheOn ? 2 : 1);
            QCOMPARE(delegate.calls.last().error.code, HttpError::kCancelled);
            QVERIFY(delegate.calls.last().object.isNull());
            QFile file(JsonDataCache::singleton().cachePathForKey(key));
            if (cacheOn) {
                QCOMPARE(JsonDataCache::singleton().loadFromDiskWithKey(key).value<ArchivablePtr>(),
                         cached.value<ArchivablePtr>());
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), KeyedArchiver::archivedDataWithRootObject(cached));
            } else {
                QVERIFY(!file.exists());
            }
        }
    }

    // A cancel that comes while the answer's change test runs, after it began and before
    // anything is saved, still stops the save: the cache holds neither the answer nor its
    // file. The key's file is a pipe, so the change test waits for the bytes the test
    // writes, and the test cancels while it waits (the first reader, the cached answer's
    // load, gets an archive through it).
    void aCancelDuringTheChangeTestWritesNothing() {
        const QString path = QStringLiteral("/cancel-in-the-change-test");
        const QString key = m_service.url(path).toString();
        const QString file = JsonDataCache::singleton().cachePathForKey(key);
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        m_service.route("GET", path, FakeResponse::json(envelope(200, "{\"v\":2}")));
        // Opens the pipe once a reader has it open, as a writer that does not block (once:
        // QTRY_VERIFY asks again after it held).
        int writer = -1;
        const auto openWriter = [&] {
            if (writer < 0)
                writer = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK);
            return writer >= 0;
        };

        RecordingDelegate delegate;
        auto op = operation(&delegate, path, true);
        op->startOperation();
        const QVariant cached = mapEnvelope(envelope(200, "{\"v\":1}"));
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(cached);
        QTRY_VERIFY(openWriter()); // the cached answer's load
        QCOMPARE(::write(writer, archive.constData(), size_t(archive.size())),
                 ssize_t(archive.size()));
        ::close(std::exchange(writer, -1));
        QTRY_COMPARE(delegate.calls.size(), 1);
        QTRY_VERIFY(openWriter()); // the change test of the network answer
        op->cancel();
        QCOMPARE(::write(writer, "other", 5), ssize_t(5));
        ::close(std::exchange(writer, -1));
        QTRY_VERIFY(op->isFinished());

        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &st), 0);
        QVERIFY2(S_ISFIFO(st.st_mode), "the cancelled answer was saved to its file");
        // The memory holds what was loaded, not the cancelled answer.
        QCOMPARE(KeyedArchiver::archivedDataWithRootObject(
                     JsonDataCache::singleton().loadFromDiskWithKey(key)),
                 archive);
        QTRY_COMPARE(delegate.calls.size(), 2);
        QCOMPARE(delegate.calls.last().error.code, HttpError::kCancelled);
        QFile::remove(file);
    }

    // Small answers without the cache are handled on the main thread, larger ones on a
    // worker: both reach the delegate the same way.
    void answersOnEitherSideOfTheMainThreadLimitArriveWhole() {
        for (qsizetype size : {qsizetype(1000), JsonHttpOperation::kMainThreadAnswerLimit + 1}) {
            const QString path = QString("/size/%1").arg(size);
            QByteArray text(size, 'x');
            QByteArray answer = envelope(200, "{\"text\":\"\"}");
            text.chop(answer.size());
            answer = envelope(200, "{\"text\":\"" + text + "\"}");
            QCOMPARE(answer.size(), size);
            m_service.route("GET", path, FakeResponse::json(answer));
            const QList<DeliveredCall> calls = run(path, false);
            QCOMPARE(calls.size(), 1);
            QVERIFY(calls[0].onMainThread);
            QVERIFY(!calls[0].error);
            QCOMPARE(KeyedArchiver::archivedDataWithRootObject(calls[0].object),
                     KeyedArchiver::archivedDataWithRootObject(mapEnvelope(answer)));
        }
    }

    void aDelegateThatIsGoneOrDoesNotAnswerGetsNothing() {
        m_service.route("GET", "/gone", FakeResponse::json(envelope(200, "{}")).delayed(100));
        auto *delegate = new RecordingDelegate;
        auto op = operation(delegate, "/gone", true);
        op->startOperation();
        delete delegate;
        QTRY_VERIFY(op->isFinished());

        QObject plain; // not a JsonHttpOperationDelegate
        auto other = operation(&plain, "/gone", false);
        other->startOperation();
        QTRY_VERIFY(other->isFinished());
    }
};

VYRO_TEST_MAIN_CORE(TestJsonOperation)
#include "tst_jsonoperation.moc"
