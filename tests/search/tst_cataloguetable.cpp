// The catalogue table as a widget: the cell and height of its rows, appending against
// reloading, its spinner, asking its delegate for more while scrolling, and taps.
#include "search/LibViewTableViewController.h"
#include "search/LibViewTypeItem.h"
#include "search/LibViewTypeList.h"

#include "browse/FourHorizontalCell.h"
#include "browse/FourVerticalCell.h"
#include "browse/TemplateItemView.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/MaskImageView.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "support/TempHome.h"

namespace {

using Rows = LibViewTableViewController::Rows;

std::shared_ptr<LibViewTypeList> row(const QString &type, const QString &prefix, int posters = 4) {
    auto list = LibViewTypeList::create();
    list->setType(type);
    auto items = LHSafeMutableArray::array();
    for (int i = 0; i < posters; ++i) {
        auto item = LibViewTypeItem::create();
        item->setName(prefix + QString::number(i));
        item->setVideoId(prefix + QString::number(i));
        items->addObject(QVariant::fromValue(ArchivablePtr(item)));
    }
    list->setTemplateData(QVariant::fromValue(items));
    return list;
}

Rows rows(int count, const QString &type = QStringLiteral("smallHorizontal")) {
    Rows list;
    for (int i = 0; i < count; ++i)
        list << row(type, QStringLiteral("r%1-").arg(i));
    return list;
}

QString firstName(QWidget *cell) {
    auto *poster = qobject_cast<PosterGridCell *>(cell);
    return poster ? poster->itemViews()[0]->name()->text() : QString();
}

class TableGrid : public QObject, public LibViewTableViewControllerDelegate {
public:
    int asks = 0;
    void updateMoreData() override { ++asks; }
};

} // namespace

class TestCatalogueTable : public QObject {
    Q_OBJECT

    std::shared_ptr<LibViewTableViewController> openTable(int height = 700) {
        auto table = CocoaBaseViewController::create<LibViewTableViewController>();
        table->view()->resize(1275, height);
        table->view()->show();
        return table;
    }

private slots:
    // Every row is as high as the first row's kind asks; each row's cell follows its own
    // kind; a cell keeps its posters at the top of a row taller than the cell.
    void rowsFollowTheFirstRowsHeightAndTheirOwnCell() {
        auto table = openTable(1500);
        table->setContent({row("smallVertical", "a"), row("smallHorizontal", "b"),
                           row("smallvertical", "c"), row("smallVertical", "d")},
                          {}, 4, false);
        RowListView *list = table->tableView();
        QCOMPARE(list->numberOfRows(), 4);
        for (int r = 0; r < 4; ++r)
            QCOMPARE(list->rectOfRow(r).height(), 350.0);
        QVERIFY(qobject_cast<FourVerticalCell *>(list->viewAtRow(0)));
        QVERIFY(qobject_cast<FourHorizontalCell *>(list->viewAtRow(1)));
        QVERIFY(qobject_cast<FourHorizontalCell *>(list->viewAtRow(2))); // case matters
        QVERIFY(qobject_cast<FourVerticalCell *>(list->viewAtRow(3)));
        QCOMPARE(firstName(list->viewAtRow(1)), QStringLiteral("b0"));

        auto *landscape = qobject_cast<PosterGridCell *>(list->viewAtRow(1));
        QCOMPARE(landscape->geometry().height(), 350);
        const QRect poster = landscape->itemViews()[0]->geometry();
        QVERIFY2(poster.bottom() < int(FourHorizontalCell::height()),
                 qPrintable(QString::number(poster.bottom())));
        QVERIFY(poster.top() < 20);

        // A landscape first row: every row 160, the portrait posters cut at the bottom.
        table->setContent({row("smallHorizontal", "e"), row("smallVertical", "f")}, {}, 2, false);
        QCOMPARE(list->rectOfRow(0).height(), 160.0);
        QCOMPARE(list->rectOfRow(1).height(), 160.0);
        auto *portrait = qobject_cast<FourVerticalCell *>(list->viewAtRow(1));
        QVERIFY(portrait);
        QCOMPARE(portrait->geometry().height(), 160);
        QVERIFY(portrait->itemViews()[0]->geometry().height() > 300);
        QCOMPARE(firstName(portrait), QStringLiteral("f0"));
    }

