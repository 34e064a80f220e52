// The catalogue screen against the fake service: opening a library, its exact first
// request, order and filter changes, paging, empty and failed answers, taking the
// screen down with requests in flight, the close button and taps.
#include "search/LibNoResultView.h"
#include "search/LibViewChooseTypeView.h"
#include "search/LibViewConditionFilterButton.h"
#include "search/LibViewConditionFilterItemView.h"
#include "search/LibViewConditionFilterView.h"
#include "search/LibViewController.h"
#include "search/LibViewFilterList.h"
#include "search/LibViewListCategory.h"
#include "search/LibViewTypeItem.h"
#include "search/LibViewTypeList.h"

#include "browse/PosterGridCell.h"
#include "browse/TemplateItemView.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/MaskImageView.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <atomic>

#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/PointerEvents.h"
#include "support/TempHome.h"

namespace {

const char *kScreenCategoriesPath = "/v1/channel/getLibraryCategories";
const char *kScreenListPath = "/v1/channel/getLibraryList";
constexpr double kTimeScale = 0.05;

// Library 3 comes second, so the screen has to find it by its id and not by position. Its area
// value 99 is the one that serveList answers with nothing.
QByteArray categories() {
    return R"({"err_code":200,"data":[
        {"libId":8,"filterItems":[{"filterName":"题材","filterType":"topic","filters":[]}]},
        {"libId":3,"libName":"电影","filterItems":[
            {"filterName":"类型","filterType":"typeId",
             "filters":[{"itemId":7,"itemName":"动作"},{"itemId":8,"itemName":"喜剧"}]},
            {"filterName":"地区","filterType":"areaId","filters":[{"itemId":99,"itemName":"无"}]}]}]})";
}

// A library of `posters` in rows of four (video ids from `firstId`), paged by 24 as the
// service pages it.
QByteArray library(int posters, int firstId = 3000) {
    // Ids run on from firstId, so the poster at position i is firstId + i. That lets a test work
    // out which poster sits where, and tell two libraries apart by their ids.
    QJsonArray rows;
    for (int first = 0; first < posters; first += 4) {
        QJsonArray items;
        // The last row takes only what is left: 50 posters make 13 rows, the last with two.
        for (int i = first; i < std::min(posters, first + 4); ++i)
            items.append(QJsonObject{{"name", QStringLiteral("片%1").arg(i)},
                                     {"jumpType", "videolibrary"},
                                     {"videoId", QString::number(firstId + i)}});
        rows.append(QJsonObject{{"type", "smallHorizontal"}, {"templateData", items}});
    }
    return QJsonDocument(QJsonObject{{"pagedBy", 24},
                                     {"err_code", 200},
                                     {"data", QJsonObject{{"items", rows}}}})
        .toJson(QJsonDocument::Compact);
}

// Takes the place of the main window and notes what the screen asks of it, as short texts that a
// test can compare in one go.
class ScreenRecorder : public MainWindowAccess {
public:
    QStringList calls;
    void playVideo(const QString &id) override { calls << "video:" + id; }
    void switchTemplateViewController() override { calls << "template"; }
};

} // namespace

class TestCatalogueScreen : public QObject {
    Q_OBJECT
    FakeService m_service;
    // Its address is handed out as the shared main window in initTestCase, so it has to live as
    // long as the tests do.
    ScreenRecorder m_access;
    // Read by the list route for each request it answers, so a test can slow the service down or
    // speed it up without setting the route again. Being atomic keeps the change well defined
    // should the handler run on another thread.
    std::atomic<int> m_listDelay{0};
    QByteArray m_library;

