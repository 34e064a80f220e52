// The home page on the demo catalogue under a real display: the channel bar and the
// first channel's rows with the banners and posters the demo service draws, saved as a
// screenshot.
#include "app/HomeViewController.h"

#include "browse/CoverFlowCell.h"
#include "browse/CoverFlowItemView.h"
#include "browse/PosterGridCell.h"
#include "browse/PosterPictureView.h"
#include "browse/TemplateItemView.h"
#include "browse/TemplateViewController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "uikit/RowListView.h"

#include <QApplication>
#include <QTest>

class TestHomeShot : public QObject {
    Q_OBJECT
private slots:
    void homePageWithPosters() {
        FakeService service;
        QVERIFY(service.start());
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(service);
        MacJsonHttpOperationConfig::singleton().setBase_url(service.baseUrl().toString());

        auto home = CocoaBaseViewController::create<HomeViewController>();
        QWidget *view = home->view();
        view->resize(1280, 748);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));

        QTRY_VERIFY_WITH_TIMEOUT(
            qobject_cast<TemplateViewController *>(home->templateViewController()), 5000);
        auto *page = qobject_cast<TemplateViewController *>(home->templateViewController());
        QTRY_VERIFY_WITH_TIMEOUT(page->tableView()->numberOfRows() > 5, 5000);

        // Every poster of the rows in view arrives from the service.
        const auto range = page->tableView()->rowsInView();
        QList<PosterPictureView *> pictures;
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
        QVERIFY(pictures.size() >= 8);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(pictures.begin(), pictures.end(),
                                             [](auto *p) { return p->imageURL().isEmpty(); }),
                                 10000);
        for (auto *picture : pictures)
            QCOMPARE(picture->image().size(), picture->size());
        QTest::qWait(PosterPictureView::kFadeMilliseconds + 200);
        QVERIFY(!Screenshot::save(view, "home").isEmpty());

        // Further down, the other row kinds.
        for (const double y : {1000.0, 2000.0, 3000.0}) {
            page->tableView()->scrollToY(y);
            QTest::qWait(1500);
            QVERIFY(!Screenshot::save(view, QStringLiteral("home-%1").arg(int(y))).isEmpty());
        }
    }
};

VYRO_TEST_MAIN(TestHomeShot)
#include "tst_homeshot.moc"
