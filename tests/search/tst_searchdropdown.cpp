// The search drop-down: where its rows and lines go (a table over the pure layout), and
// the drop-down itself against the fake service: one suggestion request at a time, the
// answer applied 0.8 s later, failures and other codes leaving it hidden, no titles
// closing it, history above the hot words on an empty field, the row clicks, and a closed
// drop-down ignoring its pending answer.
#include "search/SearchFlexPanelLayout.h"
#include "search/SearchFlexPanelViewController.h"
#include "search/SearchTopViewFlexPanel.h"
#include "search/SearchTopViewFlexPanelItem.h"
#include "search/SearchViewController.h"
#include "search/SearchViewTextField.h"
#include "search/VyroTVHotWords.h"
#include "search/VyroTVSearchRecords.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/MainWindowAccess.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <atomic>

using Layout = SearchFlexPanelLayout;
using Row = SearchFlexPanelLayout::Row;
using Line = SearchFlexPanelLayout::Line;

namespace {

const char *kSuggestPath = "/v1/search/getAutoComplete";
// Only the busy page test gives this path a route; init() sets up the suggestion path alone.
const char *kResultPath = "/v1/search/getResult";

// Titles carry their index in the answer, so a row text such as "建议7" tells which suggestion it
// came from. The code 200 matters, because the drop-down stays hidden on other codes.
QByteArray suggestions(int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject{{"videoId", i}, {"title", QStringLiteral("建议%1").arg(i)}});
    return QJsonDocument(QJsonObject{{"err_code", 200}, {"data", items}})
        .toJson(QJsonDocument::Compact);
}

// A main view with a search box holding the field, and the search page, as the main
// window gives them; searches started by the rows are recorded.
class Access : public MainWindowAccess {
public:
    CocoaBaseViewController::Ptr main = CocoaBaseViewController::create<CocoaBaseViewController>();
    std::shared_ptr<SearchViewController> page =
        CocoaBaseViewController::create<SearchViewController>();
    // Plain pointers owned by their Qt parents: the box belongs to the main view and the field to
    // the box, so both go when the main view does.
    QWidget *box = nullptr;
    SearchViewTextField *field = nullptr;
    QStringList searched;

    Access() {
        main->view()->resize(1280, 800);
        box = new QWidget(main->view());
        // The position check in the typing test is worked out from this rectangle, so changing it
        // means changing that check too.
        box->setGeometry(500, 20, 160, 24);
        field = new SearchViewTextField(box);
        field->setGeometry(27, 3, 90, 18);
    }
    CocoaBaseViewController *mainViewController() const override { return main.get(); }
    QWidget *searchTextField() const override { return field; }
    QWidget *searchTopPanelView() const override { return box; }
    CocoaBaseViewController *searchViewController() const override { return page.get(); }
    // Called when a row starts a search. Closing here lets the tests see that a search ends the
    // drop-down, and it means the drop-down is torn down from within the click on one of its own
    // rows.
    void searchWords(const QString &word) override {
        searched << word;
        SearchFlexPanelViewController::closeDropDown();
    }
};

// Null while no drop-down is open, so the tests also use it to ask whether one was closed. The two
// row helpers below use the result unchecked and need an open drop-down.
SearchFlexPanelViewController *dropDown() {
    return SearchFlexPanelViewController::current();
}

// The row texts from the top of the drop-down down.
QStringList rowsTopDown() {
    // Sorted by widget position, so the expected lists do not depend on the order in which the
    // panel holds its rows.
    QList<SearchTopViewFlexPanelItem *> rows = dropDown()->panel()->rows();
    std::sort(rows.begin(), rows.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
    QStringList texts;
    for (auto *row : rows)
        texts << row->textField()->text();
    return texts;
}

// The service's hot words of this launch, "h0" to "h9" (eight shown). They are kept for
// the life of the process, so every test that shows them asks for them itself.
void haveHotWords() {
    // Adds the words only while the list is empty, so calling this from several tests does not
    // pile up further entries.
    if (VyroTVHotWords::singleton().getHotwords().isEmpty())
        VyroTVHotWords::singleton().addWordFromArray(
            {"h0", "h1", "h2", "h3", "h4", "h5", "h6", "h7", "h8", "h9"});
}

SearchTopViewFlexPanelItem *rowWithText(const QString &text) {
    // Gives the first match or null. Fetch the row again after anything that refills the panel,
    // since the earlier pointer may no longer belong to it.
    for (auto *row : dropDown()->panel()->rows())
        if (row->textField() && row->textField()->text() == text)
            return row;
    return nullptr;
}

} // namespace