    // Returns with the first request just begun, so a test can look at the loading state. The time
    // scale and the size are set before resetWithLibId starts the work; the geometry checks below
    // rely on 1280 by 700.
    std::shared_ptr<LibViewController> openScreen(int libId = 3) {
        auto screen = CocoaBaseViewController::create<LibViewController>();
        screen->setTimeScale(kTimeScale);
        screen->view()->resize(1280, 700);
        screen->view()->show();
        screen->didAppear(nullptr);
        screen->resetWithLibId(libId);
        return screen;
    }
    // Opens library 3 and waits for its grid.
    std::shared_ptr<LibViewController> openedScreen() {
        // Gives null if the first page has not been shown within five seconds, so callers check
        // the result before they use it.
        auto screen = openScreen();
        if (!QTest::qWaitFor([&] { return screen->initFinish(); }, 5000))
            return nullptr;
        // The opening requests are dropped from the log. In tests that use this function, request
        // 0 and a count of 1 mean the first list request after opening.
        m_service.clearLog();
        return screen;
    }
    void serveList(const QByteArray &whole) {
        m_library = whole;
        // The handler outlives this call, so it holds its own copy of the library. It cuts the
        // page that was asked for out of the whole, which makes wrong page numbers or sizes show
        // up as wrong rows.
        m_service.route("GET", kScreenListPath, [this, whole](const FakeRequest &request) {
            if (request.queryItem("areaId") == "99")
                return FakeResponse::json(R"({"err_code":200,"data":{"total":0,"items":[]}})")
                    .delayed(m_listDelay);
            return FakeResponse::json(
                       FakeDirectory::pageAnswer(whole, request.queryItem("pageCount").toInt(),
                                                 request.queryItem("pageSize").toInt()))
                .delayed(m_listDelay);
        });
    }
    static QAbstractButton *hot(LibViewController &s) {
        return s.libViewChooseTypeView()->popularBtn();
    }
    // Index 0 is the "all" button in front of the service's values, so the first value of a kind
    // is at 1: for "typeId", 1 is id 7 and 2 is id 8. Gives null for an unknown kind or an index
    // out of range.
    static LibViewConditionFilterButton *value(LibViewController &s, const QString &type, int i) {
        for (auto *row : s.libViewConditionFilterView()->rows())
            if (row->filterList()->filterType() == type)
                return row->btnArr().value(i);
        return nullptr;
    }
    static RowListView *list(LibViewController &s) {
        return s.libViewTableViewController()->tableView();
    }
    // Looks at the view it is given. The whole screen has a spinner while it opens, and the
    // table's view has one of its own for later queries, so it matters which is passed.
    static bool spinning(QWidget *view) {
        return ProgressIndicatorViews::isExistProgressIndicator(view) != nullptr;
    }
    // The video ids of the rows the grid holds and of those its table shows.
    static QStringList videoIds(const LibViewTableViewController::Rows &rows) {
        QStringList ids;
        for (const auto &row : rows)
            for (const auto &item : row->templateData().objects<LibViewTypeItem>())
                ids << item->videoId();
        return ids;
    }
    // The ids library() hands out for count posters from first on, for comparison with videoIds().
    static QStringList videoIdRange(int first, int count) {
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids << QString::number(first + i);
        return ids;
    }

private slots:
    // The base URL and the main window are shared by the whole process and are set once, before
    // any screen exists.
    void initTestCase() {
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        MainWindowAccess::setShared(&m_access);
    }
    // Runs before each test. Routes are cleared first, so that a failing or empty answer set up by
    // one test does not reach the next; then come the defaults: library 3 with 60 posters,
    // answered at once.
    void init() {
        m_service.clearRoutes();
        m_service.clearLog();
        m_service.route("GET", kScreenCategoriesPath, FakeResponse::json(categories()));
        serveList(library(60));
        m_listDelay = 0;
        m_access.calls.clear();
    }

