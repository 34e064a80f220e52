// The catalogue's answers and endpoints against the fake service: filter definitions and
// pages mapped onto their models, the requests as sent, and no answer cache on either.
#include "search/LibViewFilterItem.h"
#include "search/LibViewFilterList.h"
#include "search/LibViewListCategory.h"
#include "search/LibViewListCategoryOperation.h"
#include "search/LibViewListOperation.h"
#include "search/LibViewTypeItem.h"
#include "search/LibViewTypeList.h"
#include "search/LibViewTypeListInfo.h"

#include "browse/PosterItem.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"

#include <QApplication>
#include <QTest>

#include "support/FakeService.h"
#include "support/TempHome.h"

namespace {

const char *kCategoriesPath = "/v1/channel/getLibraryCategories";
const char *kListPath = "/v1/channel/getLibraryList";

// Stands in for the screen as the delegate of an operation. The error argument is dropped, so a
// failed request would also add an entry here; the tests notice that when they cast the entry to
// the answer type they expect.
class Recorder : public QObject, public JsonHttpOperationDelegate {
public:
    // In order of arrival, which need not be the order in which the requests were started.
    QList<QVariant> answers;
    void didDownloadedJsonData(JsonHttpOperation *, const QVariant &object,
                               const HttpError &) override {
        answers << object;
    }
};

// Gives null, not a crash, when there is no answer at i or when it is of another type: value(i)
// yields an empty QVariant past the end, and the dynamic cast fails for a foreign object. Check
// the result before using it.
template <class T> std::shared_ptr<T> answerAt(const Recorder &r, int i) {
    return std::dynamic_pointer_cast<T>(r.answers.value(i).value<ArchivablePtr>());
}

} // namespace

class TestCatalogueData : public QObject {
    Q_OBJECT
    FakeService m_fake;

private slots:
    // The service has to be running before its base URL is read. The URL goes into a process-wide
    // singleton, so the operations created by the tests below reach the fake without being told
    // about it.
    void initTestCase() {
        QVERIFY(m_fake.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_fake.baseUrl().toString());
    }

    // The answer is uneven on purpose: one value has no itemId, one kind has an empty list, and
    // the second library has nothing but an id, written as text. None of these may make an entry
    // disappear or shift the ones after it.
    void categoriesMapKindsAndValuesInOrder() {
        m_fake.route("GET", kCategoriesPath, FakeResponse::json(R"({"err_code":200,"data":[
            {"libId":3,"libName":"电影","filterItems":[
                {"filterName":"类型","filterType":"typeId",
                 "filters":[{"itemId":7,"itemName":"动作"},{"itemName":"无号"}]},
                {"filterName":"空","filterType":"none","filters":[]}]},
            {"libId":"8"}]})"));
        Recorder r;
        auto op = LibViewListCategoryOperation::getLibraryCategoriesWithDelegate(&r);
        QVERIFY(!op->enableCache());
        op->startOperation();
        QTRY_COMPARE(r.answers.size(), 1);

        const auto sent = m_fake.lastRequest(kCategoriesPath);
        QCOMPARE(sent->method, QByteArray("GET"));
        QCOMPARE(sent->queryItem("osType"), QStringLiteral("MacOSX"));
        // The request names no library: one answer carries the filter definitions of them all, and
        // the caller picks its own by libId.
        QVERIFY(sent->queryItem("libId").isNull());

