/*
 * Tests the network module from its configuration file to its completion blocks, against a fake
 * local service. Configuration tests write a property list into a temporary directory and load it.
 * Request tests build a module with module(), describe a request with descriptor() and often send
 * it with runAndSettle(), which waits for the service to see it and for late callbacks.
 * ModuleOutcome collects what the blocks receive, so a test can also check that nothing was
 * called. initTestCase() has to come first: it starts the service and makes the temporary
 * directory the bundle.
 */
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "NetworkModel/Classes/json/JsonOperationManager.h"
#include "NetworkModel/NetworkConfig.h"
#include "NetworkModel/NetworkModel.h"
#include "NetworkModel/ZELKRequestOperation.h"
#include "platform/Bundle.h"
#include "platform/LogFacility.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include "JsonTestSupport.h"
#include "support/FakeService.h"
#include "support/TempHome.h"

namespace {

// Values go in as finished XML elements, which lets a test put a text where a number belongs.
// Nothing is escaped, which suits the plain names and values used here.
QByteArray plist(const QMap<QString, QByteArray> &entries) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        xml += "<key>" + it.key().toUtf8() + "</key>" + it.value() + "\n";
    return xml + "</dict></plist>\n";
}

QMap<QString, QByteArray> completeEntries() {
    // developmentEnvironment is true and the two addresses differ, so a test can tell which one
    // was picked. Other tests start from this set and remove or overwrite entries.
    return {{"version", "<string>1.0</string>"},
            {"reviewMode", "<integer>0</integer>"},
            {"developmentEnvironment", "<true/>"},
            {"logLevel", "<integer>9</integer>"},
            {"logEnabled", "<true/>"},
            {"baseUrl", "<string>http://127.0.0.1:1/prod</string>"},
            {"developmentBaseUrl", "<string>http://127.0.0.1:2/dev</string>"},
            {"requestTiemout", "<real>20</real>"},
            {"cachePolicy", "<integer>2</integer>"},
            {"canStatistics", "<false/>"},
            {"canFilterHTML", "<true/>"},
            {"requestSerializer", "<integer>1</integer>"}};
}

// The blocks write here by reference, so an outcome must stay in scope until the callbacks of its
// descriptor are done.
struct ModuleOutcome {
    QList<QVariant> results;
    QList<QJsonValue> parsed;
    QList<HttpError> failures;
    // Zero shows that neither block ran, which looking at one of the lists would not.
    int calls() const { return int(results.size() + failures.size()); }
    // A single call on another thread turns this false for good. It starts as true, so it says
    // something just when a call was counted.
    bool allOnMain = true;
};

std::shared_ptr<ZELKRequestOperation> descriptor(const QString &url, ModuleOutcome &out) {
    auto op = ZELKRequestOperation::create();
    op->method = "GET";
    op->URLString = url;
    op->setCompletionBlock(
        [&out](ZELKRequestOperation &, const QVariant &result, const QJsonValue &parsed) {
            out.allOnMain &= QThread::currentThread() == QCoreApplication::instance()->thread();
            out.results << result;
            out.parsed << parsed;
        },
        [&out](ZELKRequestOperation &, const HttpError &error) {
            out.allOnMain &= QThread::currentThread() == QCoreApplication::instance()->thread();
            out.failures << error;
        });
    return op;
}

} // namespace

class TestNetworkModule : public QObject {
    Q_OBJECT
    FakeService m_service;
    QTemporaryDir m_bundle;

    // Writes the entries over the previous file and loads it by its name without the ending. Null
    // means that the list was refused or that the file could not be opened.
    std::shared_ptr<NetworkConfig> loadConfig(const QMap<QString, QByteArray> &entries) {
        QFile f(m_bundle.filePath("NetworkConfig.plist"));
        if (!f.open(QIODevice::WriteOnly))
            return nullptr;
        f.write(plist(entries));
        // Closing first makes sure that buffered bytes are in the file when it is loaded.
        f.close();
        auto c = std::make_shared<NetworkConfig>();
        return c->loadWithPlist("NetworkConfig") ? c : nullptr;
    }

