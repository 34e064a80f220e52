// The top bar's search box: the length limit, the drop-down opened and closed by typing
// and by the focus rule, Enter searching with its parameters and history, and every
// action refused while the search page has a request in flight.
#include "SearchBoxRig.h"

#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainWindow.h"
#include "search/SearchViewController.h"
#include "search/VyroTVSearchRecords.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QTest>

using namespace searchboxrig;

namespace {
SearchViewController *searchPage() {
    return mwc()->searchViewController();
}
} // namespace

class TestSearchBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        mwc()->mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mwc()->mainWindow()));
        mwc()->mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mwc()->mainWindow()));
    }

    void init() {
        searchPage()->setIsRequest(false);
        VyroTVSearchRecords::singleton().clear();
        box()->setKeyWords(QString());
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
        QCOMPARE(field()->text(), QStringLiteral("d"));
    }

    void focusSelectsAFilledFieldALittleLater() {
        box()->setKeyWords(QStringLiteral("电影"));
        clickAt(field());
        QVERIFY(field()->hasFocus());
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
        field()->insert(QStringLiteral("bcdefgh"));
        QCOMPARE(field()->text(), QString(45, QChar('a')));
    }

    void typingAsksForSuggestionsAndEmptyingShowsHistory() {
        clickAt(field());
        QVERIFY(field()->hasFocus());
        QVERIFY(dropDown()); // the empty field opened history and hot words
        QCOMPARE(dropDown()->noWordCount(), 1);
        QTest::keyClicks(field(), QStringLiteral("a"));
        QCOMPARE(dropDown()->lastAutoCompleteWord(), QStringLiteral("a"));
        QVERIFY(box()->fork()->isVisibleTo(box()));
        // The drop-down lies under the field, 30 points to its left.
        QWidget *main = mwc()->mainViewController()->view();
        const QPoint fieldBottomLeft = field()->mapTo(main, QPoint(0, field()->height()));
        QCOMPARE(dropDown()->view()->geometry().topLeft(), fieldBottomLeft + QPoint(-30, 5));
        QTest::keyClick(field(), Qt::Key_Backspace);
        QCOMPARE(dropDown()->noWordCount(), 2);
        QVERIFY(!box()->fork()->isVisibleTo(box()));
    }

    void clicksOutsideCloseTheDropDownAndDropTheFocus() {
        clickAt(field());
        QVERIFY(dropDown());
        // A click into the box (not only the field) keeps the drop-down and the focus.
        clickAt(box(), QPoint(3, box()->height() / 2));
        QVERIFY(dropDown());
        QVERIFY(field()->hasFocus());
        QVERIFY(box()->isFirstReponse());
        clickAt(mwc()->homeViewController()->view());
        QVERIFY(!dropDown());
        QVERIFY(!field()->hasFocus());
        QVERIFY(!box()->isFirstReponse());
    }

    void enterSearchesWithTheParametersAndRecordsHistory() {
        clickAt(field());
        QTest::keyClicks(field(), QStringLiteral("jilupian"));
        const int before = searchPage()->requestCount();
        QTest::keyClick(field(), Qt::Key_Return);
        QCOMPARE(searchPage()->requestCount(), before + 1);
        QCOMPARE(searchPage()->requestedWord(), QStringLiteral("jilupian"));
        QCOMPARE(searchPage()->keyWords(), QStringLiteral("jilupian"));
        const QMap<QString, QString> expected{
            {"pageCount", "1"}, {"pageSize", "24"}, {"cols", "4"}};
        QCOMPARE(searchPage()->requestedParams(), expected);
        QCOMPARE(mwc()->contentViewController()->currentViewController(), 2);
        QVERIFY(!mwc()->topViewController()->topSwitchView()->buttonByType(0)->isEnabled());
        QCOMPARE(VyroTVSearchRecords::singleton().getSearchRecords(), QStringList{"jilupian"});
        QVERIFY(!dropDown());
        QCOMPARE(searchPage()->view()->pos(), QPoint(0, 0));
    }

    void enterOnAnEmptyField() {
        clickAt(field());
        const int before = searchPage()->requestCount();
        // No history: nothing.
        QTest::keyClick(field(), Qt::Key_Return);
        QCOMPARE(searchPage()->requestCount(), before);
        QCOMPARE(mwc()->contentViewController()->currentViewController(), 0);
        // With history: the placeholder (a hot word, else "搜索") is searched.
        VyroTVSearchRecords::singleton().addRecord(QStringLiteral("old"));
        field()->setPlaceholderText(QStringLiteral("热词"));
        QTest::keyClick(field(), Qt::Key_Enter);
        QCOMPARE(searchPage()->requestCount(), before + 1);
        QCOMPARE(searchPage()->requestedWord(), QStringLiteral("热词"));
        QCOMPARE(field()->text(), QStringLiteral("热词"));
        // The magnifier does the same as Enter.
        box()->setKeyWords(QStringLiteral("放大镜"));
        clickAt(box()->magnify());
        QCOMPARE(searchPage()->requestedWord(), QStringLiteral("放大镜"));
    }

    void everyActionWaitsWhileASearchIsInFlight() {
        clickAt(field());
        QTest::keyClicks(field(), QStringLiteral("ab"));
        const int suggestions = dropDown()->autoCompleteCount();
        const int searches = searchPage()->requestCount();
        searchPage()->setIsRequest(true);
        QTest::keyClicks(field(), QStringLiteral("c"));
        QCOMPARE(field()->text(), QStringLiteral("abc")); // the text still changes
        QCOMPARE(dropDown()->autoCompleteCount(), suggestions);
        QTest::keyClick(field(), Qt::Key_Return);
        box()->searchWords(QStringLiteral("x"));
        QCOMPARE(searchPage()->requestCount(), searches);
        QVERIFY(VyroTVSearchRecords::singleton().getSearchRecords().isEmpty());
        clickAt(box()->fork());
        QCOMPARE(field()->text(), QStringLiteral("abc"));
        searchPage()->setIsRequest(false);
        clickAt(box()->fork());
        QVERIFY(field()->text().isEmpty());
        QVERIFY(field()->hasFocus());
        QVERIFY(!box()->fork()->isVisibleTo(box()));
    }

    void arrowKeysStayWithTheField() {
        clickAt(field());
        QTest::keyClicks(field(), QStringLiteral("ab"));
        const int searches = searchPage()->requestCount();
        const int suggestions = dropDown()->autoCompleteCount();
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Down}) {
            QTest::keyClick(field(), key);
            QCOMPARE(field()->text(), QStringLiteral("ab"));
        }
        QCOMPARE(field()->cursorPosition(), 1);
        QCOMPARE(searchPage()->requestCount(), searches);
        QCOMPARE(dropDown()->autoCompleteCount(), suggestions);
    }
};

VYRO_TEST_MAIN(TestSearchBox)
#include "tst_searchbox.moc"
