// The search result page and its grid against the fake service: rows by programme kind,
// the request as sent, one search at a time with the busy mask, failures and empty
// answers, the page's own search bar, and the grid: handed each answer once, its filter
// ids, its own requests with the words of the search it shows, and a reset that drops
// the grid's request of the previous search.
#include "search/LibViewChooseTypeView.h"
#include "search/LibViewConditionFilterButton.h"
#include "search/LibViewConditionFilterItemView.h"
#include "search/LibViewConditionFilterView.h"
#include "search/LibViewFilterItem.h"
#include "search/LibViewFilterList.h"
#include "search/LibViewTypeList.h"
#include "search/SearchLibViewController.h"
#include "search/SearchViewController.h"
#include "search/SearchWordBuffer.h"
#include "search/VyroTVSearchRecords.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "support/FakeService.h"
#include "support/PointerEvents.h"
#include "support/TempHome.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>
#include <mutex>

namespace {

const char *kPageResultPath = "/v1/search/getResult";
// Multiplies the delays of the page, so its 0.8 s wait becomes 40 ms. Tests that measure a delay
// set their own scale.
constexpr double kPageTimeScale = 0.05;

QJsonObject programme(const QString &templateType) {
    return {{"templateType", templateType}, {"title", templateType}, {"videos", QJsonArray{}}};
}

// `posters` other videos (ids from `firstId`) in rows of four.
QJsonArray others(int posters, int firstId = 7000) {
    QJsonArray rows;
    // Each pass makes one row, and the last row may be short: 24 posters give 6 rows of four, 2
    // posters a single row of two.
    for (int first = 0; first < posters; first += 4) {
        QJsonArray items;
        for (int i = first; i < std::min(posters, first + 4); ++i)
            items.append(QJsonObject{{"name", QStringLiteral("片%1").arg(i)},
                                     {"videoId", QString::number(firstId + i)}});
        rows.append(QJsonObject{{"type", "smallHorizontal"}, {"templateData", items}});
    }
    return rows;
}

// The total is independent of the rows passed in. Serving 24 posters with a total of 36 is how the
// tests leave a further page to ask for.
QByteArray answer(const QJsonArray &related, const QJsonArray &otherRows, int total = 0) {
    // The ids are chosen for their conversion to numbers: "012" has a leading zero, "abc" is no
    // number and "7" is plain.
    const QJsonArray filters{QJsonObject{
        {"filterType", "typeId"},
        {"filterName", "类型"},
        {"filterItems", QJsonArray{QJsonObject{{"itemId", "012"}, {"itemName", "纪录片"}},
                                   QJsonObject{{"itemId", "abc"}, {"itemName", "电影"}},
                                   QJsonObject{{"itemId", "7"}, {"itemName", "综艺"}}}}}};
    return QJsonDocument(QJsonObject{{"err_code", 200},
                                     {"data", QJsonObject{{"total", total},
                                                          {"relatedVideos", related},
                                                          {"otherVideos", otherRows},
                                                          {"filters", filters}}}})
        .toJson(QJsonDocument::Compact);
}

// Notes the calls the page makes to the main window as prefixed texts in one list, so their order
// can be checked along with their arguments.
class PageRecorder : public MainWindowAccess {
public:
    QStringList calls;
    void showHome() override { calls << "home"; }
    void setSearchKeyWords(const QString &text) override { calls << "box:" + text; }
    void playVideo(const QString &id) override { calls << "video:" + id; }
};

QStringList rowTypes(const SearchViewController &page) {
    QStringList types;
    for (const auto &info : page.itemViewInfoArr())
        types << info.itemType;
    return types;
}

} // namespace

// One route serves all tests. Its handler reads the body, delay and status members for each
// request, so a test steers the next answer by setting them beforehand. init() resets the delay
// and the status but not the body, so every test must call serve() before it searches.
class TestSearchPage : public QObject {
    Q_OBJECT
    FakeService m_service;
    PageRecorder m_access;
    std::mutex m_lock;
    QByteArray m_body; // guarded by m_lock
    // To give two requests different delays, a test sets this, waits until the first request has
    // arrived, then changes it for the next one.
    std::atomic<int> m_delay{0};
    std::atomic<int> m_status{200};

