// The catalogue screen on the demo library under a real display: filter rows (one of
// them on two lines), the order bar and the posters the demo service draws, saved as
// screenshots, then the no-result view of a filter without results.
#include "search/LibNoResultView.h"
#include "search/LibViewConditionFilterItemView.h"
#include "search/LibViewConditionFilterView.h"
#include "search/LibViewController.h"
#include "search/LibViewFilterList.h"

#include "browse/PosterGridCell.h"
#include "browse/PosterPictureView.h"
#include "browse/TemplateItemView.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "uikit/RowListView.h"

#include <QApplication>
#include <QTest>

class TestCatalogueShot : public QObject {
    Q_OBJECT
private slots:
    void catalogueOfTheDemoLibrary() {
        FakeService service;
        QVERIFY(service.start());
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(service);
        MacJsonHttpOperationConfig::singleton().setBase_url(service.baseUrl().toString());

        auto screen = CocoaBaseViewController::create<LibViewController>();
        screen->setTimeScale(0.1);
        QWidget *view = screen->view();
        view->resize(1280, 748);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        screen->didAppear(nullptr);
        screen->resetWithLibId(3);
        QTRY_VERIFY_WITH_TIMEOUT(screen->initFinish(), 5000);

        const auto rows = screen->libViewConditionFilterView()->rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.last()->arrCount(), 2); // the twenty kinds of film wrap
        RowListView *list = screen->libViewTableViewController()->tableView();
        QCOMPARE(list->numberOfRows(), 6);

        QList<PosterPictureView *> pictures;
        const auto range = list->rowsInView();
        for (int r = range.location; r < range.location + range.length; ++r)
            if (auto *cell = qobject_cast<PosterGridCell *>(list->viewAtRow(r)))
                for (auto *item : cell->itemViews())
                    if (item->isVisible())
                        pictures << item->pic();
        QVERIFY(pictures.size() >= 4);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(pictures.begin(), pictures.end(),
                                             [](auto *p) { return p->imageURL().isEmpty(); }),
                                 10000);
        QTest::qWait(PosterPictureView::kFadeMilliseconds + 200);
        QVERIFY(!Screenshot::save(view, "catalogue").isEmpty());

        // Further down, the landscape rows of the second page under the portrait ones.
        list->scrollToY(list->documentHeight());
        QTRY_COMPARE_WITH_TIMEOUT(list->numberOfRows(), 12, 5000);
        list->scrollToY(list->documentHeight());
        QTest::qWait(1500);
        QVERIFY(!Screenshot::save(view, "catalogue-scrolled").isEmpty());

        // An area without results.
        for (auto *row : rows)
            if (row->filterList()->filterType() == "areaId")
                QTest::mouseClick(row->btnArr().last(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(screen->libNoResult() && screen->libNoResult()->isVisible(), 5000);
        QTest::qWait(200);
        QVERIFY(!Screenshot::save(view, "catalogue-no-result").isEmpty());
    }
};

VYRO_TEST_MAIN(TestCatalogueShot)
#include "tst_catalogueshot.moc"