class TestSearchDropDown : public QObject {
    Q_OBJECT
    FakeService m_service;
    Access *m_access = nullptr;
    // Read by the route handler as each request arrives, so a new value affects the answers made
    // after that.
    std::atomic<int> m_count{12};

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        m_access = new Access;
        MainWindowAccess::setShared(m_access);
        m_access->main->view()->show();
        // A child widget counts as visible in Qt only when its ancestors are shown, so the
        // visibility checks depend on the main view being on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_access->main->view()));
    }
    void cleanupTestCase() {
        // Closing comes first, while the main window object still exists. The shared pointer is
        // then cleared before the delete, so nothing can reach the object through it afterwards.
        SearchFlexPanelViewController::closeDropDown();
        MainWindowAccess::setShared(nullptr);
        delete m_access;
    }
    void init() {
        // The failure and busy page tests add routes of their own, so the routes are rebuilt from
        // nothing for every test.
        m_service.clearRoutes();
        m_service.clearLog();
        m_service.route("GET", kSuggestPath, [this](const FakeRequest &) {
            return FakeResponse::json(suggestions(m_count));
        });
        m_count = 12;
        m_access->searched.clear();
        m_access->field->clear();
        VyroTVSearchRecords::singleton().clear();
    }
    // Qt Test runs this even when a check made the test return early, so a failing test does not
    // leave its drop-down to the next one.
    void cleanup() { SearchFlexPanelViewController::closeDropDown(); }

    void layoutTable_data() {
        // "words" counts suggestions while typing and hot words otherwise. In the expected rows
        // the first number is the kind: 0 a word, 1 a history word, 2 the history header, 3 the
        // hot word header. The second is the index in its list, -1 for headers, and the third is
        // the height above the bottom edge.
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("history");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QList<Line>>("lines");
        const QString l1 = Layout::kLine1, l2 = Layout::kLine2;
        // H = 280, both lines 1 point high.
        QTest::newRow("three suggestions")
            << 3 << 0 << true << 280 * 0.68 - 5 * 23
            << QList<Row>{{0, 0, 6}, {0, 1, 29}, {0, 2, 52}} << QList<Line>{};
        // Rows start 6 above the bottom and are 23 apart, so row 7 sits at 6 + 7 * 23 = 167. Eight
        // rows take the full 190.4; the three-row case above gives up five rows, 115, and ends at
        // 75.4.
        QTest::newRow("eight suggestions")
            << 8 << 0 << true << 280 * 0.68
            << QList<Row>{{0, 0, 6},  {0, 1, 29},  {0, 2, 52},  {0, 3, 75},
                          {0, 4, 98}, {0, 5, 121}, {0, 6, 144}, {0, 7, 167}}
            << QList<Line>{};
        // Without typing the rows start at 16, so the eighth is at 177. The separator follows 28
        // above it at 205, and the header 3 above that at 208.
        QTest::newRow("eight hot words")
            << 8 << 0 << false << 280 * 0.85
            << QList<Row>{{0, 0, 16},  {0, 1, 39},  {0, 2, 62},  {0, 3, 85},  {0, 4, 108},
                          {0, 5, 131}, {0, 6, 154}, {0, 7, 177}, {3, -1, 208}}
            << QList<Line>{{l2, 12, 205}};
        // Any history makes the panel use the full 280. History index 0 is the lowest of its group
        // at 182 and index 2 the highest at 228, so a list kept oldest first shows its newest word
        // on top.
        QTest::newRow("five hot words under three history words")
            << 5 << 3 << false << 280.0
            << QList<Row>{{0, 0, 16},   {0, 1, 39},  {0, 2, 62},  {0, 3, 85},  {0, 4, 108},
                          {3, -1, 139}, {1, 0, 182}, {1, 1, 205}, {1, 2, 228}, {2, -1, 257}}
            << QList<Line>{{l2, 12, 136}, {l1, 0, 172}, {l2, 12, 254}};
        // The hot word header keeps its place even with no hot words under it. The layout accepts
        // this case; it is the controller that refuses to open for it.
        QTest::newRow("history without hot words")
            << 0 << 2 << false << 280.0
            << QList<Row>{{3, -1, 24}, {1, 0, 67}, {1, 1, 90}, {2, -1, 119}}
            << QList<Line>{{l2, 12, 21}, {l1, 0, 57}, {l2, 12, 116}};
    }
    void layoutTable() {
        QFETCH(int, words);
        QFETCH(int, history);
        QFETCH(bool, typing);
        QFETCH(double, height);
        QFETCH(QList<Row>, rows);
        QFETCH(QList<Line>, lines);
        const Layout layout = Layout::layout(words, history, typing, 280, 1, 1);
        QVERIFY(!layout.close);
        // The heights are products such as 280 * 0.68, so they are compared with a relative
        // tolerance instead of exactly.
        QVERIFY(qFuzzyCompare(layout.height, height));
        QCOMPARE(layout.backgroundFillsPanel, history == 0);
        QCOMPARE(layout.rows, rows);
        QCOMPARE(layout.lines, lines);
        // Everything stays inside the panel.
        for (const Row &row : layout.rows)
            QVERIFY2(row.y >= 0 && row.y + Layout::kRowHeight <= layout.height + 1e-9,
                     qPrintable(QString::number(row.y)));
    }
    void nothingToShowCloses() {
        // Having neither words nor history asks for closing, whether or not the user is typing.
        QVERIFY(Layout::layout(0, 0, true, 280, 1, 1).close);
        QVERIFY(Layout::layout(0, 0, false, 280, 1, 1).close);
    }

    // Runs before any test that has hot words.
    void noHotWordsNeverOpensOnAnEmptyField() {
        // Qt Test runs the slots in the order they are declared. This check fails first if a test
        // that fills the hot words is ever moved ahead of this one.
        QVERIFY(VyroTVHotWords::singleton().getHotwords().isEmpty());
        // With a history word present, the test shows that history alone is not enough to open the
        // drop-down.
        VyroTVSearchRecords::singleton().addRecord(QStringLiteral("旧词"));
        auto *panel = SearchFlexPanelViewController::create();
        QVERIFY(panel);
        panel->clickTextFieldWithNoWord();
        QVERIFY(!panel->view()->isVisible());
        QVERIFY(panel->panel()->rows().isEmpty());
    }

    void typingAsksOnceAndShowsEightTitlesLater() {
        haveHotWords();
        m_access->field->setText(QStringLiteral("a"));
        auto *panel = SearchFlexPanelViewController::create();
        panel->requestAutoCompleteByKeyWord(QStringLiteral("a"));
        m_access->field->setText(QStringLiteral("ab"));
        panel->requestAutoCompleteByKeyWord(QStringLiteral("ab")); // never asked
        QVERIFY(m_service.waitForRequest(kSuggestPath));
        QVERIFY(!panel->view()->isVisible());
        // Answered at once, applied 0.8 s later; until then edits send nothing.
        QTest::qWait(400);
        // The request flag covers the 0.8 s wait as well as the network exchange, which is why the
        // next keyword is dropped too.
        QVERIFY(panel->isRequestAuto());
        panel->requestAutoCompleteByKeyWord(QStringLiteral("abc"));
        QVERIFY(!panel->view()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(panel->view()->isVisible(), 3000);
        QCOMPARE(m_service.requestCount(kSuggestPath), 1);
        // Keywords given during a request are dropped, not queued: the one request carries "a",
        // although "ab" and "abc" followed.
        QCOMPARE(m_service.lastRequest(kSuggestPath)->queryItem("keywords"), QStringLiteral("a"));
        QVERIFY(!panel->isRequestAuto());
        // Eight titles, the first suggestion lowest.
        const QStringList rows = rowsTopDown();
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.first(), QStringLiteral("建议7"));
        QCOMPARE(rows.last(), QStringLiteral("建议0"));
        // 280 * 0.68 is 190.4, which gives a view 190 high. Twelve suggestions were served, and
        // the height is that of the eight shown.
        QCOMPARE(panel->view()->height(), qRound(280 * 0.68));
        // Hung 30 points left of the box, 5 below it.
        QCOMPARE(panel->view()->pos(), QPoint(500 - 30, 20 + 24 + 5));

        // Three titles: the panel shrinks by five rows.
        m_count = 3;
        panel->requestAutoCompleteByKeyWord(QStringLiteral("abc"));
        // Visibility alone could not tell the new answer from the eight rows shown before, so the
        // wait also needs the request to have ended.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isRequestAuto() && panel->view()->isVisible(), 3000);
        QCOMPARE(panel->panel()->rows().size(), 3);
        QCOMPARE(panel->view()->height(), int(280 * 0.68 - 115));
    }

    void failuresAndOtherCodesLeaveItHidden_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray("{}");
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        // The HTTP status is fine and the list holds a title, so only the code inside the body can
        // keep the drop-down hidden.
        QTest::newRow("another code")
            << 200 << QByteArray(R"({"err_code":404,"data":[{"title":"x"}]})");
    }
    void failuresAndOtherCodesLeaveItHidden() {
        haveHotWords();
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_service.route("GET", kSuggestPath, FakeResponse::json(body, status));
        auto *panel = SearchFlexPanelViewController::create();
        m_access->field->setText(QStringLiteral("a"));
        panel->requestAutoCompleteByKeyWord(QStringLiteral("a"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isRequestAuto(), 3000);
        QTest::qWait(50);
        QVERIFY(!panel->view()->isVisible());
        // A fill on an empty field does not show the view a request hid.
        m_access->field->clear();
        panel->clickTextFieldWithNoWord();
        // Filling the rows and showing the view are separate steps: the rows are there, yet the
        // view stays hidden.
        QVERIFY(!panel->panel()->rows().isEmpty());
        QVERIFY(!panel->view()->isVisible());
    }

    void noTitlesCloseIt() {
        m_count = 0;
        auto *panel = SearchFlexPanelViewController::create();
        m_access->field->setText(QStringLiteral("zz"));
        panel->requestAutoCompleteByKeyWord(QStringLiteral("zz"));
        // A successful empty answer closes the drop-down, while a failure merely leaves it hidden.
        // The wait asks for the current drop-down instead of using the panel pointer, which may
        // not outlive the closing.
        QTRY_VERIFY_WITH_TIMEOUT(!dropDown(), 3000);
    }

    void aBusySearchPageShowsNothing() {
        haveHotWords();
        // The page must stay busy for the whole check. Two seconds outlast the roughly 0.8 s the
        // suggestion answer needs, plus the empty field check after it.
        m_service.route("GET", kResultPath,
                        FakeResponse::json(R"({"err_code":200,"data":{}})").delayed(2000));
        m_access->page->requestSearchResultByKeyWord(QStringLiteral("slow"), {});
        QVERIFY(m_access->page->getIsRequest());
        auto *panel = SearchFlexPanelViewController::create();
        m_access->field->setText(QStringLiteral("a"));
        panel->requestAutoCompleteByKeyWord(QStringLiteral("a"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isRequestAuto(), 3000);
        QVERIFY(!panel->view()->isVisible());
        m_access->field->clear();
        panel->clickTextFieldWithNoWord();
        // A busy page prevents even the filling of rows, unlike the failure case above, where the
        // rows are filled but not shown.
        QVERIFY(panel->panel()->rows().isEmpty());
        // The page is shared by all tests, so its search has to end before the next one starts.
        QTRY_VERIFY_WITH_TIMEOUT(!m_access->page->getIsRequest(), 5000);
    }

    void aClosedDropDownIgnoresItsPendingAnswer() {
        auto *panel = SearchFlexPanelViewController::create();
        // A QPointer turns null when the widget is deleted, so the view can still be examined
        // after the closing.
        QPointer<QWidget> view = panel->view();
        m_access->field->setText(QStringLiteral("a"));
        panel->requestAutoCompleteByKeyWord(QStringLiteral("a"));
        QVERIFY(m_service.waitForRequest(kSuggestPath));
        QTest::qWait(200); // the answer is waiting for its 0.8 s
        SearchFlexPanelViewController::closeDropDown();
        QVERIFY(!dropDown());
        // Together with the 200 ms above this makes 1.4 s, well past the moment the answer would
        // have been applied.
        QTest::qWait(1200);
        QVERIFY(!view || (!view->isVisible() && !view->parentWidget()));
        QVERIFY(!dropDown());
    }

    void emptyFieldShowsHistoryNewestFirstAboveHotWords() {
        haveHotWords();
        for (const char *word : {"w1", "w2", "w3"})
            VyroTVSearchRecords::singleton().addRecord(QString::fromLatin1(word));
        auto *panel = SearchFlexPanelViewController::create();
        panel->clickTextFieldWithNoWord();
        QVERIFY(panel->view()->isVisible());
        QCOMPARE(panel->view()->height(), 280);
        // History and hot words share eight places: three history words leave five for the hot
        // words, h0 to h4, with h0 lowest.
        QCOMPARE(rowsTopDown(), (QStringList{"搜索历史", "w3", "w2", "w1", "热门搜索", "h4", "h3",
                                             "h2", "h1", "h0"}));

        // The icon of a history row removes just that word; the rest of the row searches it.
        SearchTopViewFlexPanelItem *w2 = rowWithText("w2");
        QVERIFY(!w2->rightBtn()->isVisible()); // shown only while hovered
        // The hidden button still has a geometry. The click goes to the row itself at that point,
        // so the row must tell the icon from the rest by position.
        const QPoint icon = w2->rightBtn()->geometry().center();
        QTest::mouseClick(w2, Qt::LeftButton, {}, icon);
        QCOMPARE(VyroTVSearchRecords::singleton().getSearchRecords(), (QStringList{"w1", "w3"}));
        // Removing one history word frees a place, so h5 joins the hot words.
        QCOMPARE(rowsTopDown(), (QStringList{"搜索历史", "w3", "w1", "热门搜索", "h5", "h4", "h3",
                                             "h2", "h1", "h0"}));
        QVERIFY(m_access->searched.isEmpty());

        // Headers do nothing; the second click of a double click does nothing; a single
        // click searches.
        QTest::mouseClick(rowWithText("热门搜索"), Qt::LeftButton);
        SearchTopViewFlexPanelItem *h0 = rowWithText("h0");
        QTest::mouseDClick(h0, Qt::LeftButton);
        QVERIFY(m_access->searched.isEmpty());
        QTest::mouseClick(h0, Qt::LeftButton);
        QCOMPARE(m_access->searched, QStringList{"h0"});
        QVERIFY(!dropDown()); // the search closed it
        m_access->searched.clear();

        // The trash icon empties the history and shows every hot word.
        panel = SearchFlexPanelViewController::create();
        panel->clickTextFieldWithNoWord();
        SearchTopViewFlexPanelItem *header = rowWithText("搜索历史");
        QTest::mouseClick(header, Qt::LeftButton, {}, header->rightBtn()->geometry().center());
        QVERIFY(VyroTVSearchRecords::singleton().getSearchRecords().isEmpty());
        // With the history gone all eight places go to hot words. The service gave ten, so h8 and
        // h9 stay out.
        QCOMPARE(rowsTopDown(),
                 (QStringList{"热门搜索", "h7", "h6", "h5", "h4", "h3", "h2", "h1", "h0"}));
        QCOMPARE(panel->view()->height(), qRound(280 * 0.85));
        QTest::mouseClick(rowWithText("h3"), Qt::LeftButton, {}, QPoint(30, 10));
        QCOMPARE(m_access->searched, QStringList{"h3"});
    }

    void removingTheLastHistoryWordLeavesTheHotWords() {
        haveHotWords();
        VyroTVSearchRecords::singleton().addRecord(QStringLiteral("only"));
        auto *panel = SearchFlexPanelViewController::create();
        panel->clickTextFieldWithNoWord();
        panel->closeItemByIndex(0);
        QCOMPARE(panel->view()->height(), qRound(280 * 0.85));
        // Eight hot words and their header make nine rows; the history header must have gone with
        // its last word.
        QCOMPARE(panel->panel()->rows().size(), 9);
    }
};

VYRO_TEST_MAIN(TestSearchDropDown)
#include "tst_searchdropdown.moc"
