// The catalogue screen in the main window's home page: opened by a catalogue channel and
// by a template item's library jump, its close button giving the slot back to a new
// template page with its requests cancelled, and a tap playing on the player tab.
#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "browse/PosterGridCell.h"
#include "browse/TemplateItemView.h"
#include "browse/TemplateViewController.h"
#include "player/PlayerViewController.h"
#include "player/VideoViewController.h"
#include "search/LibViewChooseTypeView.h"
#include "search/LibViewController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/MaskImageView.h"

#include <QApplication>
#include <QTest>

namespace {
const char *kCategoriesPath = "/v1/channel/getLibraryCategories";
const char *kListPath = "/v1/channel/getLibraryList";
} // namespace

class TestCataloguePage : public QObject {
    Q_OBJECT
    FakeService m_service;

    static LibViewController *library(HomeViewController *home) {
        return qobject_cast<LibViewController *>(home->libViewController());
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        m_service.route("GET", "/v1/channel/getMinorList",
                        FakeResponse::json(R"({"err_code":200,"data":[
                            {"type":1,"channelId":3,"channelName":"电影"},
                            {"type":0,"channelId":1,"channelName":"精选"}]})"));
        m_service.route("GET", "/v1/channel/getMinorDetail",
                        FakeResponse::json(R"({"err_code":200,"data":[]})"));
        m_service.route("GET", kCategoriesPath, FakeResponse::json(R"({"err_code":200,"data":[
            {"libId":3,"filterItems":[]},{"libId":5,"filterItems":[]}]})"));
        m_service.route("GET", kListPath, FakeResponse::json(R"({"err_code":200,"data":{
            "total":2,"items":[{"type":"smallVertical","templateData":[
                {"name":"甲","videoId":"77","jumpType":"browser"},{"name":"乙","videoId":"78"}]}]}})"));
    }

    void catalogueChannelOpensAndClosesInTheHomeSlot() {
        MainWindowController *mwc = MainWindowController::singleton();
        mwc->mainWindow()->makeKeyAndOrderFront();
        QVERIFY(QTest::qWaitForWindowExposed(mwc->mainWindow()));
        HomeViewController *home = mwc->homeViewController();
        QVERIFY(home);

        // The first channel is a catalogue: the slot holds its screen for library 3.
        QTRY_VERIFY_WITH_TIMEOUT(library(home) && library(home)->initFinish(), 5000);
        LibViewController *screen = library(home);
        QCOMPARE(m_service.lastRequest(kListPath)->queryItem("libId"), QStringLiteral("3"));
        QCOMPARE(screen->view()->parentWidget(), home->view());
        QCOMPARE(screen->view()->size().height(),
                 home->view()->height() - home->homeTopVC()->view()->height());

        // A tap plays the poster's video on the player tab, whatever its jump type.
        auto *cell = qobject_cast<PosterGridCell *>(
            screen->libViewTableViewController()->tableView()->viewAtRow(0));
        QVERIFY(cell);
        QTest::mouseClick(cell->itemViews()[0]->maskImageView(), Qt::LeftButton);
        QCOMPARE(mwc->contentViewController()->currentViewController(), 1);
        QCOMPARE(mwc->videoViewController()->videoId(), QStringLiteral("77"));
        mwc->contentViewController()->switchHomeViewController();

        // The close button while an order change is in flight: a new, empty template
        // page takes the slot and the catalogue's request is cancelled.
        m_service.route("GET", kListPath,
                        FakeResponse::json(R"({"err_code":200,"data":{"total":0}})").delayed(400));
        m_service.clearLog();
        QTest::mouseClick(screen->libViewChooseTypeView()->popularBtn(), Qt::LeftButton);
        QVERIFY(m_service.waitForRequest(kListPath));
        QPointer<LibViewController> closed(screen);
        QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
        auto *page = qobject_cast<TemplateViewController *>(home->templateViewController());
        QVERIFY(page);
        QCOMPARE(page->view()->parentWidget(), home->view());
        QCOMPARE(m_service.requestCount("/v1/channel/getMinorDetail"), 0);
        if (closed) {
            QVERIFY(closed->isDisAppear());
            QVERIFY(!closed->libViewListOperation());
        }
        QTest::qWait(1000); // the cancellation's report and the late answer change nothing
        QCOMPARE(qobject_cast<TemplateViewController *>(home->templateViewController()), page);
        QTRY_VERIFY(!closed); // and the screen goes
    }

    void libraryJumpOpensAnotherLibrary() {
        MainWindowController *mwc = MainWindowController::singleton();
        HomeViewController *home = mwc->homeViewController();
        m_service.clearLog();
        MainWindowAccess::shared()->showLibrary(5);
        LibViewController *screen = library(home);
        QVERIFY(screen);
        QCOMPARE(screen->libId(), 5);
        QVERIFY(m_service.waitForRequest(kListPath));
        QCOMPARE(m_service.lastRequest(kListPath)->queryItem("libId"), QStringLiteral("5"));
        QCOMPARE(mwc->contentViewController()->currentViewController(), 0);
    }
};

VYRO_TEST_MAIN(TestCataloguePage)
#include "tst_cataloguepage.moc"