        const auto answer = answerAt<LibViewListCategoryOperation>(r, 0);
        QVERIFY(answer);
        const auto libraries = answer->data().objects<LibViewListCategory>();
        QCOMPARE(libraries.size(), 2);
        QCOMPARE(libraries[0]->libId().integer(), 3);
        QCOMPARE(libraries[0]->libName(), QStringLiteral("电影"));
        QCOMPARE(libraries[1]->libId().integer(), 8); // a numeric text reads as its number
        const auto kinds = libraries[0]->filterItems().objects<LibViewFilterList>();
        QCOMPARE(kinds.size(), 2);
        QCOMPARE(kinds[0]->filterName(), QStringLiteral("类型"));
        QCOMPARE(kinds[0]->filterType(), QStringLiteral("typeId"));
        const auto values = kinds[0]->filters().objects<LibViewFilterItem>();
        QCOMPARE(values.size(), 2);
        QCOMPARE(values[0]->itemId().integer(), 7);
        QCOMPARE(values[0]->itemName(), QStringLiteral("动作"));
        // An absent id stays null and does not turn into 0, so it can be told from a real id. The
        // value itself is kept, which is why the list above still counts two.
        QVERIFY(values[1]->itemId().isNull());
        // A kind without values is still a kind.
        QVERIFY(kinds[1]->filters().isList());
        QCOMPARE(kinds[1]->filters().count(), 0);
    }

    // Two requests to one path are told apart by pageCount: page 2 gets an empty list without a
    // total, anything else gets two rows and a total.
    void pagesMapRowsOfPosterItems() {
        m_fake.route("GET", kListPath, [](const FakeRequest &request) {
            if (request.queryItem("pageCount") == "2")
                return FakeResponse::json(R"({"err_code":200,"data":{"items":[]}})");
            // The total is sent as text, and the two row types differ only in the case of one
            // letter; both are checked below.
            return FakeResponse::json(R"({"err_code":200,"data":{"total":"27","items":[
                {"type":"smallVertical","templateData":[
                    {"name":"甲","jumpType":"videolibrary","picUrl":"p1.png","icon":"i",
                     "tag":"t","desc":"d","videoId":"901"}]},
                {"type":"smallvertical","templateData":[]}]}})");
        });
        Recorder r;
        LibViewListOperation::getLibraryCategoriesWithDelegate(
            &r, {{"libId", "3"}, {"pageCount", "1"}, {"pageSize", "24"}, {"orderType", "hot"}})
            ->startOperation();
        // Started without waiting for the first, so two operations of one class are in flight with
        // one delegate, and their answers may come in either order.
        LibViewListOperation::getLibraryCategoriesWithDelegate(&r, {{"pageCount", "2"}})
            ->startOperation();
        QTRY_COMPARE(r.answers.size(), 2);

        const auto first = m_fake.requests(kListPath).first();
        QCOMPARE(first.queryItem("libId"), QStringLiteral("3"));
        QCOMPARE(first.queryItem("pageSize"), QStringLiteral("24"));
        QCOMPARE(first.queryItem("orderType"), QStringLiteral("hot"));
        QCOMPARE(first.queryItem("osType"), QStringLiteral("MacOSX"));

        // Sorted by content, since arrival order is not fixed: the answer that has items is the
        // page, the other one is the empty one. If both had items, or neither, one pointer would
        // stay null.
        std::shared_ptr<LibViewTypeListInfo> page, empty;
        for (int i = 0; i < 2; ++i) {
            const auto answer = answerAt<LibViewListOperation>(r, i);
            QVERIFY(answer);
            const auto info = answer->data().object<LibViewTypeListInfo>();
            QVERIFY(info);
            (info->items().count() ? page : empty) = info;
        }
        // The text "27" reads as the number 27, as the library id "8" does in the categories.
        QCOMPARE(page->totalValue(), 27);
        QCOMPARE(empty->totalValue(), 0); // no "total": 0
        const auto rows = page->items().objects<LibViewTypeList>();
        QCOMPARE(rows.size(), 2);
        // The comparison is case-sensitive: "smallVertical" passes, "smallvertical" does not.
        QVERIFY(LibViewTypeList::isSmallVertical(rows[0]->type()));
        QVERIFY(!LibViewTypeList::isSmallVertical(rows[1]->type()));
        // value(0) gives a null pointer for an empty list, so a mapping that loses the item fails
        // at the check below instead of reading out of range.
        const auto item = rows[0]->templateData().objects<LibViewTypeItem>().value(0);
        QVERIFY(item);
        QCOMPARE(item->videoId(), QStringLiteral("901"));
        QCOMPARE(item->jumpType(), QStringLiteral("videolibrary"));
        QCOMPARE(item->tag(), QStringLiteral("t"));
        // The poster cells read it as any poster.
        const auto poster = PosterItem::fromVariant(rows[0]->templateData().at(0).variant());
        QVERIFY(poster);
        QCOMPARE(poster->name(), QStringLiteral("甲"));
        QCOMPARE(poster->picUrl(), QStringLiteral("p1.png"));
        QCOMPARE(poster->icon(), QStringLiteral("i"));
        QCOMPARE(poster->desc(), QStringLiteral("d"));
    }

    // With the cache off, an earlier answer to the same request is never delivered ahead
    // of (or instead of) the network's.
    void answersNeverComeFromTheCache() {
        // Starts from an empty cache, so that an entry found at the end of a round could only have
        // been stored by this test.
        JsonDataCache::singleton().clear();
        // Both rounds send the same request but are answered with different totals. Had round one
        // been cached, round two would see 1 where 2 is expected, or would get two answers.
        for (const char *total : {"1", "2"}) {
            m_fake.route("GET", kListPath,
                         FakeResponse::json(QByteArray(R"({"err_code":200,"data":{"total":)") +
                                            total + "}}"));
            Recorder r;
            auto op = LibViewListOperation::getLibraryCategoriesWithDelegate(&r, {{"libId", "5"}});
            QVERIFY(!op->enableCache());
            op->startOperation();
            QTRY_COMPARE(r.answers.size(), 1);
            // The wait above ends at the first answer. This pause leaves time for a second
            // delivery, so the count that follows proves there was exactly one.
            QTest::qWait(100);
            QCOMPARE(r.answers.size(), 1);
            const auto answer = answerAt<LibViewListOperation>(r, 0);
            QCOMPARE(answer->data().object<LibViewTypeListInfo>()->totalValue(),
                     QByteArray(total).toInt());
            // Nothing is written to the cache either: the operation's own URL is the key, and it
            // has no entry after the answer has been handled.
            QVERIFY(!JsonHttpOperation::existCacheForKey(op->urlString()));
        }
    }
};

// The test class is declared in this source file, so the generated moc code is included after it,
// where the full class is visible.
VYRO_TEST_MAIN(TestCatalogueData)
#include "tst_cataloguedata.moc"
