// The home page on the demo catalogue under a real display: the channel bar and the
// first channel's rows with the banners and posters the demo service draws, and the
// channel panel over them with the first channel's tree, saved as screenshots.
#include "app/HomeViewController.h"

#include "browse/ChannelListView.h"
#include "browse/ChannelListViewController.h"
#include "browse/ChannelTreeViewController.h"
#include "browse/ChannelViewController.h"
#include "browse/CoverFlowCell.h"
#include "browse/CoverFlowItemView.h"
#include "browse/PosterGridCell.h"
#include "browse/PosterPictureView.h"
#include "browse/TemplateItemView.h"
#include "browse/TemplateViewController.h"
#include "browse/TreeData.h"
#include "browse/TreeRowView.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/RowListView.h"

#include <QApplication>
#include <QTest>

// Drives a real home page against a local fake service that serves the demo folder, waits for its
// content to arrive, then checks it and saves pictures of it. The service is set up once, and each
// test then builds its own page, which lives as long as the test holds the shared pointer. Nearly
// every step polls with a timeout because lists, pictures and slides finish later, through the
// event loop.
class TestHomeShot : public QObject {
    Q_OBJECT
    FakeService m_service;

    // The home page of a 1280-wide window on the demo catalogue.
    std::shared_ptr<HomeViewController> openDemoHome() {
        auto home = CocoaBaseViewController::create<HomeViewController>();
        home->view()->resize(1280, 748);
        home->view()->show();
        return home;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        // The demo folder is found through VYRO_SOURCE_DIR. The routes and the base URL must be in
        // place before a test creates a page, since the page asks for its lists by itself.
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(m_service);
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
    }

    void homePageWithPosters() {
        auto home = openDemoHome();
        QWidget *view = home->view();
        QVERIFY(QTest::qWaitForWindowExposed(view));

        QTRY_VERIFY_WITH_TIMEOUT(
            qobject_cast<TemplateViewController *>(home->templateViewController()), 5000);
        // The polling macro keeps no result, so the cast is repeated. It cannot be null here, as a
        // failed wait has already left the test.
        auto *page = qobject_cast<TemplateViewController *>(home->templateViewController());
        QTRY_VERIFY_WITH_TIMEOUT(page->tableView()->numberOfRows() > 5, 5000);

        // Every poster of the rows in view arrives from the service.
        const auto range = page->tableView()->rowsInView();
        QList<PosterPictureView *> pictures;
        // The range is half open: location 3 with length 4 visits rows 3 to 6. Rows that are
        // neither poster grids nor banners fail both casts and add nothing.
        for (int r = range.location; r < range.location + range.length; ++r) {
            QWidget *row = page->tableView()->viewAtRow(r);
            if (auto *cell = qobject_cast<PosterGridCell *>(row))
                for (auto *item : cell->itemViews())
                    if (item->isVisible())
                        pictures << item->pic();
            if (auto *banner = qobject_cast<CoverFlowCell *>(row))
                for (QWidget *view : banner->coverFlowView()->visibleItemViews())
                    pictures << qobject_cast<CoverFlowItemView *>(view)->pic();
        }
        // Without this minimum an empty list would pass the next check, because all_of is true for
        // no elements.
        QVERIFY(pictures.size() >= 8);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(pictures.begin(), pictures.end(),
                                             [](auto *p) { return p->imageURL().isEmpty(); }),
                                 10000);
        // An emptied URL alone does not prove a picture is there; the image must also have exactly
        // the size of its view.
        for (auto *picture : pictures)
            QCOMPARE(picture->image().size(), picture->size());
        // Waits out the fade, with 200 ms to spare, so the screenshot shows the posters at full
        // strength.
        QTest::qWait(PosterPictureView::kFadeMilliseconds + 200);
        QVERIFY(!Screenshot::save(view, "home").isEmpty());

        // Further down, the other row kinds.
        for (const double y : {1000.0, 2000.0, 3000.0}) {
            page->tableView()->scrollToY(y);
            QTest::qWait(1500);
            QVERIFY(!Screenshot::save(view, QStringLiteral("home-%1").arg(int(y))).isEmpty());
        }
    }

    // The demo's first panel channel: a top level of two pages, nested groups and icons.
    void channelPanelWithTheDemoTree() {
        auto home = openDemoHome();
        QWidget *view = home->view();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QTRY_VERIFY_WITH_TIMEOUT(home->channel(), 5000);
        QTest::mouseClick(home->homeTopVC()->spreadButton(), Qt::LeftButton);
        // Not animating is also true before the panel opens, so its existence is checked too.
        QTRY_VERIFY_WITH_TIMEOUT(home->channelVC() && !home->isAnimating(), 3000);
        ChannelViewController *panel = home->channelVC();
        QTRY_COMPARE_WITH_TIMEOUT(panel->channelListVC()->channelListView()->subviews().size(), 11,
                                  5000);
        ChannelTreeViewController *tree = panel->channelTreeVC();
        QTRY_COMPARE_WITH_TIMEOUT(tree->rows().size(), size_t(30), 5000);

        // The top level's second page comes when its last row scrolls into view.
        tree->outlineView()->scrollToY(tree->outlineView()->documentHeight());
        // The second page adds 6 rows to the first 30.
        QTRY_COMPARE_WITH_TIMEOUT(tree->rows().size(), size_t(36), 5000);
        QVERIFY(tree->root()->isEnd());
        // The first row has to be in view again, as its button is clicked next.
        tree->outlineView()->scrollToY(0);

        const auto group = tree->rows()[0].node;
        QCOMPARE(group->nodePath(), QStringLiteral("r-1"));
        QTest::mouseClick(tree->rowViewByItem(group.get())->disclosureButton(), Qt::LeftButton);
        // Children are inserted right below their parent, so row 1 changes from the next top-level
        // node to r-1-1 once the answer is in.
        QTRY_COMPARE_WITH_TIMEOUT(tree->rows()[1].node->nodePath(), QStringLiteral("r-1-1"), 5000);
        const auto nested = tree->rows()[1].node;
        QTest::mouseClick(tree->rowViewByItem(nested.get())->disclosureButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(tree->rows()[2].node->nodePath(), QStringLiteral("r-1-1-1"),
                                  5000);
        // Levels count from 0: r-1 is 0, r-1-1 is 1, r-1-1-1 is 2.
        QCOMPARE(tree->rows()[2].level, 2);
        tree->shouldSelectItem(tree->rows()[2].node);
        QTest::qWait(800);
        QVERIFY(!Screenshot::save(view, "home-channelpanel").isEmpty());
    }
};

VYRO_TEST_MAIN(TestHomeShot)
#include "tst_homeshot.moc"