    void opensALibraryWithExactlyItsFirstPage() {
        m_service.route("GET", kScreenCategoriesPath,
                        FakeResponse::json(categories()).delayed(200));
        auto screen = openScreen();
        // Looked at before the event loop has run, while the delayed categories cannot have
        // arrived.
        QVERIFY(spinning(screen->view())); // with its mask, while the categories load
        // The list is asked for only after the categories have come and library 3 was found among
        // them, so this also waits for the first step.
        const auto first = m_service.waitForRequest(kScreenListPath);
        QVERIFY(first);
        QCOMPARE(m_service.requestCount(kScreenCategoriesPath), 1);
        // The first request carries no orderType, though the order bar shows one. Requests for
        // further pages or a changed query do carry it, "newest" if nothing else was clicked.
        QCOMPARE(first->ownQueryItems(),
                 (QMap<QString, QString>{{"libId", "3"}, {"pageCount", "1"}, {"pageSize", "24"}}));
        QCOMPARE(first->queryItem("osType"), QStringLiteral("MacOSX"));
        QCOMPARE(screen->listCategory()->libId().integer(), 3);
        QVERIFY(spinning(screen->view())); // until the list answer

        QTRY_VERIFY(screen->initFinish());
        QVERIFY(!spinning(screen->view()));
        // Filter rows on top (first kind first), the order bar under them, then the table.
        const auto rows = screen->libViewConditionFilterView()->rows();
        // rows() holds the kinds in reverse: the first kind, 类型, is at index 1.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1]->label()->text(), QStringLiteral("类    型"));
        QCOMPARE(screen->libViewChooseTypeView()->videoNumStr()->text(), QStringLiteral("  60  "));
        // 24 posters in rows of four; the count above is the total of 60, not what is loaded.
        QCOMPARE(list(*screen)->numberOfRows(), 6);
        const QRect filters = screen->libViewConditionFilterView()->geometry();
        const QRect bar = screen->libViewChooseTypeView()->geometry();
        const QRect table = screen->libViewTableViewController()->view()->geometry();
        QCOMPARE(filters.top(), 0);
        // QRect's bottom() is the last pixel inside, so a view that touches it from below starts
        // one further down. The same holds for 699 as the bottom of a view 700 high.
        QCOMPARE(bar.top(), filters.bottom() + 1);
        QCOMPARE(table.top(), bar.bottom() + 1);
        QCOMPARE(table.bottom(), 699);
        QCOMPARE(table.width(), 1275);
        QVERIFY(screen->closeButtonView()->isVisible());
    }

    void answersWaitTheirDelay() {
        auto screen = CocoaBaseViewController::create<LibViewController>();
        screen->setTimeScale(0.5); // lists 0.4 s
        screen->view()->resize(1280, 700);
        screen->resetWithLibId(3);
        QVERIFY(m_service.waitForRequest(kScreenListPath));
        // The service answers at once, but at this scale the screen holds the answer back for 0.4
        // s, so after 150 ms it must not have finished.
        QTest::qWait(150);
        QVERIFY(!screen->initFinish());
        QTRY_VERIFY_WITH_TIMEOUT(screen->initFinish(), 3000);
    }

    // A library no category carries asks for no list, and the spinner stays.
    void libraryWithoutACategoryKeepsItsSpinner() {
        auto screen = openScreen(42);
        QVERIFY(m_service.waitForRequest(kScreenCategoriesPath));
        // Far longer than the screen's shortened delays, so a list request that should not be made
        // would be in the log by now.
        QTest::qWait(300);
        QCOMPARE(m_service.requestCount(kScreenListPath), 0);
        QVERIFY(spinning(screen->view()));
        QVERIFY(!screen->initFinish());
    }

    void failedCategoriesLeaveAnEmptyScreen() {
        m_service.route("GET", kScreenCategoriesPath, FakeResponse::json(R"({"err_code":500})"));
        auto screen = openScreen();
        // The failure is in the body's err_code, not the HTTP status. Unlike a library that is
        // missing from a good answer, it takes the spinner away; no filter view is built and no
        // list is asked for.
        QTRY_VERIFY(!spinning(screen->view()));
        QCOMPARE(m_service.requestCount(kScreenListPath), 0);
        QVERIFY(!screen->libViewConditionFilterView());
    }