    void serve(const QByteArray &body) {
        std::lock_guard guard(m_lock);
        m_body = body;
    }
    std::shared_ptr<SearchViewController> openPage(double timeScale = kPageTimeScale) {
        auto page = CocoaBaseViewController::create<SearchViewController>();
        page->setTimeScale(timeScale);
        // The size decides which rows are in view, and with that whether the grid is built at once
        // or only after scrolling.
        page->view()->resize(1280, 800);
        page->view()->show();
        return page;
    }
    // Searches `word` and waits until its answer is on the page.
    bool search(SearchViewController &page, const QString &word) {
        // The page must be idle. A search asked while another runs is dropped, and the wait below
        // would then end with the other search's answer.
        page.setKeyWords(word);
        page.requestSearchResultByKeyWord(word, {{"pageCount", "1"}});
        // The page counts as busy until its delay after the answer has passed, so the rows are in
        // place when this returns true. A timeout gives false.
        return QTest::qWaitFor([&] { return !page.getIsRequest(); }, 5000);
    }
    static bool busy(QWidget *view) {
        return ProgressIndicatorViews::isExistProgressIndicator(view) != nullptr;
    }
    // Searches `word` and brings the grid into view, built from the answer.
    SearchLibViewController *gridOf(SearchViewController &page, const QString &word) {
        if (!search(page, word))
            return nullptr;
        // The grid is the last row of an answer with other videos and is built only once that row
        // comes into view.
        page.tableView()->scrollRowToVisible(int(page.itemViewInfoArr().size()) - 1);
        SearchLibViewController *grid = page.searchLibViewController();
        // Both conditions are needed: the answer has been handed to the grid, and the grid has
        // finished building from it.
        if (!QTest::qWaitFor([&] { return page.isLoadLibView() && grid->initFinish(); }, 5000))
            return nullptr;
        return grid;
    }
    static LibViewConditionFilterButton *typeButton(SearchLibViewController &grid, int i) {
        // Button 0 stands for every value and sends no id, so the served filter values start at 1:
        // button 1 sends 12 and button 3 sends 7.
        return grid.libViewConditionFilterView()->rows().first()->btnArr().at(i);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        MainWindowAccess::setShared(&m_access);
        m_service.route("GET", kPageResultPath, [this](const FakeRequest &) {
            std::lock_guard guard(m_lock);
            return FakeResponse::json(m_body, m_status).delayed(m_delay);
        });
    }
    void init() {
        m_service.clearLog();
        m_delay = 0;
        m_status = 200;
        m_access.calls.clear();
        // The back stack is shared by the whole process, so words from an earlier test would
        // change what the back button does.
        SearchWordBuffer::singleton().initData();
    }