    // A module on the fake service with the given configuration tweaks.
    std::unique_ptr<NetworkModel> module(bool filterHtml, double timeout = 0, quint32 policy = 0) {
        auto config = std::make_shared<NetworkConfig>();
        // The base address ends in "/api", so a descriptor's "v1/post" reaches the service as
        // "/api/v1/post". Routes have to be registered under the full path.
        config->setBaseUrl(m_service.baseUrl().toString() + "/api");
        config->setCanFilterHTML(filterHtml);
        config->setRequestTiemout(timeout);
        config->setCachePolicy(policy);
        auto m = std::make_unique<NetworkModel>("test.module");
        m->loadWithConfig(config);
        return m;
    }

    void runAndSettle(NetworkModel &m, const std::shared_ptr<ZELKRequestOperation> &op,
                      const QString &path, int count = 1) {
        // The count is taken before sending, so a path used several times in one test waits for a
        // new request and is not satisfied by an old one.
        const int before = m_service.requestCount(path);
        m.requestWithOperation(op);
        QVERIFY(m_service.waitForRequests(path, before + count));
        // The service has seen the request, but the answer must still travel back and reach the
        // main thread. The pause runs the event loop for that and gives an unwanted callback time
        // to show, which tests that expect no call rely on. A slower answer needs a wait of its
        // own.
        QTest::qWait(150);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        qputenv(Bundle::kBundleDirEnv, m_bundle.path().toUtf8());
    }

    void configLoadsFromTheBundle() {
        const auto c = loadConfig(completeEntries());
        QVERIFY(c);
        QCOMPARE(c->version(), QString("1.0"));
        QCOMPARE(c->logLevel(), 9);
        QVERIFY(c->logEnabled());
        // The development address is the active one because developmentEnvironment is true in the
        // list.
        QCOMPARE(c->activeBaseUrl(), QString("http://127.0.0.1:2/dev"));
        QCOMPARE(c->requestTiemout(), 20.0);
        QCOMPARE(c->cachePolicy(), 2u);
        QVERIFY(c->canFilterHTML());
        QCOMPARE(c->requestSerializer(), 1);

        NetworkModel m("test.config");
        m.loadWithConfig(c);
        QCOMPARE(m.manager()->baseURL(), QUrl("http://127.0.0.1:2/dev"));
        QCOMPARE(m.manager()->requestSerializer().kind(), RequestSerializer::Kind::Json);
        QCOMPARE(m.manager()->networkConfig(), c);

        // The second load has to replace the address and the serializer in a module that is
        // already set up: 1 gave Json, 0 gives Form.
        c->setDevelopmentEnvironment(false);
        c->setRequestSerializer(0);
        m.loadWithConfig(c);
        QCOMPARE(m.manager()->baseURL(), QUrl("http://127.0.0.1:1/prod"));
        QCOMPARE(m.manager()->requestSerializer().kind(), RequestSerializer::Kind::Form);
    }