    void orderAndFiltersAskForPageOneAgain() {
        auto screen = openedScreen();
        QVERIFY(screen);
        // Somewhere below the top, so that the jump back can be seen. The bottom would ask for
        // page 2 and spoil the request counts.
        list(*screen)->scrollToY(100); // the last loaded row stays out of view
        // Keeps the next answer away long enough to test the state in between.
        m_listDelay = 300;

        QTest::mouseClick(hot(*screen), Qt::LeftButton);
        auto request = m_service.waitForRequest(kScreenListPath);
        QVERIFY(request);
        QCOMPARE(
            request->ownQueryItems(),
            (QMap<QString, QString>{
                {"libId", "3"}, {"orderType", "hot"}, {"pageCount", "1"}, {"pageSize", "24"}}));
        // This happens on the click, without waiting for the answer, which is still being held
        // back.
        QCOMPARE(list(*screen)->scrollY(), 0.0); // back at the top, hidden under the spinner
        QVERIFY(list(*screen)->isHidden());
        QVERIFY(spinning(screen->libViewTableViewController()->view()));

        // While it is in flight, clicks change nothing, not even the pictures.
        QTest::mouseClick(screen->libViewChooseTypeView()->newestBtn(), Qt::LeftButton);
        QTest::mouseClick(value(*screen, "typeId", 1), Qt::LeftButton);
        QCOMPARE(screen->libViewChooseTypeView()->getOrderType(), QStringLiteral("hot"));
        // "LibChooseType2.png" is the picture of the newest button when it is not chosen; chosen,
        // it shows "LibChooseType1.png".
        QCOMPARE(screen->libViewChooseTypeView()
                     ->newestBtn()
                     ->property(LibViewChooseTypeView::kImageNameProperty)
                     .toString(),
                 QStringLiteral("LibChooseType2.png"));
        QVERIFY(!value(*screen, "typeId", 1)->isChoose());
        QTRY_VERIFY(!screen->isRequest());
        // The clicks made during the request were dropped, not kept for later: no second request
        // follows once the first is done.
        QCOMPARE(m_service.requestCount(kScreenListPath), 1);
        QVERIFY(!list(*screen)->isHidden());

        // A new filter value: page 1 with the order and the filter.
        m_listDelay = 0;
        // The first value of the kind, id 7. The order "hot" chosen before stays part of the
        // query.
        QTest::mouseClick(value(*screen, "typeId", 1), Qt::LeftButton);
        QVERIFY(m_service.waitForRequests(kScreenListPath, 2));
        QCOMPARE(m_service.requests(kScreenListPath).at(1).ownQueryItems(),
                 (QMap<QString, QString>{{"libId", "3"},
                                         {"orderType", "hot"},
                                         {"pageCount", "1"},
                                         {"pageSize", "24"},
                                         {"typeId", "7"}}));
        QTRY_VERIFY(!screen->isRequest());
        // The chosen value again asks nothing; the chosen order again does.
        QTest::mouseClick(value(*screen, "typeId", 1), Qt::LeftButton);
        QTest::mouseClick(hot(*screen), Qt::LeftButton);
        QVERIFY(m_service.waitForRequests(kScreenListPath, 3));
        QTRY_VERIFY(!screen->isRequest());
        // Leaves time for a request too many to arrive before the count is taken.
        QTest::qWait(100);
        QCOMPARE(m_service.requestCount(kScreenListPath), 3);
        // The new answers replaced the old rows; had they been added, there would be more than 6.
        QCOMPARE(list(*screen)->numberOfRows(), 6);
    }

