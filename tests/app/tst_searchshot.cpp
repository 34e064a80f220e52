// The search drop-down and the search result page in the main window on the demo
// catalogue under a real display, saved as screenshots: the history above the hot words
// on an empty field, the suggestions while typing, then the result page with the three
// programme layouts and, further down, the grid of other videos.
#include "SearchBoxRig.h"

#include "app/ContentViewController.h"
#include "app/MainWindow.h"
#include "search/SearchLibViewController.h"
#include "search/SearchResultArtCell.h"
#include "search/SearchResultMovieCell.h"
#include "search/SearchResultTVCell.h"
#include "search/SearchTopViewFlexPanel.h"
#include "search/SearchViewController.h"
#include "search/VyroTVSearchRecords.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "browse/PosterPictureView.h"
#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "uikit/RowListView.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

using namespace searchboxrig;

// Walks one window through a whole search on the demo catalogue and saves a picture at each stage.
// The steps form a single test because each starts from the state the last one left: history,
// typed word, result page, scrolled page. Before each picture the expected rows or cells are
// checked, often by polling, and a short wait lets the window settle. An empty string from
// Screenshot::save() fails the test.
class TestSearchShot : public QObject {
    Q_OBJECT
    FakeService m_service;

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(m_service.start());
        // The catalogue is found through VYRO_SOURCE_DIR; if the variable is unset, the path
        // becomes just "/demo".
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(m_service);
        // Set before mwc() is first used here, so that the requests made at launch already go to
        // the fake service.
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        MainWindow *window = mwc()->mainWindow();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY_WITH_TIMEOUT(field()->haveWords(), 10000); // the launch hot words
    }

    void dropDownAndResultPage() {
        MainWindow *window = mwc()->mainWindow();
        VyroTVSearchRecords::singleton().addRecord(QStringLiteral("纪录片"));
        VyroTVSearchRecords::singleton().addRecord(QStringLiteral("长河"));
        box()->setKeyWords(QString());
        clickAt(field());
        QVERIFY(dropDown());
        QTRY_VERIFY(dropDown()->view()->isVisible());
        QCOMPARE(dropDown()->panel()->rows().size(), 10); // 2 + 6 words, 2 headers
        QTest::qWait(100);
        QVERIFY(!Screenshot::save(window, "search-dropdown-history").isEmpty());

        // Typed as an input method commits it (key clicks carry only Latin-1).
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("山"));
        QApplication::sendEvent(field(), &commit);
        QCOMPARE(field()->text(), QStringLiteral("山"));
        // The drop-down is already visible with the 10 history and hot word rows, so visibility
        // alone proves nothing; the change to 8 rows shows that the suggestions have replaced
        // them.
        QTRY_VERIFY_WITH_TIMEOUT(
            dropDown()->view()->isVisible() && dropDown()->panel()->rows().size() == 8, 5000);
        QTest::qWait(100);
        QVERIFY(!Screenshot::save(window, "search-dropdown-typing").isEmpty());

        QTest::keyClick(field(), Qt::Key_Return);
        SearchViewController *page = mwc()->searchViewController();
        QCOMPARE(mwc()->contentViewController()->currentViewController(), 2);
        // The page is switched at once, but its rows depend on the reply, so they are counted only
        // after the request ends.
        QTRY_VERIFY_WITH_TIMEOUT(!page->getIsRequest(), 5000);
        RowListView *list = page->tableView();
        QCOMPARE(list->numberOfRows(), 6);
        // Checked before the pointer is used below, as the cast gives null for a missing cell or
        // one of another type.
        QVERIFY(qobject_cast<SearchResultArtCell *>(list->viewAtRow(1)));
        auto *art = qobject_cast<SearchResultArtCell *>(list->viewAtRow(1));
        QTRY_VERIFY_WITH_TIMEOUT(art->displayView()->imageURL().isEmpty(), 10000);
        // Once the poll on imageURL() ends, the poster may still be fading in; the fade's length
        // plus 200 ms gets it into the picture fully drawn.
        QTest::qWait(PosterPictureView::kFadeMilliseconds + 200);
        QVERIFY(!Screenshot::save(window, "search-result").isEmpty());

        list->scrollRowToVisible(3);
        // The cell may be built only after the scroll. Until then the cast gives null and the poll
        // simply tries again.
        QTRY_VERIFY(qobject_cast<SearchResultTVCell *>(list->viewAtRow(3)));
        QVERIFY(qobject_cast<SearchResultMovieCell *>(list->viewAtRow(2)));
        QTest::qWait(1500);
        QVERIFY(!Screenshot::save(window, "search-result-tv").isEmpty());

        list->scrollToY(list->documentHeight());
        // Polled only after scrolling to the end, where the grid of other videos lies; the wait
        // that follows gives its pictures time to appear.
        QTRY_VERIFY(page->searchLibViewController()->initFinish());
        QTest::qWait(1500);
        QVERIFY(!Screenshot::save(window, "search-result-grid").isEmpty());
    }
};

VYRO_TEST_MAIN(TestSearchShot)
#include "tst_searchshot.moc"