    void anIncompleteOrMistypedListIsIgnoredWhole_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // null: key removed
        QTest::newRow("no canStatistics") << "canStatistics" << QByteArray();
        QTest::newRow("no baseUrl") << "baseUrl" << QByteArray();
        QTest::newRow("baseUrl a number") << "baseUrl" << QByteArray("<integer>1</integer>");
        QTest::newRow("logLevel a text") << "logLevel" << QByteArray("<string>8</string>");
    }
    void anIncompleteOrMistypedListIsIgnoredWhole() {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        auto entries = completeEntries();
        if (value.isNull())
            entries.remove(key);
        else
            entries[key] = value;
        // One bad required key is enough to refuse the list, though the other eleven entries are
        // good.
        QVERIFY(!loadConfig(entries));
        // Optional keys may be missing.
        auto optional = completeEntries();
        for (const char *k :
             {"requestTiemout", "cachePolicy", "canFilterHTML", "requestSerializer"})
            optional.remove(k);
        const auto c = loadConfig(optional);
        QVERIFY(c);
        // A missing timeout reads as zero, the value that makes a request fall back to the
        // platform's default.
        QCOMPARE(c->requestTiemout(), 0.0);
        QVERIFY(!c->canFilterHTML());
    }

    void loggersAreAddedOncePerProcess() {
        auto config = loadConfig(completeEntries());
        QVERIFY(config);
        NetworkModel a("test.logA"), b("test.logB");
        a.loadWithConfig(config);
        a.loadWithConfig(config);
        // The level changes after a was loaded and before b is. a keeps its 9, so a module takes
        // the level over when it loads and does not follow the shared config afterwards.
        config->setLogLevel(LogFlagError);
        b.loadWithConfig(config);
        // Still two loggers after three loads with logging on. Adding them on each load would
        // write a message more than once.
        QCOMPARE(a.log().loggerCount(), 2);
        QCOMPARE(a.log().mask(), 9);
        QCOMPARE(b.log().mask(), 1);
        // 9 is 8 + 1, and b's mask has just the 1, so debug messages pass in a and are held back
        // in b.
        QVERIFY(a.log().passes(LogFlagDebug));
        QVERIFY(!b.log().passes(LogFlagDebug));
    }

    void timeOutAndCachePolicyPrecedence_data() {
        QTest::addColumn<double>("configTimeout");
        QTest::addColumn<double>("ownTimeout");
        QTest::addColumn<double>("expected");
        // Zero stands for "not set". The descriptor's own timeout comes first, then the config's,
        // then the platform's 60 seconds.
        QTest::newRow("config only") << 20.0 << 0.0 << 20.0;
        QTest::newRow("own wins") << 20.0 << 5.0 << 5.0;
        QTest::newRow("neither: platform default") << 0.0 << 0.0 << 60.0;
    }
    void timeOutAndCachePolicyPrecedence() {
        QFETCH(double, configTimeout);
        QFETCH(double, ownTimeout);
        QFETCH(double, expected);
        auto m = module(false, configTimeout, 2);
        ModuleOutcome out;
        auto op = descriptor("v1/e", out);
        op->timeoutInterval = ownTimeout;
        // Differs from the config's 2, so the built request shows whose policy was taken.
        op->cachePolicy = 1;
        op->requestParams = {{"b", "x y"}, {"a", "1"}};
        const HttpRequest r = m->manager()->buildRequest(*op, {});
        QCOMPARE(r.effectiveTimeout(), expected);
        QCOMPARE(r.cachePolicy, 1u); // the descriptor's policy always wins
        // The parameters were given as b, a but appear in sorted order, and the space becomes %20,
        // not a plus sign.
        QCOMPARE(r.url, QUrl(m_service.baseUrl().toString() + "/api/v1/e?a=1&b=x%20y"));

        HttpRequest custom;
        custom.url = QUrl("http://127.0.0.1:9/custom");
        // A request supplied whole replaces the one that would be built: neither the descriptor's
        // timeout and policy nor the config's are added, and the parameters stay off its URL.
        op->customURLRequest = custom;
        const HttpRequest sent = m->manager()->buildRequest(*op, {});
        QCOMPARE(sent.url, custom.url);
        QCOMPARE(sent.cachePolicy, 0u);
        QCOMPARE(sent.timeoutInterval, 0.0);
    }

    void headersBodyAndDefaultParametersReachTheWire() {
        m_service.route("POST", "/api/v1/post", FakeResponse::text("ok"));
        auto m = module(false);
        // Both sets contain "a" and the default wins: the body carries "default", not "own". A
        // request cannot override a default parameter while useDefaultParams is on.
        m->setDefaultRequestParams({{"device", "d1"}, {"a", "default"}});
        ModuleOutcome out;
        auto op = descriptor("v1/post", out);
        op->method = "POST";
        op->useDefaultParams = true;
        // The module's config was given no serializer, so it is this setting on the request that
        // makes the body JSON.
        op->requestSerializeType = 1;
        op->requestParams = {{"a", "own"}};
        op->customRequestHeaders = {{"X-Trace", "t1"}};
        runAndSettle(*m, op, "/api/v1/post");
        const auto req = m_service.lastRequest("/api/v1/post");
        QVERIFY(req);
        QCOMPARE(QJsonDocument::fromJson(req->body).object().toVariantMap(),
                 (QVariantMap{{"a", "default"}, {"device", "d1"}}));
        QCOMPARE(req->header("X-Trace"), QByteArray("t1"));
        QCOMPARE(out.results.size(), 1);
    }

    void responseTypesAndTheHtmlFilter() {
        // The tags and the entity give the filter two things to change: filtered, the text reads
        // "bold & more".
        const QByteArray html = "{\"t\":\"<b>bold</b> &amp; more\"}";
        m_service.route("GET", "/api/html", FakeResponse::text(html));
        m_service.route("GET", "/api/empty", FakeResponse::text(""));
        m_service.route("GET", "/api/list", FakeResponse::json("[1,2]"));
        m_service.route("GET", "/api/env", FakeResponse::json(envelope(200, "{\"v\":1}")));
        for (bool filter : {false, true}) {
            auto m = module(filter);
            // Raw: the bytes exactly as received, filter or not, empty or not.
            for (const char *path : {"html", "empty"}) {
                ModuleOutcome out;
                auto op = descriptor(path, out);
                runAndSettle(*m, op, QString("/api/") + path);
                QCOMPARE(out.results.size(), 1);
                QCOMPARE(out.results[0].toByteArray(),
                         QString(path) == "html" ? html : QByteArray(""));
                QVERIFY(out.allOnMain);
            }
            // JSON without a class: raw bytes plus the value parsed from the (filtered) text.
            ModuleOutcome json;
            auto op = descriptor("html", json);
            op->responseType = ZELKRequestOperation::Json;
            runAndSettle(*m, op, "/api/html");
            QCOMPARE(json.results.size(), 1);
            QCOMPARE(json.results[0].toByteArray(), html);
            QCOMPARE(json.parsed[0].toObject().value("t").toString(),
                     filter ? QString("bold & more") : QString("<b>bold</b> &amp; more"));
        }
        auto m = module(false);
        // A JSON answer that parses to nothing (no bytes, not JSON) reaches neither block,
        // with a class or without.
        m_service.route("GET", "/api/broken", FakeResponse::json("{\"t\": "));
        for (const char *path : {"empty", "broken"}) {
            // The cast gives both elements one type; a bare nullptr next to a ModelClass pointer
            // would not compile in this loop.
            for (const ModelClass *cls :
                 {static_cast<const ModelClass *>(nullptr), &MacJsonData::staticModelClass()}) {
                ModuleOutcome nothing;
                auto op = descriptor(path, nothing);
                op->responseType = ZELKRequestOperation::Json;
                op->classType = cls;
                runAndSettle(*m, op, QString("/api/") + path);
                // A caller gets no signal at all in this case, so code that waits for one of the
                // blocks must not count on a failure for an unreadable body.
                QVERIFY2(nothing.calls() == 0, path);
            }
        }
        // A class and a list body: nothing at all.
        ModuleOutcome list;
        auto op = descriptor("list", list);
        op->responseType = ZELKRequestOperation::Json;
        op->classType = &MacJsonData::staticModelClass();
        runAndSettle(*m, op, "/api/list");
        // The list parses, but with a class set it is neither mapped nor reported as a failure.
        QCOMPARE(list.calls(), 0);
        // A class and an object body: the model.
        ModuleOutcome model;
        op = descriptor("env", model);
        op->responseType = ZELKRequestOperation::Json;
        op->classType = &MacJsonData::staticModelClass();
        runAndSettle(*m, op, "/api/env");
        QCOMPARE(model.results.size(), 1);
        // With a class the result is the model, held in the variant as an ArchivablePtr, and not
        // the raw bytes. Code in the block has to unwrap it according to classType.
        const auto env =
            std::dynamic_pointer_cast<MacJsonData>(model.results[0].value<ArchivablePtr>());
        QVERIFY(env);
        QVERIFY(env->isValid());
    }

    // With the cache on, a cached answer reaches the success block at once, and the
    // descriptor already holds the exchange it stands for (a caller may cancel it there).
    void theCachedAnswerFindsTheExchangeInTheDescriptor() {
        m_service.route("GET", "/api/cached", FakeResponse::json(envelope(200, "{\"v\":2}")));
        auto m = module(false);
        const QVariant cached = mapEnvelope(envelope(200, "{\"v\":1}"));
        // The key must be made from the same method, path and parameters as the descriptor below,
        // or the cached answer would not be found.
        QVERIFY(JsonDataCache::singleton().saveData(
            cached, m->manager()->makeRequestKey("GET", "cached", {})));
        auto op = ZELKRequestOperation::create();
        op->method = "GET";
        op->URLString = "cached";
        op->enableCache = true;
        op->responseType = ZELKRequestOperation::Json;
        op->classType = &MacJsonData::staticModelClass();
        QList<bool> heldExchange;
        op->setCompletionBlock(
            [&](ZELKRequestOperation &self, const QVariant &, const QJsonValue &) {
                heldExchange << !self.requestOperation.isNull();
            },
            {});
        runAndSettle(*m, op, "/api/cached");
        // Two entries also show that the success block runs twice for one request, so a caller
        // that turns the cache on must cope with a second result.
        QCOMPARE(heldExchange, QList<bool>({true, true})); // the cached answer, the network's
    }

    void failuresReachTheFailureBlock() {
        m_service.route("GET", "/api/err", FakeResponse::withStatus(500, "{}"));
        m_service.route("GET", "/api/hang", FakeResponse::hanging());
        auto m = module(false);
        ModuleOutcome status;
        runAndSettle(*m, descriptor("err", status), "/api/err");
        QCOMPARE(status.failures.size(), 1);
        // An error status counts as a failure although an answer with a readable body arrived.
        QCOMPARE(status.failures[0].statusCode, 500);
        QVERIFY(status.allOnMain);

        ModuleOutcome timeout;
        auto op = descriptor("hang", timeout);
        // 0.3 seconds is longer than the pause in runAndSettle(), so this request is sent directly
        // and QTRY_COMPARE waits for the failure.
        op->timeoutInterval = 0.3;
        m->requestWithOperation(op);
        QTRY_COMPARE(timeout.failures.size(), 1);
        QCOMPARE(timeout.failures[0].code, HttpError::kTimedOut);
    }

    void useSyncBlocksAWorkerAndIsRefusedOnTheMainThread() {
        // The delay puts the answer well after the request, so a synchronous call really has to
        // wait for it.
        m_service.route("GET", "/api/sync", FakeResponse::text("s").delayed(100));
        auto m = module(false);
        ModuleOutcome main;
        auto op = descriptor("sync", main);
        op->useSync = true;
        m->requestWithOperation(op); // returns at once
        QTRY_COMPARE(main.failures.size(), 1);
        // The refusal comes before anything is sent: the caller gets a failure and the service
        // sees no request. Blocking here would stop the main event loop.
        QCOMPARE(m_service.requestCount("/api/sync"), 0);

        ModuleOutcome worker;
        auto syncOp = descriptor("sync", worker);
        syncOp->useSync = true;
        // The lambda takes a plain pointer because a unique_ptr cannot be copied into it. The
        // module has to outlive the worker.
        NetworkModel *raw = m.get();
        QFuture<int> f = QtConcurrent::run([raw, syncOp, this] {
            raw->requestWithOperation(syncOp);
            return m_service.requestCount("/api/sync");
        });
        // Polling keeps the main event loop turning while the worker blocks. Calling f.result()
        // first would stop the main thread, where the completion blocks have to run.
        QTRY_VERIFY(f.isFinished());
        // The count is read on the worker right after the call returns, so 1 shows that the
        // request had reached the service by then.
        QCOMPARE(f.result(), 1);
        QTRY_COMPARE(worker.results.size(), 1);
        QVERIFY(worker.allOnMain);
    }
};

// The application object of this type is what QCoreApplication::instance() returns in the blocks
// above, so its thread is the one that allOnMain compares with.
VYRO_TEST_MAIN_IMPL(QGuiApplication, TestNetworkModule)
#include "tst_networkmodule.moc"