    void appendingInsertsOnlyTheNewTail() {
        auto table = openTable(2000);
        Rows shown = rows(2);
        table->setContent(shown, {}, 12, false);
        RowListView *list = table->tableView();
        QWidget *first = list->viewAtRow(0);
        QWidget *second = list->viewAtRow(1);
        QCOMPARE(table->curRow(), 2);

        shown << rows(5).mid(2);
        table->setContent(shown, {}, 12, true);
        QCOMPARE(list->numberOfRows(), 5);
        QCOMPARE(list->viewAtRow(0), first); // the rows shown before keep their views
        QCOMPARE(list->viewAtRow(1), second);
        QCOMPARE(firstName(list->viewAtRow(4)), QStringLiteral("r4-0"));
        QCOMPARE(table->curRow(), 5);
        QCOMPARE(table->loadCount(), 0); // the three new rows were all added in view

        table->setContent(shown, {}, 12, true); // nothing new
        QCOMPARE(table->loadCount(), 0);
        QCOMPARE(list->viewAtRow(0), first);

        // A reload rebuilds; an empty one leaves the table empty and the height as it was.
        table->setContent({row("smallVertical", "v")}, {}, 1, false);
        QCOMPARE(list->rectOfRow(0).height(), 350.0);
        table->setContent({}, {}, 0, false);
        QCOMPARE(list->numberOfRows(), 0);
        QCOMPARE(list->rowHeight(), 350.0);
        QCOMPARE(table->listType(), QStringLiteral("smallVertical"));
    }

    // The spinner stays until the rows expected have been added, or the grid ends it.
    void spinnerStaysUntilTheExpectedRowsShow() {
        auto table = openTable(400);
        RowListView *list = table->tableView();
        table->beginUpdateUI(true);
        QVERIFY(ProgressIndicatorViews::isExistProgressIndicator(table->view()));
        QVERIFY(list->isHidden());

        table->setContent(rows(8), {}, 8, false); // only the rows in view get their views
        QVERIFY(table->loadCount() > 0);
        QVERIFY(ProgressIndicatorViews::isExistProgressIndicator(table->view()));
        table->endUpdateUI();
        QVERIFY(!ProgressIndicatorViews::isExistProgressIndicator(table->view()));
        QVERIFY(!list->isHidden());

        auto tall = openTable(2000);
        tall->setContent(rows(2), {}, 9, false);
        tall->beginUpdateUI(false);
        QVERIFY(!tall->tableView()->isHidden());
        tall->setContent(rows(4), {}, 9, true); // two new rows, both in view
        QCOMPARE(tall->loadCount(), 0);
        QVERIFY(!ProgressIndicatorViews::isExistProgressIndicator(tall->view()));
    }

    void scrollingToTheLastLoadedRowAsksForMore() {
        auto table = openTable(400); // a little more than two 160-point rows
        TableGrid grid;
        table->setDelegate(&grid);
        RowListView *list = table->tableView();
        table->setContent(rows(6), {}, 12, false);
        list->scrollToY(200);
        QCOMPARE(grid.asks, 0);
        list->scrollToY(list->documentHeight()); // the sixth row comes into view
        QCOMPARE(grid.asks, 1);
        list->scrollToY(list->scrollY() - 10); // still the last one in view: ask again
        QCOMPARE(grid.asks, 2);
        list->scrollToY(0);
        list->scrollToY(200);
        QCOMPARE(grid.asks, 2);

        Rows all = rows(12);
        table->setContent(all, {}, 12, true);
        list->scrollToY(list->documentHeight());
        QCOMPARE(grid.asks, 2); // everything is loaded

        // Rows that hold fewer than four posters can outnumber what the total calls for.
        table->setContent(rows(6), {}, 4, false);
        list->scrollToY(0);
        list->scrollToY(list->documentHeight());
        QCOMPARE(grid.asks, 2);
    }

    void delegateIsHeldWeakly() {
        auto table = openTable(400);
        auto grid = std::make_unique<TableGrid>();
        table->setDelegate(grid.get());
        table->setContent(rows(6), {}, 12, false);
        grid.reset();
        QVERIFY(!table->delegate());
        table->tableView()->scrollToY(table->tableView()->documentHeight()); // no crash
    }

    void tapHandsTheItemToTheCallback() {
        auto table = openTable();
        QVariantList tapped;
        table->setContent(
            rows(2), [&tapped](const QVariant &item) { tapped << item; }, 2, false);
        auto *cell = qobject_cast<PosterGridCell *>(table->tableView()->viewAtRow(1));
        QTest::mouseClick(cell->itemViews()[2]->maskImageView(), Qt::LeftButton);
        QCOMPARE(tapped.size(), 1);
        const auto item =
            std::dynamic_pointer_cast<LibViewTypeItem>(tapped[0].value<ArchivablePtr>());
        QVERIFY(item);
        QCOMPARE(item->videoId(), QStringLiteral("r1-2"));
    }
};

VYRO_TEST_MAIN(TestCatalogueTable)
#include "tst_cataloguetable.moc"