    // Scrolling down asks for the next pages, the last one for only what is left; each
    // answer inserts its rows after those shown.
    void pagingInsertsEachNewTail() {
        // 50 posters come in pages of 24, 24 and 2, so the table grows from 6 rows to 12 and then
        // to 13.
        serveList(library(50));
        auto screen = openedScreen();
        QVERIFY(screen);
        RowListView *rows = list(*screen);
        // Kept to compare the address later: if the table were rebuilt for a new page, row 0 would
        // be another widget.
        QWidget *firstRow = rows->viewAtRow(0);
        QCOMPARE(rows->numberOfRows(), 6);

        rows->scrollToY(rows->documentHeight());
        QVERIFY(m_service.waitForRequest(kScreenListPath));
        QCOMPARE(
            m_service.requests(kScreenListPath).at(0).ownQueryItems(),
            (QMap<QString, QString>{
                {"libId", "3"}, {"orderType", "newest"}, {"pageCount", "2"}, {"pageSize", "24"}}));
        QTRY_COMPARE(rows->numberOfRows(), 12);
        // Moves on once the page has been shown; the next request is then for page 3.
        QCOMPARE(screen->pageCount(), 2);
        rows->scrollToY(0);
        QCOMPARE(rows->viewAtRow(0), firstRow); // the first rows were not built again

        rows->scrollToY(rows->documentHeight());
        QVERIFY(m_service.waitForRequests(kScreenListPath, 2));
        QCOMPARE(m_service.requests(kScreenListPath).at(1).queryItem("pageCount"),
                 QStringLiteral("3"));
        // 50 - 2 * 24 = 2, as in the table of page sizes in the rules test.
        QCOMPARE(m_service.requests(kScreenListPath).at(1).queryItem("pageSize"),
                 QStringLiteral("2"));
        QTRY_COMPARE(rows->numberOfRows(), 13);
        QTRY_VERIFY(!screen->isRequest());
        // Going up and down again brings the last row into view anew. All 13 rows are loaded, so
        // that must not cause a third request.
        rows->scrollToY(0);
        rows->scrollToY(rows->documentHeight());
        QTest::qWait(100);
        QCOMPARE(m_service.requestCount(kScreenListPath), 2);
    }

    void emptyAnswers() {
        // A first answer with nothing: an empty grid, the count 0, no no-result view.
        serveList(library(0));
        auto screen = openedScreen();
        QVERIFY(screen);
        QCOMPARE(list(*screen)->numberOfRows(), 0);
        QCOMPARE(screen->libViewChooseTypeView()->videoNumStr()->text(), QStringLiteral("  0  "));
        // The no-result view belongs to a changed query. It has not been created at this point, so
        // its getter gives null.
        QVERIFY(!screen->libNoResult());

        // A changed query with nothing: the no-result view in place of the table, and the
        // controls stay usable.
        serveList(library(30));
        QTest::mouseClick(hot(*screen), Qt::LeftButton);
        QTRY_COMPARE(list(*screen)->numberOfRows(), 6);
        QTest::mouseClick(value(*screen, "areaId", 1), Qt::LeftButton);
        // The view is created when first needed, hence the null check in front; the condition is
        // tried again until it holds.
        QTRY_VERIFY(screen->libNoResult() && screen->libNoResult()->isVisible());
        QCOMPARE(screen->libNoResult()->text()->text(),
                 QString::fromUtf8(LibNoResultView::kMessage));
        QVERIFY(screen->libViewTableViewController()->view()->isHidden());
        QCOMPARE(screen->libViewChooseTypeView()->videoNumStr()->text(), QStringLiteral("  0  "));
        QVERIFY(!screen->isRequest());
        QVERIFY(!spinning(screen->libViewTableViewController()->view()));
        const QRect middle = screen->libNoResult()->geometry();
        // The middle of 1280 by 700. One pixel of play allows for the rounding of halves in
        // whole-number geometry.
        QVERIFY(qAbs(middle.center().x() - 640) <= 1 && qAbs(middle.center().y() - 350) <= 1);

        QTest::mouseClick(value(*screen, "areaId", 0), Qt::LeftButton); // back to all areas
        // Hidden on the click itself, before the new answer is there.
        QVERIFY(!screen->libNoResult()->isVisible());
        QTRY_COMPARE(screen->libViewChooseTypeView()->videoNumStr()->text(),
                     QStringLiteral("  30  "));
        QVERIFY(!screen->libViewTableViewController()->view()->isHidden());
        QVERIFY(!list(*screen)->isHidden());
        QCOMPARE(list(*screen)->numberOfRows(), 6);
    }

