// The top bar's search box: the length limit, the drop-down opened and closed by typing
// and by the focus rule, Enter searching with its parameters and history, and every
// action refused while the search page has a request in flight.
#include "SearchBoxRig.h"

#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainWindow.h"
#include "search/SearchViewController.h"
#include "search/VyroTVSearchRecords.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/MainWindowAccess.h"

#include <QApplication>
#include <QTest>

#include <atomic>

using namespace searchboxrig;

namespace {
// Drives the search box with synthetic clicks and keys against a local fake service, then reads
// back widget state, request counts and the last query sent. The window and the service are
// started once and shared by the tests, so init() returns the page, the field, the history and the
// reply delay to a known state before each one. Request counts keep growing across tests, so a
// test takes a count first and compares against that. Things that must happen are polled for;
// things that must not happen get a short fixed wait before the count is read again.
SearchViewController *searchPage() {
    return mwc()->searchViewController();
}

const QString kResultPath = QStringLiteral("/v1/search/getResult");
const QString kSuggestPath = QStringLiteral("/v1/search/getAutoComplete");

} // namespace

class TestSearchBox : public QObject {
    Q_OBJECT
    FakeService m_service;
    // Delay given to each result reply at the moment it is built, so a test can change it after
    // the route is installed. Atomic, so the handler can read it while the test writes it,
    // whichever thread the service answers on.
    std::atomic<int> m_resultDelay{0};