    void rowsFollowTheAnswer_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<bool>("noResult");
        // Kinds map to row types with exact case: "show" gives art, "movie" and "life" movie, "tv"
        // and "cartoon" tv. "TV" matches none and keeps a row with an empty type, 1 high. A
        // separator and the grid row follow the programmes only when there are other videos.
        QTest::newRow("every kind, then other videos")
            << answer({programme("show"), programme("movie"), programme("tv"), programme("TV"),
                       programme("cartoon"), programme("life")},
                      others(4), 4)
            << QStringList{"itemTopPanel", "itemArt",   "itemMovie", "itemTv", "",
                           "itemTv",       "itemMovie", "itemLine",  "itemLib"}
            << QList<double>{112, 328, 368, 370, 1, 370, 368, 10, 590} << false;
        QTest::newRow("programmes only") << answer({programme("doco"), programme("news")}, {})
                                         << QStringList{"itemTopPanel", "itemArt", "itemMovie"}
                                         << QList<double>{112, 328, 368} << false;
        QTest::newRow("other videos only")
            << answer({}, others(2), 2) << QStringList{"itemTopPanel", "itemLine", "itemLib"}
            << QList<double>{112, 10, 590} << false;
        QTest::newRow("nothing found")
            << answer({}, {}) << QStringList{"itemTopPanel"} << QList<double>{112} << true;
        // The HTTP status is 200 and the body has no "data". The page must treat it like an empty
        // answer and keep just its search panel.
        QTest::newRow("no data") << QByteArray(R"({"err_code":500})") << QStringList{"itemTopPanel"}
                                 << QList<double>{112} << true;
    }
    void rowsFollowTheAnswer() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, types);
        QFETCH(QList<double>, heights);
        QFETCH(bool, noResult);
        auto page = openPage();
        serve(body);
        QVERIFY(search(*page, QStringLiteral("词")));
        QCOMPARE(rowTypes(*page), types);
        RowListView *list = page->tableView();
        QCOMPARE(list->numberOfRows(), int(types.size()));
        for (int r = 0; r < heights.size(); ++r)
            QCOMPARE(page->heightOfRow(list, r), heights[r]);
        QCOMPARE(page->searchNoResultView()->isVisible(), noResult);
        // The first row is the page's own search bar itself, so it must stay in place whatever the
        // answer brings.
        QCOMPARE(list->viewAtRow(0), page->searchPanelView());
    }

    void oneSearchAtATimeUnderTheBusyMask() {
        // Delays ten times as long: a first answer held 0.8 s would wait 8 s.
        auto page = openPage(10);
        serve(answer({programme("show")}, {}));
        // Holds the answer back long enough to check the busy state and to try a second search in
        // the meantime.
        m_delay = 300;
        QElapsedTimer sent;
        sent.start();
        // The keyword goes out unchanged, with the given parameters.
        const QString word = QStringLiteral(" 山 河 ");
        page->setKeyWords(word);
        page->requestSearchResultByKeyWord(word,
                                           {{"pageCount", "1"}, {"pageSize", "24"}, {"cols", "4"}});
        QVERIFY(page->getIsRequest());
        QVERIFY(busy(page->view()));
        page->requestSearchResultByKeyWord(QStringLiteral("other"), {});
        const auto first = m_service.waitForRequest(kPageResultPath);
        QVERIFY(first);
        // The whole map is compared, so a changed keyword or an additional parameter would fail
        // here. The spaces around and inside the word must arrive intact.
        QCOMPARE(first->ownQueryItems(),
                 (QMap<QString, QString>{
                     {"keywords", word}, {"pageCount", "1"}, {"pageSize", "24"}, {"cols", "4"}}));
        // The first answer is applied as it arrives: well before the 8 s of a later one.
        QTRY_VERIFY_WITH_TIMEOUT(!page->getIsRequest(), 4000);
        QVERIFY2(sent.elapsed() < 4000, qPrintable(QString::number(sent.elapsed())));
        QVERIFY(!busy(page->view()));
        QCOMPARE(m_service.requestCount(kPageResultPath), 1);
        // The search for "other" was dropped while the first ran, so it neither reached the
        // service nor entered the back stack.
        QCOMPARE(SearchWordBuffer::singleton().words(), QStringList{word});

        // A later answer waits 0.8 s.
        page->setTimeScale(1);
        m_delay = 0;
        sent.restart();
        page->requestSearchResultByKeyWord(QStringLiteral("b"), {});
        QVERIFY(m_service.waitForRequests(kPageResultPath, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!page->getIsRequest(), 5000);
        QVERIFY2(sent.elapsed() >= 700, qPrintable(QString::number(sent.elapsed())));
    }

    // A failure is shown 0.5 s after it arrives.
    void aFailureShowsNothingFound() {
        auto page = openPage();
        serve(answer({programme("show")}, others(4), 4));
        QVERIFY(search(*page, QStringLiteral("a")));
        // The panel, one programme, the separator and the grid: these are the rows the failure has
        // to remove.
        QCOMPARE(page->itemViewInfoArr().size(), 4);
        // The body still holds programmes and other videos, so the rows must vanish because of the
        // status alone.
        m_status = 503;
        // Set after the first search so that only the failing one runs at full delay. The check
        // allows 450 ms for a delay of 0.5 s.
        page->setTimeScale(1);
        QElapsedTimer sent;
        sent.start();
        QVERIFY(search(*page, QStringLiteral("b")));
        QVERIFY2(sent.elapsed() >= 450, qPrintable(QString::number(sent.elapsed())));
        QCOMPARE(rowTypes(*page), QStringList{"itemTopPanel"});
        QVERIFY(page->searchNoResultView()->isVisible());
        QVERIFY(!busy(page->view()));
    }

    void everyAnswerScrollsToTheTop() {
        auto page = openPage();
        serve(answer({programme("show"), programme("movie"), programme("tv")}, others(8), 8));
        QVERIFY(search(*page, QStringLiteral("a")));
        page->tableView()->scrollToY(600);
        // Makes sure the scrolling took effect; otherwise the final check would pass without
        // proving anything.
        QVERIFY(page->tableView()->scrollY() > 0);
        QVERIFY(search(*page, QStringLiteral("b")));
        QCOMPARE(page->tableView()->scrollY(), 0.0);
    }

    void thePagesOwnBar() {
        auto page = openPage();
        serve(answer({programme("show")}, {}));
        VyroTVSearchRecords::singleton().clear();
        SearchPanelView *bar = page->searchPanelView();
        // The bar makes its field the focus of its window as it is built.
        QCOMPARE(bar->window()->focusWidget(), bar->textField());
        // Empty: nothing. Spaces: searched as they are.
        bar->textField()->clear();
        QTest::keyClick(bar->textField(), Qt::Key_Return);
        // The check that follows is for something that must not happen, so a request gets a moment
        // to show up first.
        QTest::qWait(50);
        QCOMPARE(m_service.requestCount(kPageResultPath), 0);
        bar->textField()->setText(QStringLiteral("  "));
        QTest::keyClick(bar->textField(), Qt::Key_Return);
        QVERIFY(m_service.waitForRequest(kPageResultPath));
        QCOMPARE(m_service.lastRequest(kPageResultPath)->ownQueryItems(),
                 (QMap<QString, QString>{
                     {"keywords", "  "}, {"pageCount", "1"}, {"pageSize", "24"}, {"cols", "4"}}));
        // The bar also passes its word to the main window's search box, spaces included, while the
        // history below must not take a word made only of spaces.
        QCOMPARE(m_access.calls, QStringList{"box:  "});
        QVERIFY(VyroTVSearchRecords::singleton().getSearchRecords().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!page->getIsRequest(), 3000);

        // Back walks the searched words; with none left it goes home.
        QVERIFY(search(*page, QStringLiteral("b")));
        QCOMPARE(SearchWordBuffer::singleton().words(), (QStringList{"  ", "b"}));
        // Going back drops "b" and searches the two spaces again. That word already tops the
        // stack, so the repeat adds nothing.
        QTest::mouseClick(bar->backBtn(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_service.requestCount(kPageResultPath) == 3, 3000);
        QCOMPARE(m_service.lastRequest(kPageResultPath)->queryItem("keywords"),
                 QStringLiteral("  "));
        QCOMPARE(bar->getKeyWords(), QStringLiteral("  "));
        // The page has to be idle before the next click on back, since one search runs at a time.
        QTRY_VERIFY_WITH_TIMEOUT(!page->getIsRequest(), 3000);
        m_access.calls.clear();
        // Only the word now shown is left, so popping it gives nothing to search and the page goes
        // home instead.
        QTest::mouseClick(bar->backBtn(), Qt::LeftButton);
        QCOMPARE(m_access.calls, QStringList{"home"});
        QTest::mouseClick(bar->homeBtn(), Qt::LeftButton);
        QCOMPARE(m_access.calls, (QStringList{"home", "home"}));
        // Clear empties the field and hides itself.
        bar->setKeyWords(QStringLiteral("x"));
        QTest::mouseClick(bar->deleteBtn(), Qt::LeftButton);
        QVERIFY(bar->getKeyWords().isEmpty());
        // isHidden() reads the button's own state, so the result does not depend on whether its
        // parents are shown.
        QVERIFY(bar->deleteBtn()->isHidden());
    }

    void theGridTakesEachAnswerOnceAndKeepsItsWords() {
        auto page = openPage();
        serve(answer({programme("show"), programme("movie")}, others(24), 36));
        QVERIFY(search(*page, QStringLiteral("山河")));
        SearchLibViewController *grid = page->searchLibViewController();
        QVERIFY(!page->isLoadLibView()); // its row is not in view yet
        // The bar is edited before the grid is built: the grid keeps the searched words.
        page->searchPanelView()->textField()->setText(QStringLiteral("edited"));
        RowListView *list = page->tableView();
        // Row 4 is the grid: search panel, two programmes and separator come before it.
        list->scrollRowToVisible(4);
        QTRY_VERIFY(page->isLoadLibView());
        QVERIFY(grid->initFinish());
        QCOMPARE(grid->view()->size(), QSize(list->viewport()->width(), 590));
        QCOMPARE(grid->totalSize(), 36);
        // 24 posters at four to a row. The total of 36 leaves 12 for a second page.
        QCOMPARE(grid->infoArr()->size(), 6);
        // Filter value ids as numbers: "012" gives 12, "abc" gives 0.
        LibViewConditionFilterItemView *kind = grid->libViewConditionFilterView()->rows().first();
        QList<qint64> ids;
        for (const auto &item : kind->filterList()->filters().objects<LibViewFilterItem>())
            ids << item->itemId().integer();
        QCOMPARE(ids, (QList<qint64>{12, 0, 7}));

        // Further pages: the search's words, never "libId" or "cols"; the last page asks
        // for what is left of 36.
        serve(answer({}, others(12, 8000), 36));
        m_service.clearLog();
        grid->updateMoreData();
        auto more = m_service.waitForRequest(kPageResultPath);
        QVERIFY(more);
        // The keyword is the searched "山河" and not "edited", and the page size is the remainder,
        // 36 - 24 = 12.
        QCOMPARE(more->ownQueryItems(), (QMap<QString, QString>{{"keywords", "山河"},
                                                                {"orderType", "newest"},
                                                                {"pageSize", "12"},
                                                                {"pageCount", "2"}}));
        // The 12 new posters add three rows to the six already there.
        QTRY_VERIFY_WITH_TIMEOUT(grid->infoArr()->size() == 9, 3000);
        // Out of view and back: the answer is not handed again.
        list->scrollToY(0);
        list->scrollRowToVisible(4);
        QTest::qWait(50);
        // Handing the first answer over again would replace the rows and take the grid back to 6.
        QCOMPARE(grid->infoArr()->size(), 9);

        // A filter: page 1 again with the chosen value's id.
        m_service.clearLog();
        QTest::mouseClick(kind->btnArr().at(1), Qt::LeftButton);
        auto filtered = m_service.waitForRequest(kPageResultPath);
        QVERIFY(filtered);
        // The id goes out as the converted number, "12" for the served "012", and the page size
        // returns to 24 for a first page.
        QCOMPARE(filtered->ownQueryItems(), (QMap<QString, QString>{{"keywords", "山河"},
                                                                    {"orderType", "newest"},
                                                                    {"pageSize", "24"},
                                                                    {"pageCount", "1"},
                                                                    {"typeId", "12"}}));
        QTRY_VERIFY_WITH_TIMEOUT(!grid->isRequest(), 3000);

        // A poster plays its video.
        grid->playVideo(grid->infoArr()->first()->templateData().at(1).variant());
        // The filtered answer was still the body with ids from 8000, so the second poster of the
        // first row is 8001.
        QCOMPARE(m_access.calls.last(), QStringLiteral("video:8001"));
    }

    // The order bar asks for page 1 in the other order; a query with nothing shows the
    // no-result view in place of the table and keeps the choices; a further page that
    // fails leaves the rows and gives the controls back 0.5 s after it arrives.
    void theGridsOrderEmptyQueryAndFailedPage() {
        auto page = openPage();
        serve(answer({}, others(24), 36));
        SearchLibViewController *grid = gridOf(*page, QStringLiteral("山河"));
        QVERIFY(grid);
        LibViewChooseTypeView *order = grid->libViewChooseTypeView();
        m_service.clearLog();
        PointerEvents::clickThroughWindow(order->popularBtn());
        auto hot = m_service.waitForRequest(kPageResultPath);
        QVERIFY(hot);
        QCOMPARE(hot->ownQueryItems(), (QMap<QString, QString>{{"keywords", "山河"},
                                                               {"orderType", "hot"},
                                                               {"pageSize", "24"},
                                                               {"pageCount", "1"}}));
        QTRY_VERIFY_WITH_TIMEOUT(!grid->isRequest(), 3000);
        QCOMPARE(order->getOrderType(), QStringLiteral("hot"));
        // Six rows and not twelve: the answer to a new order replaces the rows instead of adding
        // to them.
        QCOMPARE(grid->infoArr()->size(), 6);

        // A filter value with nothing found.
        serve(answer({}, {}, 0));
        PointerEvents::clickThroughWindow(typeButton(*grid, 3));
        QVERIFY(m_service.waitForRequests(kPageResultPath, 2));
        // The log was cleared after the grid was built, so index 1 is the filter request. It must
        // keep the "hot" order chosen before.
        QCOMPARE(m_service.requests(kPageResultPath).at(1).ownQueryItems(),
                 (QMap<QString, QString>{{"keywords", "山河"},
                                         {"orderType", "hot"},
                                         {"pageSize", "24"},
                                         {"pageCount", "1"},
                                         {"typeId", "7"}}));
        // The view is tested for null first, as it may not exist until a query finds nothing.
        QTRY_VERIFY_WITH_TIMEOUT(grid->libNoResult() && grid->libNoResult()->isVisible(), 3000);
        QVERIFY(grid->libViewTableViewController()->view()->isHidden());
        QCOMPARE(grid->totalSize(), 0);
        QVERIFY(typeButton(*grid, 3)->isChoose());
        QCOMPARE(order->getOrderType(), QStringLiteral("hot"));
        QVERIFY(!grid->isRequest());

        // Back to every value: the rows again.
        serve(answer({}, others(24), 36));
        PointerEvents::clickThroughWindow(typeButton(*grid, 0));
        // An ended request is not enough, since the rows must also have come back from the empty
        // result to the six served.
        QTRY_VERIFY_WITH_TIMEOUT(!grid->isRequest() && grid->infoArr()->size() == 6, 3000);
        QVERIFY(!grid->libNoResult()->isVisible());
        QVERIFY(!grid->libViewTableViewController()->view()->isHidden());

        // A further page that fails.
        grid->setTimeScale(1);
        m_status = 503;
        QElapsedTimer sent;
        sent.start();
        // Wheel events move the table down until the grid itself asks for the next page, so the
        // real trigger is tested and not a direct call.
        PointerEvents::wheelDownUntil(grid->libViewTableViewController()->tableView(),
                                      [grid] { return grid->isRequest(); });
        QVERIFY(m_service.waitForRequests(kPageResultPath, 4));
        // The fourth request since the log was cleared: the order change, the filter, every value
        // again, then this page.
        QCOMPARE(m_service.requests(kPageResultPath).at(3).queryItem("pageCount"),
                 QStringLiteral("2"));
        QTRY_VERIFY_WITH_TIMEOUT(!grid->isRequest(), 5000);
        QVERIFY2(sent.elapsed() >= 450, qPrintable(QString::number(sent.elapsed())));
        QCOMPARE(grid->infoArr()->size(), 6);
        QCOMPARE(grid->totalSize(), 36);
        // The controls answer again: the next page is asked.
        m_status = 200;
        serve(answer({}, others(12, 8000), 36));
        PointerEvents::wheelDownUntil(grid->libViewTableViewController()->tableView(),
                                      [grid] { return grid->isRequest(); });
        QVERIFY(m_service.waitForRequests(kPageResultPath, 5));
        // The failed page did not count as loaded, so page 2 is asked for again and not page 3.
        QCOMPARE(m_service.requests(kPageResultPath).at(4).queryItem("pageCount"),
                 QStringLiteral("2"));
        QTRY_VERIFY_WITH_TIMEOUT(grid->infoArr()->size() == 9, 3000);
    }

    // A filter change whose request fails gives the grid its choice and rows back; the
    // next page asked is the one of those rows.
    void aFailedGridFilterGivesTheShownQueryBack() {
        auto page = openPage();
        serve(answer({}, others(24), 36));
        SearchLibViewController *grid = gridOf(*page, QStringLiteral("山河"));
        QVERIFY(grid);
        m_service.clearLog();
        m_status = 503;
        PointerEvents::clickThroughWindow(typeButton(*grid, 1));
        QVERIFY(m_service.waitForRequest(kPageResultPath));
        QTRY_VERIFY_WITH_TIMEOUT(!grid->isRequest(), 3000);
        // The click on button 1 is undone by the failure: the choice returns to every value, which
        // is what the rows still show.
        QVERIFY(typeButton(*grid, 0)->isChoose());
        QVERIFY(!typeButton(*grid, 1)->isChoose());
        QCOMPARE(grid->totalSize(), 36);
        QCOMPARE(grid->infoArr()->size(), 6);

        m_status = 200;
        serve(answer({}, others(12, 8000), 36));
        PointerEvents::wheelDownUntil(grid->libViewTableViewController()->tableView(),
                                      [grid] { return grid->isRequest(); });
        QVERIFY(m_service.waitForRequests(kPageResultPath, 2));
        // No "typeId" is sent, and the page is the second of the unfiltered rows. Keeping anything
        // of the failed filter would show here.
        QCOMPARE(m_service.requests(kPageResultPath).at(1).ownQueryItems(),
                 (QMap<QString, QString>{{"keywords", "山河"},
                                         {"orderType", "newest"},
                                         {"pageSize", "12"},
                                         {"pageCount", "2"}}));
        QTRY_VERIFY_WITH_TIMEOUT(grid->infoArr()->size() == 9, 3000);
    }

    // The grid's request that a new search cancels still reports its cancellation; that
    // report leaves the controls of the grid's next request disabled.
    void aCancelledGridRequestLeavesTheNextOneAlone() {
        auto page = openPage();
        serve(answer({}, others(24), 36));
        SearchLibViewController *grid = gridOf(*page, QStringLiteral("first"));
        QVERIFY(grid);
        grid->setTimeScale(4); // errors and cancellations are handled 2 s after they arrive

        // Ten seconds is longer than the test waits, so this request ends by cancellation and not
        // by an answer.
        m_delay = 10000;
        PointerEvents::clickThroughWindow(typeButton(*grid, 1));
        // The log was last cleared in init(), so the counts include the page's searches: the first
        // search is 1, this filter 2, the second search 3 and the next filter 4.
        QVERIFY(m_service.waitForRequests(kPageResultPath, 2));
        m_delay = 0;
        serve(answer({}, others(8, 5000), 8));
        // The page reuses one grid controller across searches, which is how a late report of an
        // old request could reach the new one.
        QVERIFY(gridOf(*page, QStringLiteral("second")) == grid);
        QVERIFY(!grid->isRequest());

        m_delay = 10000;
        PointerEvents::clickThroughWindow(typeButton(*grid, 3));
        QVERIFY(m_service.waitForRequests(kPageResultPath, 4));
        QVERIFY(grid->isRequest());
        // At scale 4 the 0.5 s delay becomes 2 s, so the cancellation has been handled by the end
        // of this wait.
        QTest::qWait(2500); // past the cancelled request's report and its delay
        QVERIFY(grid->isRequest());
        // While request 4 is pending the controls must ignore clicks: the choice stays on button 3
        // and no fifth request goes out.
        PointerEvents::clickThroughWindow(typeButton(*grid, 2));
        QVERIFY(!typeButton(*grid, 2)->isChoose());
        QVERIFY(typeButton(*grid, 3)->isChoose());
        QCOMPARE(m_service.requestCount(kPageResultPath), 4);
    }

    void aNewSearchDropsTheGridsRequest() {
        auto page = openPage();
        serve(answer({}, others(24), 36));
        QVERIFY(search(*page, QStringLiteral("first")));
        // With no programmes the rows are search panel, separator and grid, so the grid is row 2.
        page->tableView()->scrollRowToVisible(2);
        QTRY_VERIFY(page->isLoadLibView());
        SearchLibViewController *grid = page->searchLibViewController();
        QTRY_VERIFY(grid->initFinish());

        // The grid asks for its second page slowly; a new search answers meanwhile.
        m_delay = 600;
        serve(answer({}, others(12, 9000), 36));
        m_service.clearLog();
        grid->updateMoreData();
        QVERIFY(m_service.waitForRequest(kPageResultPath));
        // The slow request has already arrived and keeps its 600 ms; only the new search is
        // answered at once.
        m_delay = 0;
        serve(answer({}, others(8, 5000), 8));
        QVERIFY(search(*page, QStringLiteral("second")));
        page->tableView()->scrollRowToVisible(2);
        QTRY_VERIFY(grid->initFinish());
        QTest::qWait(1200); // past the slow answer and its delay
        QCOMPARE(grid->totalSize(), 8);
        // The 8 posters of the second search make two rows. Applying the late page would have
        // added three more and set the total to 36.
        QCOMPARE(grid->infoArr()->size(), 2);
        QCOMPARE(grid->keyword(), QStringLiteral("second"));
        QVERIFY(!grid->isRequest());
    }
};

VYRO_TEST_MAIN(TestSearchPage)
#include "tst_searchpage.moc"