    // An empty further page changes nothing and gives the controls back.
    void emptyFurtherPageChangesNothing() {
        serveList(library(60));
        auto screen = openedScreen();
        QVERIFY(screen);
        // Set after opening, so page 1 was the full one and only the further page comes back
        // empty, with a total of 0 that must not replace the 60.
        m_service.route("GET", kScreenListPath,
                        FakeResponse::json(R"({"err_code":200,"data":{"total":0,"items":[]}})"));
        list(*screen)->scrollToY(list(*screen)->documentHeight());
        QVERIFY(m_service.waitForRequest(kScreenListPath));
        QTRY_VERIFY(!screen->isRequest());
        QTest::qWait(100);
        QCOMPARE(list(*screen)->numberOfRows(), 6);
        QVERIFY(!screen->libNoResult());
        QVERIFY(!list(*screen)->isHidden());
        QCOMPARE(screen->libViewChooseTypeView()->videoNumStr()->text(), QStringLiteral("  60  "));
        // Page 2 was asked for but is not counted, so the next scroll to the end can ask for it
        // again.
        QCOMPARE(screen->pageCount(), 1);
    }

    // A failed request gives the controls back after its delay and keeps the content.
    void failedListKeepsTheContent() {
        auto screen = openedScreen();
        QVERIFY(screen);
        m_service.route("GET", kScreenListPath, FakeResponse::withStatus(500));
        QTest::mouseClick(value(*screen, "typeId", 2), Qt::LeftButton);
        // The flag is set during the click. Waiting for it to clear further down is therefore a
        // wait for this request's end, not a check that passes before it began.
        QVERIFY(screen->isRequest());
        QVERIFY(m_service.waitForRequest(kScreenListPath));
        QTRY_VERIFY(!screen->isRequest());
        QVERIFY(!spinning(screen->libViewTableViewController()->view()));
        QVERIFY(!list(*screen)->isHidden());
        QCOMPARE(list(*screen)->numberOfRows(), 6);
        serveList(library(60));
        // The proof that the controls work: a click during a request would have been dropped, so a
        // second request shows that the first is over.
        QTest::mouseClick(hot(*screen), Qt::LeftButton); // usable again
        QVERIFY(m_service.waitForRequests(kScreenListPath, 2));
    }

