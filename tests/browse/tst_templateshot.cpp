// The first demo channel's template page under a real display: every one of the fourteen
// row types comes from the demo service and is drawn by its own cell, the banners' pictures
// arrive, and the page is saved as screenshots (top, group rows, further down).
#include "browse/CoverFlowCell.h"
#include "browse/CoverFlowItemView.h"
#include "browse/PosterPictureView.h"
#include "browse/Template.h"
#include "browse/TemplateItem.h"
#include "browse/TemplateRowTypes.h"
#include "browse/TemplateViewController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "uikit/RowListView.h"

#include <QApplication>
#include <QSet>
#include <QTest>

class TestTemplateShot : public QObject {
    Q_OBJECT
private slots:
    void demoPageShowsEveryRowType() {
        FakeService service;
        QVERIFY(service.start());
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(service);
        MacJsonHttpOperationConfig::singleton().setBase_url(service.baseUrl().toString());

        auto page = CocoaBaseViewController::create<TemplateViewController>();
        QWidget *view = page->view();
        view->resize(1280, 748);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        page->requestByChannelId(1);
        RowListView *list = page->tableView();
        QTRY_VERIFY_WITH_TIMEOUT(list->numberOfRows() > 14, 5000);

        // The banners of the first row arrive, the side ones too.
        auto *banner = qobject_cast<CoverFlowCell *>(list->viewAtRow(0));
        QVERIFY(banner);
        const auto views = banner->coverFlowView()->visibleItemViews();
        QCOMPARE(views.size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(views.begin(), views.end(),
                                             [](QWidget *v) {
                                                 auto *item = qobject_cast<CoverFlowItemView *>(v);
                                                 return item->pic()->imageURL().isEmpty() &&
                                                        item->pic()->image().size() ==
                                                            CoverFlowItemView::size();
                                             }),
                                 10000);
        QTest::qWait(PosterPictureView::kFadeMilliseconds + 300);
        QVERIFY(!Screenshot::save(view, "template-top").isEmpty());

        // Every row is drawn by the cell of its type; all fourteen types are there.
        const auto rows = page->currentTemplate()->items();
        QSet<QString> types;
        for (int r = 0; r < list->numberOfRows(); ++r) {
            list->scrollRowToVisible(r);
            QCoreApplication::processEvents();
            const QString type = rows->objectAt<TemplateItem>(r)->type().toLower();
            const auto entry = TemplateRowTypes::entryForType(type);
            QVERIFY2(entry, qPrintable(type));
            QCOMPARE(RowListView::viewIdentifier(list->viewAtRow(r)), entry->className);
            types << type;
        }
        QCOMPARE(types.size(), 14);
        const QStringList all = TemplateRowTypes::types();
        QCOMPARE(types, QSet<QString>(all.begin(), all.end()));

        for (const double y : {700.0, 1400.0, 2100.0}) {
            list->scrollToY(y);
            QTest::qWait(1500);
            QVERIFY(!Screenshot::save(view, QStringLiteral("template-%1").arg(int(y))).isEmpty());
        }
    }
};

VYRO_TEST_MAIN(TestTemplateShot)
#include "tst_templateshot.moc"
