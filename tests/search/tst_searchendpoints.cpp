/*
 * Runs the search operations against a local fake service and checks both the request that was
 * sent and the answer that was mapped. Each test builds an operation with a recorder as its
 * delegate, starts it through a helper that waits for the first answer, then reads the request
 * back from the service's log. The routes are set once for all tests. Building a result operation
 * also pushes its word onto the shared back stack, so that test empties the stack first.
 */
#include "search/SearchViewAutoCompleteItem.h"
#include "search/SearchViewAutoCompleteOperation.h"
#include "search/SearchViewHotWordsOperation.h"
#include "search/SearchViewResult.h"
#include "search/SearchViewResultOperation.h"
#include "search/SearchWordBuffer.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QTest>

#include "support/FakeService.h"
#include "support/TempHome.h"

namespace {
class EndpointRecorder : public QObject, public JsonHttpOperationDelegate {
public:
    QList<QVariant> answers;
    // The error is not kept. An answer without an object of the expected type shows up as a null
    // result from the cast in runAndMap().
    void didDownloadedJsonData(JsonHttpOperation *, const QVariant &object,
                               const HttpError &) override {
        answers << object;
    }
};

// Starts the operation and runs the event loop for up to 10 s. It takes the first recorded answer,
// so every run needs a fresh recorder: a used one would end the wait at once and return the old
// answer.
template <class T>
std::shared_ptr<T> runAndMap(const std::shared_ptr<MacJsonHttpOperation> &op, EndpointRecorder &r) {
    op->startOperation();
    if (!QTest::qWaitFor([&] { return !r.answers.isEmpty(); }, 10000))
        return nullptr;
    return std::dynamic_pointer_cast<T>(r.answers.first().value<ArchivablePtr>());
}
} // namespace

class TestSearchEndpoints : public QObject {
    Q_OBJECT
    FakeService m_fake;

private slots:
    void initTestCase() {
        QVERIFY(m_fake.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_fake.baseUrl().toString());
        // The process id in the scope name keeps test runs going on at the same time apart.
        CredentialStore::shared().setScope(
            QStringLiteral("test-search-%1").arg(QCoreApplication::applicationPid()));
        m_fake.route("GET", "/v1/search/getHotWords",
                     FakeResponse::json(R"({"err_code": 200, "data": ["甲", "乙"]})"));
        m_fake.route(
            "GET", "/v1/search/getAutoComplete",
            FakeResponse::json(R"({"err_code": 200, "data": [{"videoId": 1, "title": "山"}]})"));
        m_fake.route("GET", "/v1/search/getResult",
                     FakeResponse::json(R"({"err_code": 200, "data": {"total": 3}})"));
    }

    void hotWords() {
        EndpointRecorder d;
        auto op = SearchViewHotWordsOperation::getHotWordsWithDelegate(&d);
        QVERIFY(!op->enableCache());
        auto answer = runAndMap<SearchViewHotWordsOperation>(op, d);
        QVERIFY(answer);
        QCOMPARE(answer->data().texts(), QStringList({"甲", "乙"}));
        const auto sent = m_fake.lastRequest("/v1/search/getHotWords");
        QCOMPARE(sent->method, QByteArray("GET"));
        QCOMPARE(sent->queryItem("osType"), QString("MacOSX"));
        // A null value means the parameter was not sent at all, which differs from sending it
        // empty.
        QVERIFY(sent->queryItem("keywords").isNull());
    }

    void autoComplete() {
        EndpointRecorder d;
        // The space and the "&" test the encoding: an unescaped "&" would end the value and begin
        // another parameter.
        auto answer = runAndMap<SearchViewAutoCompleteOperation>(
            SearchViewAutoCompleteOperation::getAutoCompleteWithDelegate(&d, "山 河&"), d);
        QVERIFY(answer);
        QCOMPARE(answer->data().objects<SearchViewAutoCompleteItem>().value(0)->title(),
                 QString("山"));
        QCOMPARE(m_fake.lastRequest("/v1/search/getAutoComplete")->queryItem("keywords"),
                 QString("山 河&"));
    }

    void resultTakesExtraParametersAndFeedsTheBackStack() {
        SearchWordBuffer::singleton().initData();
        EndpointRecorder d;
        auto op = SearchViewResultOperation::getResultWithDelegate(
            &d, "a", {{"pageCount", "1"}, {"pageSize", "24"}, {"cols", "4"}});
        QCOMPARE(SearchWordBuffer::singleton().words(), QStringList({"a"})); // before any start
        auto answer = runAndMap<SearchViewResultOperation>(op, d);
        QVERIFY(answer);
        QCOMPARE(answer->data().object<SearchViewResult>()->total().integer(), 3);
        const auto sent = m_fake.lastRequest("/v1/search/getResult");
        QCOMPARE(sent->queryItem("keywords"), QString("a"));
        QCOMPARE(sent->queryItem("pageSize"), QString("24"));
        QCOMPARE(sent->queryItem("cols"), QString("4"));

        // An extra "keywords" replaces the first; paging repeats add nothing to the stack.
        EndpointRecorder second;
        // The extra parameter changes what is sent, "c", but the back stack takes the word
        // argument, "b".
        QVERIFY(runAndMap<SearchViewResultOperation>(
            SearchViewResultOperation::getResultWithDelegate(&second, "b", {{"keywords", "c"}}),
            second));
        // This operation is built and never started. Its word already tops the stack, so nothing
        // is added, and the last logged request is still the one for "c".
        SearchViewResultOperation::getResultWithDelegate(&d, "b", {{"pageCount", "2"}});
        QCOMPARE(SearchWordBuffer::singleton().words(), QStringList({"a", "b"}));
        QCOMPARE(m_fake.lastRequest("/v1/search/getResult")->queryItem("keywords"), QString("c"));
    }
};

VYRO_TEST_MAIN_CORE(TestSearchEndpoints)
#include "tst_searchendpoints.moc"
