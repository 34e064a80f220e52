/*
 * Checks how request parameters become a URL, a cache key, a body and headers, by building
 * requests and comparing them with what a local fake service receives. buildOperation() adds the
 * default parameters, while buildRequest() uses just what it is given. GET parameters go into the
 * query and so into the key; an operation's POST parameters go into a multipart body and leave the
 * key a plain URL. The base URL, user defaults and ticket are shared by the tests, so one that
 * changes them restores them or relies on init().
 */
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonPageableData.h"

#include "BaseKit/utils/CocoaSystemInformation.h"
#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/RequestPostData.h"
#include "NetworkModel/CommUtils.h"
#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>

#include "JsonTestSupport.h"
#include "support/FakeService.h"
#include "support/TempHome.h"

namespace {
// A leading slash would drop the base URL's port and path, as joinsPaths() shows, so the tests add
// the slash only to the target they expect on the wire.
const QString kMinorList = QStringLiteral("v1/channel/getMinorList");
const QString kLogin = QStringLiteral("v1/user/login");
// The space, comma, slash and non-ASCII letter all need escaping, so a missed step shows: the
// value must travel as Box%207%2C1%2F%CE%B2.
const QString kModel = QStringLiteral("Box 7,1/β");
const QString kUuid = QStringLiteral("0A1B2C3D4E5F");

QString enc(const QString &s) {
    // toPercentEncoding() keeps letters, digits and - . _ ~ and escapes the other UTF-8 bytes. Its
    // output is ASCII, so fromLatin1() loses nothing.
    return QString::fromLatin1(s.toUtf8().toPercentEncoding());
}
} // namespace

// Row with just a key, the shape of the single row in the fake service's GET answers.
class PagedRow : public MacRestAutoMappingObject {
    VYRO_MODEL(PagedRow, MacRestAutoMappingObject)
    VYRO_TEXT(key, setKey)
};
VYRO_MODEL_IMPL(PagedRow)

// The pages of a list whose rows are the envelope's data.
class PagedRows : public MacJsonPageableData {
    VYRO_MODEL(PagedRows, MacJsonPageableData)

public:
    std::shared_ptr<LHSafeMutableArray> datas() const override { return data().safeList(); }
    void setDatas(const std::shared_ptr<LHSafeMutableArray> &list) override {
        setData(list ? QVariant::fromValue(list) : QVariant());
    }
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self) {
        // The row mapping goes into a clone, so the inherited table is not the one being changed.
        auto table = MacJsonPageableData::restObjectMapping()->cloneWithClass(self);
        table->connectMany(DataKey, PagedRow::restObjectMapping(), DataKey);
        return table;
    }
};
VYRO_MODEL_IMPL(PagedRows)

class TestRequestBuilding : public QObject {
    Q_OBJECT

    FakeService m_fake;
    QString m_base;

    // The defaults as they are sent when signed out, in their case-insensitive order.
    QString defaultQuery(const QString &ticket = {}) const {
        // The mac and osType values hold just letters and digits, which escaping would not change.
        // Signed out, the text ends in a bare "ticket=".
        return "appVersion=" + enc(QCoreApplication::applicationVersion()) +
               "&device=" + enc(kModel) + "&mac=" + kUuid +
               "&osType=MacOSX&osVersion=" + enc(QSysInfo::productVersion()) +
               "&ticket=" + enc(ticket);
    }