    // A filter or order change whose request fails gives back the query shown before: its
    // choice, order, rows, totals (or no-result view); the next page is that query's.
    void failedQueryChangeGivesTheShownOneBack() {
        auto screen = openedScreen();
        QVERIFY(screen);
        // The first filtered request fails; later ones answer another set of posters. An
        // empty area answers nothing; the order "hot" always fails.
        auto filteredAsks = std::make_shared<std::atomic<int>>(0);
        const QByteArray whole = library(60);
        // The same size but ids from 5000 on, so a single row from the wrong query would show in
        // the id lists.
        const QByteArray filtered = library(60, 5000);
        m_service.route("GET", kScreenListPath, [=](const FakeRequest &request) {
            // The counter moves only for type 8 without the order "hot", as the conditions are
            // tried from the left. The first such request sees 0 and fails; the next sees 1 and is
            // answered.
            if (request.queryItem("orderType") == "hot" ||
                (request.queryItem("typeId") == "8" && (*filteredAsks)++ == 0))
                return FakeResponse::withStatus(500);
            if (request.queryItem("areaId") == "99")
                return FakeResponse::json(R"({"err_code":200,"data":{"total":0,"items":[]}})");
            const QByteArray &body = request.queryItem("typeId").isEmpty() ? whole : filtered;
            return FakeResponse::json(
                FakeDirectory::pageAnswer(body, request.queryItem("pageCount").toInt(),
                                          request.queryItem("pageSize").toInt()));
        });

        PointerEvents::clickThroughWindow(value(*screen, "typeId", 2));
        QVERIFY(m_service.waitForRequest(kScreenListPath));
        QTRY_VERIFY(!screen->isRequest());
        // The choice jumps back to button 0, "all", which was chosen before the click, and the
        // query below has no typeId again.
        QVERIFY(value(*screen, "typeId", 0)->isChoose());
        QVERIFY(!value(*screen, "typeId", 2)->isChoose());
        QVERIFY(screen->getDictionaryWithLibId(true).value("typeId").isNull());
        QCOMPARE(screen->totalSize(), 60);
        QCOMPARE(screen->libViewChooseTypeView()->videoNumStr()->text(), QStringLiteral("  60  "));

        // Scrolls as a user would and stops as soon as the table has asked for more.
        PointerEvents::wheelDownUntil(list(*screen), [&] { return screen->isRequest(); });
        QVERIFY(m_service.waitForRequests(kScreenListPath, 2));
        // The next page of the query that is shown: no typeId from the failed change, and page 2,
        // since page 1 is what the grid still holds.
        QCOMPARE(
            m_service.requests(kScreenListPath).at(1).ownQueryItems(),
            (QMap<QString, QString>{
                {"libId", "3"}, {"orderType", "newest"}, {"pageCount", "2"}, {"pageSize", "24"}}));
        QTRY_COMPARE(list(*screen)->numberOfRows(), 12);
        // Two full pages, 3000 to 3047, without gap or repeat. The screen and its table are
        // compared separately, as each gives out a list of its own and the two have to agree.
        QCOMPARE(videoIds(*screen->infoArr()), videoIdRange(3000, 48));
        QCOMPARE(videoIds(screen->libViewTableViewController()->listInfoArr()),
                 videoIdRange(3000, 48));

        // Over the no-result view of an empty area, a failed order change brings the
        // view back, with the area still chosen and the order "newest".
        QTRY_VERIFY(!screen->isRequest());
        PointerEvents::clickThroughWindow(value(*screen, "areaId", 1));
        QTRY_VERIFY(screen->libNoResult() && !screen->libNoResult()->isHidden());
        QTRY_VERIFY(!screen->isRequest());
        PointerEvents::clickThroughWindow(hot(*screen));
        // The failed filter, page 2, the empty area and the failed order make four.
        QVERIFY(m_service.waitForRequests(kScreenListPath, 4));
        QTRY_VERIFY(!screen->isRequest());
        QCOMPARE(screen->libViewChooseTypeView()->getOrderType(), QStringLiteral("newest"));
        QCOMPARE(screen->libViewChooseTypeView()
                     ->newestBtn()
                     ->property(LibViewChooseTypeView::kImageNameProperty)
                     .toString(),
                 QStringLiteral("LibChooseType1.png"));
        QVERIFY(value(*screen, "areaId", 1)->isChoose());
        QVERIFY(!screen->libNoResult()->isHidden());
        // The table stays hidden as before the click; giving the query back must not uncover old
        // rows behind the no-result view.
        QVERIFY(screen->libViewTableViewController()->view()->isHidden());
        QCOMPARE(screen->libViewChooseTypeView()->videoNumStr()->text(), QStringLiteral("  0  "));
    }