    // Gives an empty string when the path has had no request yet, so a comparison with a real word
    // fails cleanly instead of dereferencing nothing.
    QString lastWord(const QString &path) const {
        const auto request = m_service.lastRequest(path);
        return request ? request->queryItem("keywords") : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        // A handler rather than a fixed reply, because m_resultDelay has to be read anew for each
        // request. A total of 0 makes every search come back empty.
        m_service.route("GET", kResultPath, [this](const FakeRequest &) {
            return FakeResponse::json(R"({"err_code":200,"data":{"total":0}})")
                .delayed(m_resultDelay);
        });
        m_service.route("GET", kSuggestPath,
                        FakeResponse::json(R"({"err_code":200,"data":[{"title":"ab"}]})"));
        mwc()->mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mwc()->mainWindow()));
        mwc()->mainWindow()->activateWindow();
        // Keyboard focus belongs to the active window, so the hasFocus() checks below depend on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(mwc()->mainWindow()));
    }

    void init() {
        m_resultDelay = 0;
        // A search left running by the previous test would make the box refuse the next test's
        // actions, so it has to end before anything else is reset.
        QTRY_VERIFY_WITH_TIMEOUT(!searchPage()->getIsRequest(), 5000);
        VyroTVSearchRecords::singleton().clear();
        box()->setKeyWords(QString());
        // enterOnAnEmptyField() changes the placeholder, and that text is what an empty field
        // searches for.
        field()->setPlaceholderText(QStringLiteral("搜索"));
        mwc()->contentViewController()->switchHomeViewController();
        clickAt(mwc()->homeViewController()->view()); // closes the drop-down, drops the focus
    }

    void fieldLooksAndEmpties() {
        QVERIFY(!field()->hasFrame());
        QCOMPARE(field()->placeholderText(), QStringLiteral("搜索"));
        field()->setFocus();
        QTest::keyClicks(field(), QStringLiteral("abc"));
        QVERIFY(field()->haveWords());
        field()->clearWords();
        QVERIFY(!field()->haveWords());
        // The editor stays active: typing goes on without another click.
        QTest::keyClicks(field(), QStringLiteral("d"));
        // Exactly "d" shows two things: the key reached the field without a new click, and nothing
        // of "abc" was left behind.
        QCOMPARE(field()->text(), QStringLiteral("d"));
    }

    void focusSelectsAFilledFieldALittleLater() {
        box()->setKeyWords(QStringLiteral("电影"));
        clickAt(field());
        QVERIFY(field()->hasFocus());
        // The focus is there at once but the selection comes later, so only the selection is
        // polled.
        QTRY_COMPARE(field()->selectedText(), QStringLiteral("电影"));
    }

    void fiftyCharactersAtMost() {
        field()->setFocus();
        const QString fifty(50, QChar('x'));
        QTest::keyClicks(field(), fifty);
        QCOMPARE(field()->text(), fifty);
        QTest::keyClick(field(), Qt::Key_Y);
        QCOMPARE(field()->text(), fifty);
        // A paste that would pass the limit is refused whole.
        field()->clear();
        field()->insert(QString(45, QChar('a')));
        // 45 + 7 = 52 is over 50. The text stays at 45 letters; it is not topped up to 50 with
        // "bcdef".
        field()->insert(QStringLiteral("bcdefgh"));
        QCOMPARE(field()->text(), QString(45, QChar('a')));
    }

    void typingAsksForSuggestionsAndEmptyingShowsHistory() {
        clickAt(field());
        QVERIFY(field()->hasFocus());
        QVERIFY(dropDown()); // the empty field opened the drop-down
        const int before = m_service.requestCount(kSuggestPath);
        QTest::keyClicks(field(), QStringLiteral("a"));
        // The awaited number is the total since the service started, hence before + 1 and not 1.
        QVERIFY(m_service.waitForRequests(kSuggestPath, before + 1));
        QCOMPARE(lastWord(kSuggestPath), QStringLiteral("a"));
        QVERIFY(box()->fork()->isVisibleTo(box()));
        // The drop-down hangs under the box, 30 points left of it, 5 below it.
        QWidget *main = mwc()->mainViewController()->view();
        const QPoint boxBottomLeft = box()->mapTo(main, QPoint(0, box()->height()));
        // Both points are in the main view's coordinates. With the box's lower left corner at
        // (400, 40), the drop-down's top left is expected at (370, 45).
        QCOMPARE(dropDown()->view()->geometry().topLeft(), boxBottomLeft + QPoint(-30, 5));
        // dropDown() being set says only that the controller exists; its view may appear later, so
        // visibility is polled.
        QTRY_VERIFY_WITH_TIMEOUT(dropDown()->view()->isVisible(), 5000);
        QTest::keyClick(field(), Qt::Key_Backspace);
        QVERIFY(!box()->fork()->isVisibleTo(box()));
    }

    void clicksOutsideCloseTheDropDownAndDropTheFocus() {
        clickAt(field());
        QVERIFY(dropDown());
        // A click into the box (not only the field) keeps the drop-down and the focus.
        clickAt(box(), QPoint(3, box()->height() / 2));
        QVERIFY(dropDown());
        // The focus is known in three places, the field, the box and MainWindowAccess, and they
        // must agree, both here and after the click outside.
        QVERIFY(field()->hasFocus());
        QVERIFY(box()->isFirstReponse());
        QVERIFY(MainWindowAccess::shared()->isSearchBoxFirstResponder());
        clickAt(mwc()->homeViewController()->view());
        QVERIFY(!dropDown());
        QVERIFY(!field()->hasFocus());
        QVERIFY(!box()->isFirstReponse());
        QVERIFY(!MainWindowAccess::shared()->isSearchBoxFirstResponder());
    }

    void enterSearchesWithTheParametersAndRecordsHistory() {
        clickAt(field());
        QTest::keyClicks(field(), QStringLiteral("jilupian"));
        const int before = m_service.requestCount(kResultPath);
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(m_service.waitForRequests(kResultPath, before + 1));
        QCOMPARE(searchPage()->getKeywords(), QStringLiteral("jilupian"));
        const QMap<QString, QString> expected{
            {"keywords", "jilupian"}, {"pageCount", "1"}, {"pageSize", "24"}, {"cols", "4"}};
        // The whole map is compared, so a missing or an extra parameter fails as well as a wrong
        // value.
        QCOMPARE(m_service.lastRequest(kResultPath)->ownQueryItems(), expected);
        // 2 is the search page; 0, expected further down when nothing was searched, is the home
        // page that init() switches to.
        QCOMPARE(mwc()->contentViewController()->currentViewController(), 2);
        QVERIFY(!mwc()->topViewController()->topSwitchView()->buttonByType(0)->isEnabled());
        QCOMPARE(VyroTVSearchRecords::singleton().getSearchRecords(), QStringList{"jilupian"});
        QVERIFY(!dropDown());
        QCOMPARE(searchPage()->view()->pos(), QPoint(0, 0));
    }

    void enterOnAnEmptyField() {
        clickAt(field());
        const int before = m_service.requestCount(kResultPath);
        // No history: nothing.
        QTest::keyClick(field(), Qt::Key_Return);
        // A request that must not come cannot be waited for, so a wrong one gets 100 ms to show up
        // before the count is compared.
        QTest::qWait(100);
        QCOMPARE(m_service.requestCount(kResultPath), before);
        QCOMPARE(mwc()->contentViewController()->currentViewController(), 0);
        // With history: the placeholder (a hot word, else "搜索") is searched.
        VyroTVSearchRecords::singleton().addRecord(QStringLiteral("old"));
        field()->setPlaceholderText(QStringLiteral("热词"));
        QTest::keyClick(field(), Qt::Key_Enter);
        QVERIFY(m_service.waitForRequests(kResultPath, before + 1));
        QCOMPARE(lastWord(kResultPath), QStringLiteral("热词"));
        // The searched placeholder also becomes the field's real text.
        QCOMPARE(field()->text(), QStringLiteral("热词"));
        // The magnifier click below would be refused while this search is still running.
        QTRY_VERIFY_WITH_TIMEOUT(!searchPage()->getIsRequest(), 5000);
        // The magnifier does the same as Enter.
        box()->setKeyWords(QStringLiteral("放大镜"));
        clickAt(box()->magnify());
        // The count was taken before both searches: one from Enter, one from the magnifier, so
        // before + 2.
        QVERIFY(m_service.waitForRequests(kResultPath, before + 2));
        QCOMPARE(lastWord(kResultPath), QStringLiteral("放大镜"));
    }

    void everyActionWaitsWhileASearchIsInFlight() {
        clickAt(field());
        QTest::keyClicks(field(), QStringLiteral("ab"));
        // A search that takes its time.
        m_resultDelay = 1500;
        mwc()->contentViewController()->switchSearchViewController();
        // Started on the page itself, not through the box, so the history stays empty and the
        // later isEmpty() check speaks only for the refused actions.
        searchPage()->requestSearchResultByKeyWord(QStringLiteral("slow"), {});
        QVERIFY(searchPage()->getIsRequest());
        // The letters "ab" may still have a suggestion request out; the drop-down must be gone or
        // idle before the counts are taken.
        QTRY_VERIFY_WITH_TIMEOUT(!dropDown() || !dropDown()->isRequestAuto(), 5000);
        const int suggestions = m_service.requestCount(kSuggestPath);
        const int searches = m_service.requestCount(kResultPath);
        QTest::keyClicks(field(), QStringLiteral("c"));
        QCOMPARE(field()->text(), QStringLiteral("abc")); // the text still changes
        QTest::keyClick(field(), Qt::Key_Return);
        // Called directly as well, since the refusal must hold for callers that do not come
        // through the Enter key.
        box()->searchWords(QStringLiteral("x"));
        // Long enough for a wrong request to arrive, yet well inside the 1500 given as the reply's
        // delay, so the page is still busy for the click below.
        QTest::qWait(200);
        QCOMPARE(m_service.requestCount(kSuggestPath), suggestions);
        QCOMPARE(m_service.requestCount(kResultPath), searches);
        QVERIFY(VyroTVSearchRecords::singleton().getSearchRecords().isEmpty());
        clickAt(box()->fork());
        QCOMPARE(field()->text(), QStringLiteral("abc"));
        QTRY_VERIFY_WITH_TIMEOUT(!searchPage()->getIsRequest(), 5000);
        // The same click that left "abc" alone a moment ago now empties the field, which shows
        // that only the running search held it back.
        clickAt(box()->fork());
        QVERIFY(field()->text().isEmpty());
        QVERIFY(field()->hasFocus());
        QVERIFY(!box()->fork()->isVisibleTo(box()));
    }

    void arrowKeysStayWithTheField() {
        clickAt(field());
        const int before = m_service.requestCount(kSuggestPath);
        QTest::keyClicks(field(), QStringLiteral("ab"));
        QVERIFY(m_service.waitForRequests(kSuggestPath, before + 1));
        const int searches = m_service.requestCount(kResultPath);
        const int suggestions = m_service.requestCount(kSuggestPath);
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Down}) {
            QTest::keyClick(field(), key);
            QCOMPARE(field()->text(), QStringLiteral("ab"));
        }
        // Typing "ab" leaves the cursor at 2 and Left moves it to 1. Up and Down must not move it,
        // so it is still 1 after all three keys.
        QCOMPARE(field()->cursorPosition(), 1);
        QTest::qWait(100);
        QCOMPARE(m_service.requestCount(kResultPath), searches);
        QCOMPARE(m_service.requestCount(kSuggestPath), suggestions);
    }
};

VYRO_TEST_MAIN(TestSearchBox)
#include "tst_searchbox.moc"