    // Starts the operation and waits for its one answer.
    static void run(const std::shared_ptr<MacJsonHttpOperation> &op, RecordingDelegate &d) {
        // Taken before the start, so an answer that arrives at once is still counted. The wait
        // keeps the event loop running for up to 10 seconds, and counting from here lets one
        // delegate serve several runs.
        const auto before = d.calls.size();
        op->startOperation();
        QTRY_COMPARE_WITH_TIMEOUT(d.calls.size(), before + 1, 10000);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_fake.start());
        m_base = m_fake.baseUrl().toString();
        MacJsonHttpOperationConfig::singleton().setBase_url(m_base);
        // The process id in the scope keeps this run's ticket apart from that of another run at
        // the same time.
        CredentialStore::shared().setScope(
            QStringLiteral("test-requests-%1").arg(QCoreApplication::applicationPid()));
        UserDefaults::standardUserDefaults().setObject(
            kModel, CocoaSystemInformation::DeviceModelDefaultsKey);
        UserDefaults::standardUserDefaults().setObject(kUuid,
                                                       CocoaSystemInformation::UUIDDefaultsKey);
        // One prefix route answers GET paths with the same single row, so each page that
        // nextPages() loads holds the key k. The POST route covers the login path alone.
        m_fake.routePrefix("GET", "/", FakeResponse::json(envelope(200, "[{\"key\":\"k\"}]")));
        m_fake.route("POST", "/" + kLogin, FakeResponse::json(envelope(200, "{}")));
    }
    void init() {
        m_fake.clearLog();
        // A ticket left by an earlier test would change both the URL and the cache key.
        CommUtils::saveUserTicket(std::nullopt);
    }
    void cleanupTestCase() { CommUtils::saveUserTicket(std::nullopt); }

    // Exactly the six defaults, sorted ignoring case, an empty ticket when signed out; the
    // URL on the wire and the cache key are the same bytes.
    void getCarriesTheDefaults() {
        RecordingDelegate d;
        // The last argument is left off here, and the enableCache() check shows that caching is
        // then on.
        auto op = MacJsonHttpOperation::buildOperation(&d, "GET", kMinorList, {},
                                                       MacJsonData::restObjectMapping());
        const QString target = "/" + kMinorList + "?" + defaultQuery();
        QCOMPARE(op->key(), m_base + target);
        QCOMPARE(op->urlString(), op->key());
        QVERIFY(op->enableCache());
        QCOMPARE(op->request().timeoutInterval, 30.0);
        QCOMPARE(op->request().cachePolicy, 0u);
        QCOMPARE(op->method(), QString("GET"));
        QCOMPARE(op->delegate(), &d);
        run(op, d);
        const auto sent = m_fake.lastRequest("/" + kMinorList);
        QVERIFY(sent);
        QCOMPARE(QString::fromUtf8(sent->target), target);
        QVERIFY(sent->body.isEmpty());
        // The answer must arrive as a mapped object, not as raw JSON.
        QVERIFY(d.calls[0].object.value<ArchivablePtr>());
    }

    // The ticket comes from the credential store, escaped like any value, and is part of
    // the cache key; a caller's value under a default's name is replaced.
    void valuesEscapedAndDefaultsWin() {
        CommUtils::saveUserTicket(QString("tk/1 2"));
        RecordingDelegate d;
        // The numeric pageCount is missing from the expected query, and osType goes out as MacOSX.
        // Zone comes last because case is ignored; a case-sensitive sort would put it first.
        const QVariantMap params{{"q", "a b&c/d=e"},
                                 {"kw", "中文"},
                                 {"osType", "Windows"},
                                 {"pageCount", 2},
                                 {"Zone", "~x-y_z."}};
        auto op = MacJsonHttpOperation::buildOperation(&d, "GET", kMinorList, params,
                                                       MacJsonData::restObjectMapping(), false);
        const QString expected = "/" + kMinorList +
                                 "?appVersion=" + enc(QCoreApplication::applicationVersion()) +
                                 "&device=Box%207%2C1%2F%CE%B2&kw=%E4%B8%AD%E6%96%87&mac=" + kUuid +
                                 "&osType=MacOSX&osVersion=" + enc(QSysInfo::productVersion()) +
                                 "&q=a%20b%26c%2Fd%3De&ticket=tk%2F1%202&Zone=~x-y_z.";
        QCOMPARE(op->key(), m_base + expected);
        run(op, d);
        const auto sent = m_fake.lastRequest("/" + kMinorList);
        QVERIFY(sent);
        QCOMPARE(QString::fromUtf8(sent->target), expected);
        // Decoding once on the service side must give back the original text, so no value may be
        // escaped twice.
        QCOMPARE(sent->queryItem("q"), QString("a b&c/d=e"));
        QCOMPARE(sent->queryItem("kw"), QString("中文"));
    }

    // A default the machine cannot supply is left out; the others still go. An empty
    // text is a value: it is sent.
    void defaultWithoutValueLeftOut() {
        // With no stored model there is no default to win, so the caller's device stays. The empty
        // text stored further down does replace it.
        UserDefaults::standardUserDefaults().removeObjectForKey(
            CocoaSystemInformation::DeviceModelDefaultsKey);
        const QVariantMap withDefaults =
            MacJsonHttpOperation::addDefaultParams({{"device", "mine"}});
        // Restored before the checks, since a failing QCOMPARE leaves the function at once and
        // would carry the change into later tests.
        UserDefaults::standardUserDefaults().setObject(
            kModel, CocoaSystemInformation::DeviceModelDefaultsKey);
        QCOMPARE(withDefaults.value("device"), QVariant("mine"));
        QCOMPARE(withDefaults.keys(),
                 QStringList({"appVersion", "device", "mac", "osType", "osVersion", "ticket"}));
        QCOMPARE(withDefaults.value("ticket"), QVariant(""));
        const QVariantMap none;
        QCOMPARE(MacJsonHttpOperation::addDefaultParams(none).size(), 6);

        UserDefaults::standardUserDefaults().setObject(
            QString(""), CocoaSystemInformation::DeviceModelDefaultsKey);
        const auto built = MacJsonHttpOperation::buildRequest(
            "GET", kMinorList, MacJsonHttpOperation::addDefaultParams({{"device", "mine"}}));
        UserDefaults::standardUserDefaults().setObject(
            kModel, CocoaSystemInformation::DeviceModelDefaultsKey);
        // The & right after "device=" shows that the value is empty: the stored empty text
        // replaced "mine".
        QVERIFY2(built.urlString.contains("&device=&"), qPrintable(built.urlString));
    }

    // The multipart body byte for byte: every pair as a form part in key order, the
    // closing boundary, its Content-Length; no query on the URL.
    void postSendsMultipartBody() {
        RecordingDelegate d;
        // Each pair stands for one rule: UTF-8 text with an &, a value that itself ends in a line
        // break, a name that is left out, and a number, which a query would drop but the body
        // sends as "3".
        const QVariantMap params{
            {"username", "张三 & co"}, {"password", "cGFzcw==\r\n"}, {"pic", "skipped"}, {"n", 3}};
        auto op = MacJsonHttpOperation::buildOperation(&d, "POST", kLogin, params,
                                                       MacJsonData::restObjectMapping(), false);
        // The key shows no trace of the parameters, since they travel in the body.
        QCOMPARE(op->key(), m_base + "/" + kLogin);
        run(op, d);
        const auto sent = m_fake.lastRequest("/" + kLogin);
        QVERIFY(sent);
        QCOMPARE(QString::fromUtf8(sent->target), "/" + kLogin);
        const QByteArray type = sent->header("Content-Type");
        // The boundary differs from request to request, so it is checked by its form and captured
        // to build the expected body.
        const QRegularExpression form(
            "^multipart/form-data; charset=utf-8; "
            "boundary=(Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$");
        const auto match = form.match(QString::fromLatin1(type));
        QVERIFY2(match.hasMatch(), type.constData());
        const QByteArray b = match.captured(1).toLatin1();

        QByteArray expected;
        const QVariantMap all = MacJsonHttpOperation::addDefaultParams(params);
        // QVariantMap iterates in case-sensitive key order, which gives the order of the parts:
        // appVersion, device, mac, n, osType, osVersion, password, ticket, username.
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            if (it.key() == "pic")
                continue;
            expected += "--" + b + "\r\nContent-Disposition: form-data; name=\"" +
                        it.key().toUtf8() + "\"\r\n\r\n" + it.value().toString().toUtf8() + "\r\n";
        }
        // The last part already ends in a line break, so an empty line stands before the closing
        // boundary.
        expected += "\r\n--" + b + "--";
        QCOMPARE(sent->body, expected);
        // The length counts bytes, not characters: each Chinese character in username takes three.
        QCOMPARE(sent->header("Content-Length"), QByteArray::number(expected.size()));
        QVERIFY(sent->field("password"));
        // The value's own line break must survive next to the one that ends the part.
        QCOMPARE(sent->field("password")->data, QByteArray("cGFzcw==\r\n"));
        QVERIFY(!sent->field("pic"));
    }

    void sameValuesSameKeyNewBoundary() {
        const auto a = MacJsonHttpOperation::buildOperation(
            nullptr, "POST", kLogin, {{"a", 1}}, MacJsonData::restObjectMapping(), false);
        const auto b = MacJsonHttpOperation::buildOperation(
            nullptr, "POST", kLogin, {{"a", 1}}, MacJsonData::restObjectMapping(), false);
        QCOMPARE(a->key(), b->key());
        // The boundary is part of this header, so two equal requests differ on the wire although
        // their keys match.
        QVERIFY(a->request().header("Content-Type") != b->request().header("Content-Type"));
        QVERIFY(a->request().body.contains("name=\"a\"\r\n\r\n1\r\n"));
    }

    void postBodyLayout() {
        QCOMPARE(
            RequestPostData::postBody({{"a", 1}}, "B"),
            QByteArray("--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n\r\n--B--"));
        // With no pairs, the closing boundary is still written, along with the line break before
        // it.
        QCOMPARE(RequestPostData::postBody({}, "B"), QByteArray("\r\n--B--"));
        QCOMPARE(RequestPostData::valueText(1.5), QByteArray("1.5"));
        // QVariant's own text for this value would be "true"; the form sends 1.
        QCOMPARE(RequestPostData::valueText(true), QByteArray("1"));
    }

    void joinsPaths_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        // The port and the /api path let the rows show which parts of the base URL survive.
        // joinsPaths() passes the pair x=1 with each row.
        const QString port = "http://127.0.0.1:8080/api";
        QTest::newRow("relative") << port << "GET"
                                  << "v1/a"
                                  << "http://127.0.0.1:8080/api/v1/a?x=1";
        QTest::newRow("leading slash drops port and base path") << port << "GET"
                                                                << "/v2/b"
                                                                << "http://127.0.0.1/v2/b?x=1";
        // In this row x=1 appears in neither the URL nor the body, and the base URL gains a
        // closing slash.
        QTest::newRow("empty path") << port << "DELETE"
                                    << ""
                                    << "http://127.0.0.1:8080/api/";
        // The path brings its own host and query, so the base URL is ignored and the parameters
        // join with & instead of a second "?".
        QTest::newRow("full URL kept, & before the parameters") << port << "GET"
                                                                << "http://127.0.0.1:9/p?y=2"
                                                                << "http://127.0.0.1:9/p?y=2&x=1";
        QTest::newRow("no base URL") << QString() << "GET"
                                     << "v1/a"
                                     << "v1/a?x=1";
        // The lower-case name is treated as POST, yet the request keeps it as written.
        QTest::newRow("POST puts nothing in the query") << port << "post"
                                                        << "v1/a"
                                                        << "http://127.0.0.1:8080/api/v1/a";
    }
    void joinsPaths() {
        QFETCH(QString, base);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, url);
        MacJsonHttpOperationConfig::singleton().setBase_url(base);
        const auto built = MacJsonHttpOperation::buildRequest(method, path, {{"x", "1"}});
        // The fake service's base URL is put back before the checks, so a failing row cannot spoil
        // the tests that follow.
        MacJsonHttpOperationConfig::singleton().setBase_url(m_base);
        QCOMPARE(built.urlString, url);
        QCOMPARE(built.request.method, method.toUtf8());
        QCOMPARE(built.request.body.isEmpty(), method.compare("post", Qt::CaseInsensitive) != 0);
    }

    // Body parameters go into the body, the parameters stay in the query; header pairs
    // add to what the request has.
    void postDataAndHeaderForms() {
        // The std::optional argument selects the form that takes body parameters. The plain
        // parameters then stay in the query even for POST, whereas without it they would go into
        // the body.
        const auto post = MacJsonHttpOperation::buildRequest(
            "POST", "v1/a", {{"q", "1"}}, std::optional<QVariantMap>({{"b", "2"}}));
        QCOMPARE(post.urlString, m_base + "/v1/a?q=1");
        QVERIFY(post.request.body.contains("name=\"b\"\r\n\r\n2\r\n"));
        QVERIFY(!post.request.body.contains("name=\"q\""));
        // The same name given twice ends up as one value, joined by a comma in the order given.
        const QList<std::pair<QByteArray, QByteArray>> headers{{"X-A", "1"}, {"X-A", "2"}};
        const auto withHeaders = MacJsonHttpOperation::buildRequest("GET", "v1/a", {}, headers);
        QCOMPARE(withHeaders.request.header("X-A"), QByteArray("1,2"));
    }

    // The next page is the first page's URL plus "&pageCount=n", never cached; the page
    // number advances only when a page is merged, so a failed page is asked again.
    void nextPages() {
        RecordingDelegate first, more;
        auto firstOp = MacJsonHttpOperation::buildOperation(&first, "GET", "v1/video/getRelative",
                                                            {{"vid", "12"}},
                                                            PagedRows::restObjectMapping(), false);
        run(firstOp, first);
        auto rows = first.calls[0].object.value<ArchivablePtr>();
        auto list = std::dynamic_pointer_cast<PagedRows>(rows);
        QVERIFY(list);
        QCOMPARE(list->count(), 1);

        // Nothing has been merged yet, so the counter is 1 and the next page is 2. The suffix can
        // start with & because the defaults and vid already gave the first URL a query.
        auto page2 = list->buildNextPageOperation(firstOp, &more);
        QCOMPARE(page2->urlString(), firstOp->urlString() + "&pageCount=2");
        QCOMPARE(page2->key(), page2->urlString());
        QVERIFY(!page2->enableCache());
        // Sharing the first page's mapping makes the next answer a PagedRows too, which the
        // pushBack() below needs.
        QCOMPARE(page2->mapping(), firstOp->mapping());
        QCOMPARE(page2->method(), QString("GET"));
        QCOMPARE(page2->delegate(), &first); // the property follows the first page's
        run(page2, more);                    // the answer goes to the delegate given here
        QCOMPARE(more.calls.size(), 1);
        QCOMPARE(QString::fromUtf8(m_fake.lastRequest("/v1/video/getRelative")->query)
                     .count("pageCount"),
                 1);
        QVERIFY(!JsonHttpOperation::existCacheForKey(page2->key()));

        // That answer was not merged (say it failed): the same page is asked again.
        QCOMPARE(list->buildNextPageOperation(firstOp, &more)->urlString(), page2->urlString());
        // The merged page holds the key k again and both rows stay, since pushBack() does not drop
        // duplicates. The counter goes from 1 to 2, so the next request is for page 3.
        list->pushBack(
            std::dynamic_pointer_cast<PagedRows>(more.calls[0].object.value<ArchivablePtr>()));
        QCOMPARE(list->count(), 2);
        // The URL is built from the first operation again, not from page2, so the query does not
        // pile up one pageCount per page.
        QCOMPARE(list->buildNextPageOperation(firstOp, &more)->urlString(),
                 firstOp->urlString() + "&pageCount=3");
    }
};

VYRO_TEST_MAIN_CORE(TestRequestBuilding)
#include "tst_requestbuilding.moc"