    // A filter kind's parameter name is the service's text: it goes out as one key, and
    // cannot add or replace another parameter.
    void filterTypeIsSentAsOneKey() {
        // Put into the URL as it stands, this name would be cut at the "&" and read as a second
        // pageCount. It has to be encoded, so that it arrives as one odd key with the value 7.
        m_service.route("GET", kScreenCategoriesPath,
                        FakeResponse::json(R"({"err_code":200,"data":[{"libId":3,"filterItems":[
                            {"filterName":"类型","filterType":"type&pageCount=9",
                             "filters":[{"itemId":7,"itemName":"动作"}]}]}]})"));
        auto screen = openedScreen();
        QVERIFY(screen);
        PointerEvents::clickThroughWindow(value(*screen, "type&pageCount=9", 1));
        const auto request = m_service.waitForRequest(kScreenListPath);
        QVERIFY(request);
        // The whole set is compared: pageCount is still 1, and the odd name is there unchanged.
        QCOMPARE(request->ownQueryItems(), (QMap<QString, QString>{{"libId", "3"},
                                                                   {"orderType", "newest"},
                                                                   {"pageCount", "1"},
                                                                   {"pageSize", "24"},
                                                                   {"type&pageCount=9", "7"}}));
    }

    // Taken down with a request in flight: the request is cancelled, its report takes the
    // error road and nothing on the screen is touched.
    void takenDownWithARequestInFlight() {
        auto screen = openedScreen();
        QVERIFY(screen);
        m_listDelay = 300;
        QTest::mouseClick(hot(*screen), Qt::LeftButton);
        // Only once the service has the request is it truly in flight; taking the screen down
        // earlier would test something else.
        QVERIFY(m_service.waitForRequest(kScreenListPath));
        screen->didDisappear();
        QVERIFY(screen->isDisAppear());
        // The operation, the views and the rows are released within didDisappear. Code that runs
        // for a late report will find null here and has to cope with it.
        QVERIFY(!screen->libViewListOperation());
        QVERIFY(!screen->libViewConditionFilterView());
        QVERIFY(!screen->libViewTableViewController());
        QVERIFY(!screen->infoArr());
        // Longer than the 300 the answer is held back, and the test still owns the screen, so a
        // report that comes late would reach a live object with its views gone.
        QTest::qWait(600);
        QVERIFY(!screen->libViewChooseTypeView());
        QVERIFY(!screen->isRequest());

        // The same with the first requests in flight.
        m_service.route("GET", kScreenCategoriesPath,
                        FakeResponse::json(categories()).delayed(300));
        auto opening = openScreen();
        // No wait in between: the categories are held back, so this cancels the very first step of
        // opening.
        opening->didDisappear();
        QVERIFY(!opening->listCategoryOperation());
        QTest::qWait(600);
        // The one request is the "hot" click from the first half. The cancelled categories did not
        // go on to ask for a list.
        QCOMPARE(m_service.requestCount(kScreenListPath), 1);
        QVERIFY(!opening->libViewConditionFilterView());
    }

    void closeButtonAsksForATemplatePage() {
        auto screen = openedScreen();
        QVERIFY(screen);
        // The button stays above the filter rows that came after it.
        BaseButton *close = screen->closeButton();
        const QPoint centre = close->mapTo(screen->view(), close->rect().center());
        // childAt gives the topmost child at a point, so this fails if a filter row covers the
        // button, even though the button would still count as visible.
        QCOMPARE(screen->view()->childAt(centre), close);
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(m_access.calls, QStringList{"template"});
    }

    // A tap plays the poster's video whatever its jump type.
    void tapPlaysTheVideo() {
        auto screen = openedScreen();
        QVERIFY(screen);
        // The cast gives null if row 1 is not a grid cell.
        auto *cell = qobject_cast<PosterGridCell *>(list(*screen)->viewAtRow(1));
        QVERIFY(cell);
        // Row 1 starts at poster 4, and the item at index 2 is poster 6, so its id is 3000 + 6 =
        // 3006. Its jumpType is "videolibrary", yet the tap plays the video.
        QTest::mouseClick(cell->itemViews()[2]->maskImageView(), Qt::LeftButton);
        QCOMPARE(m_access.calls, QStringList{"video:3006"});
    }
};

VYRO_TEST_MAIN(TestCatalogueScreen)
#include "tst_cataloguescreen.moc"
