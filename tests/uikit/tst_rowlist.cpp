/*
 * Checks a scrolling row list that builds views just for the rows in sight and reuses them.
 * RowSource answers the list's questions about row count, heights and selection, and hands it
 * cells dequeued by class; the list reports back through didAddRowView and didRemoveRowView.
 * TitleCell::built counts constructions, which shows whether cells were reused or made anew. The
 * cell classes must be registered before the first dequeue, and a list needs reloadData after its
 * source is set or its data changes. Expected positions follow from the row heights 90, 120 and
 * 40.
 */
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/CocoaTableViewController.h"
#include "uikit/CocoaXIBCell.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

class TitleCell : public CocoaXIBCell {
    Q_OBJECT
public:
    // Counts PosterCell objects too, since their construction runs the TitleCell constructor.
    static int built;
    // Kept per object, so a cell that is reused for many rows must still show 1.
    int inits = 0;
    QLabel *label = new QLabel(this);
    TitleCell() { ++built; }
    void initCell() override { ++inits; }
    // Static and not virtual: the heights are looked up through the cell's class, before any cell
    // object exists.
    static double height() { return 40; }
    static double firstHeight() { return 90; }
};
int TitleCell::built = 0;

class PosterCell : public TitleCell {
    Q_OBJECT
public:
    // Hides the base class's height, while firstHeight is still found in TitleCell.
    static double height() { return 120; }
};

// Row 0 uses the first height; odd rows are poster cells.
class RowSource : public QObject, public RowListDataSource {
    Q_OBJECT
public:
    int rows = 100;
    // Rows in the order they were reported. The size of added less that of removed is the number
    // of rows that have a view now.
    QList<int> added, removed;
    bool refuseSelection = false;
    int numberOfRows(RowListView *) override { return rows; }
    double heightOfRow(RowListView *, int row) override {
        return row == 0 ? TitleCell::firstHeight() : classOf(row).height();
    }
    QWidget *viewForRow(RowListView *list, int row) override {
        // The cast to TitleCell works for both kinds, because PosterCell derives from it.
        auto *cell = qobject_cast<TitleCell *>(classOf(row).dequeue(list));
        // Set on each call, because a reused cell still shows the number of its former row.
        cell->label->setText(QString::number(row));
        return cell;
    }
    bool shouldSelectRow(RowListView *, int) override { return !refuseSelection; }
    void didAddRowView(RowListView *, QWidget *, int row) override { added << row; }
    void didRemoveRowView(RowListView *, QWidget *, int row) override { removed << row; }

    static CocoaXIBCell::CellClass classOf(int row) {
        return row % 2 ? CocoaXIBCell::cellClass<PosterCell>()
                       : CocoaXIBCell::cellClass<TitleCell>();
    }
};

// Gives an empty string when the row has no view, so a comparison fails instead of crashing.
QString labelAt(RowListView &list, int row) {
    auto *cell = qobject_cast<TitleCell *>(list.viewAtRow(row));
    return cell ? cell->label->text() : QString();
}

} // namespace

class TestRowList : public QObject {
    Q_OBJECT
private slots:
    // Registration is done once for the whole class; viewForRow uses the dequeued cell without a
    // null check and so depends on it.
    void initTestCase() {
        CocoaXIBCell::registerCell<TitleCell>();
        CocoaXIBCell::registerCell<PosterCell>();
    }
    // The counter is static, so without this reset one test's cells would be counted in the next.
    void init() { TitleCell::built = 0; }

    void cellClassesAnswerTheirOwnIdentifierAndHeights() {
        QCOMPARE(CocoaXIBCell::reuseIdentifier<PosterCell>(), QStringLiteral("PosterCell"));
        QCOMPARE(CocoaXIBCell::reuseIdentifier<TitleCell>(), QStringLiteral("TitleCell"));
        QCOMPARE(CocoaXIBCell::cellClass<PosterCell>().height(), 120.0);
        QCOMPARE(CocoaXIBCell::cellClass<PosterCell>().firstHeight(), 90.0); // inherited
        // A cell class that declares no height of its own answers 0.
        QCOMPARE(CocoaXIBCell::cellClass<CocoaXIBCell>().height(), 0.0);
        // The loaded cell has no parent to delete it, so the unique_ptr owns it.
        std::unique_ptr<PosterCell> cell(CocoaXIBCell::loadCell<PosterCell>());
        QCOMPARE(RowListView::viewIdentifier(cell.get()), QStringLiteral("PosterCell"));
        QVERIFY(!CocoaXIBCell::loadCell<CocoaXIBCell>()); // nothing registered
    }

    void buildsOnlyTheRowsInViewWithPerRowHeights() {
        RowSource source;
        RowListView list;
        list.resize(300, 400);
        list.setHasVerticalScroller(false);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setDataSource(&source);
        list.reloadData();
        // Row 0: 90, then 120 and 40 alternating.
        QCOMPARE(list.rectOfRow(0), QRectF(0, 0, list.viewport()->width(), 90));
        QCOMPARE(list.rectOfRow(1).top(), 90.0);
        // Row 1 adds 120 to its top at 90, giving 210; row 2 adds 40, giving 250.
        QCOMPARE(list.rectOfRow(2).top(), 210.0);
        QCOMPARE(list.rectOfRow(3).top(), 250.0);
        // Of rows 1 to 99, 50 are odd and 49 even: 90 + 6000 + 1960 = 8050.
        QCOMPARE(list.documentHeight(), 90 + 50 * 120 + 49 * 40.0);
        QCOMPARE(list.rowsInView(), (RowListView::Range{0, 5})); // 0..370 then 370..410
        QCOMPARE(source.added, (QList<int>{0, 1, 2, 3, 4}));
        // One cell for each row in view and none built in advance.
        QCOMPARE(TitleCell::built, 5);
        QCOMPARE(list.viewAtRow(4)->geometry(), QRect(0, 370, list.viewport()->width(), 40));
        QCOMPARE(labelAt(list, 3), QStringLiteral("3"));
        QVERIFY(!list.viewAtRow(5));
        QCOMPARE(list.rowAtPoint(QPointF(10, 95)), 1);
        // A point above the first row belongs to no row.
        QCOMPARE(list.rowAtPoint(QPointF(10, -1)), -1);
        // A widget nested inside a row's view is traced back to that row.
        QCOMPARE(list.rowForView(qobject_cast<TitleCell *>(list.viewAtRow(2))->label), 2);
        // The rectangle runs from 90 to 210, exactly row 1. Merely touching the edges of rows 0
        // and 2 doesn't count.
        QCOMPARE(list.rowsInRect(QRectF(0, 90, 10, 120)), (RowListView::Range{1, 1}));
        // From 89 to 91 it overlaps the end of row 0 and the start of row 1, so both are returned.
        QCOMPARE(list.rowsInRect(QRectF(0, 89, 10, 2)), (RowListView::Range{0, 2}));
    }

    // Rows draw with the colours they set, on the list's background colour.
    void rowsDrawOnTheListsBackgroundWithTheirOwnColours() {
        RowSource source;
        source.rows = 1;
        RowListView list;
        list.resize(300, 200);
        list.setBackgroundColor(QColor(245, 245, 245));
        list.setDataSource(&source);
        list.reloadData();
        auto *cell = qobject_cast<TitleCell *>(list.viewAtRow(0));
        QPalette palette = cell->label->palette();
        palette.setColor(QPalette::WindowText, QColor(51, 51, 51));
        palette.setColor(QPalette::Window, QColor(255, 0, 0));
        cell->label->setPalette(palette);
        // Without this the label would not paint its Window colour and the red pixel below would
        // be missing.
        cell->label->setAutoFillBackground(true);
        cell->label->setGeometry(0, 0, 50, 20);
        QCOMPARE(cell->label->foregroundRole(), QPalette::WindowText);
        // grab renders the widget without its ever being shown.
        const QImage shot = list.grab().toImage();
        QCOMPARE(shot.pixelColor(25, 10), QColor(255, 0, 0));
        // The single row is 90 high, so y = 150 lies below it and shows the list's own background.
        QCOMPARE(shot.pixelColor(150, 150), QColor(245, 245, 245));
    }

    void scrollingReusesViewsByIdentifier() {
        RowSource source;
        RowListView list;
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setDataSource(&source);
        list.reloadData();
        QSignalSpy bounds(&list, &RowListView::boundsChanged);
        // Steps of 37 are smaller than the lowest row, 40, so rows come and go gradually, as in
        // real scrolling, and no row is jumped over.
        for (int y = 0; y < 4000; y += 37)
            list.scrollToY(y);
        QVERIFY(bounds.size() > 50);
        // Never many more cells than fit on one screen, whatever was scrolled through.
        QVERIFY2(TitleCell::built <= 14, qPrintable(QString::number(TitleCell::built)));
        const auto range = list.rowsInView();
        QCOMPARE(range, list.rowsInRect(QRectF(0, list.scrollY(), 10, list.viewport()->height())));
        QVERIFY(range.length >= 4);
        // After all the reuse, each visible row must have a cell of its own class, with its own
        // text, in its own place.
        for (int row = range.location; row < range.location + range.length; ++row) {
            QWidget *view = list.viewAtRow(row);
            QVERIFY(view);
            QCOMPARE(RowListView::viewIdentifier(view),
                     row % 2 ? QStringLiteral("PosterCell") : QStringLiteral("TitleCell"));
            QCOMPARE(labelAt(list, row), QString::number(row));
            // A view's geometry is in viewport coordinates: the row's top in the document less the
            // scroll position, rounded.
            QCOMPARE(view->geometry().top(), qRound(list.rectOfRow(row).top() - list.scrollY()));
        }
        // Each cell object was set up once.
        for (auto *cell : list.viewport()->findChildren<TitleCell *>())
            QCOMPARE(cell->inits, 1);
        // Each view taken away was reported, so the difference matches the rows now in view.
        QCOMPARE(source.added.size() - source.removed.size(), range.length);
    }

    void reloadKeepsThePositionAndFollowsTheData() {
        RowSource source;
        RowListView list;
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setDataSource(&source);
        list.reloadData();
        list.scrollToY(1000);
        QCOMPARE(list.scrollY(), 1000.0);
        // Three rows are 90 + 120 + 40 = 250 high, less than the 400 high list, so position 1000
        // can't be kept.
        source.rows = 3;
        list.reloadData();
        QCOMPARE(list.scrollY(), 0.0); // no longer fits: clamped
        QCOMPARE(list.rowsInView(), (RowListView::Range{0, 3}));
        QCOMPARE(labelAt(list, 2), QStringLiteral("2"));
        source.rows = 0;
        list.reloadData();
        QCOMPARE(list.rowsInView(), (RowListView::Range{0, 0}));
        QVERIFY(!list.viewAtRow(0));
    }

    void selectionAsksTheDataSource() {
        RowSource source;
        RowListView list;
        list.resize(300, 400);
        list.setDataSource(&source);
        list.reloadData();
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy changed(&list, &RowListView::selectionDidChange);
        // Only the left button selects.
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, QPoint(50, 100));
        QTest::mouseClick(list.viewport(), Qt::MiddleButton, {}, QPoint(50, 100));
        QCOMPARE(list.selectedRow(), -1);
        // y = 100 falls in row 1, which covers 90 to 210; y = 20 further down falls in row 0.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(50, 100));
        QCOMPARE(list.selectedRow(), 1);
        source.refuseSelection = true;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(list.selectedRow(), 1);
        // The refused click changed nothing and sent no signal; the one signal is from the
        // accepted click.
        QCOMPARE(changed.size(), 1);
    }

    void hoveredButtonInARowLosesItsHoverWhenTheListScrolls() {
        struct ButtonRows : RowListDataSource {
            int numberOfRows(RowListView *) override { return 50; }
            QWidget *viewForRow(RowListView *list, int) override {
                // Gives null when no idle row view carries this identifier; a new one is then
                // built and tagged.
                QWidget *row = list->makeViewWithIdentifier(QStringLiteral("ButtonRow"));
                if (!row) {
                    row = new QWidget;
                    // The tag is what lets the list find this view again for reuse.
                    RowListView::setViewIdentifier(row, QStringLiteral("ButtonRow"));
                    (new BaseButton(row))->setGeometry(0, 0, 200, 30);
                }
                return row;
            }
        } source;
        // Declared after the source and so destroyed before it, which keeps the source alive for
        // as long as the list may ask it.
        RowListView list;
        // ButtonRows gives no heights of its own, so the list's row height applies to each row.
        list.setRowHeight(30);
        list.resize(300, 300);
        list.setDataSource(&source);
        list.reloadData();
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // y = 45 is the middle of row 1, from 30 to 60, and x = 100 is inside the 200 wide button.
        QCursor::setPos(list.viewport()->mapToGlobal(QPoint(100, 45)));
        auto *button = list.viewAtRow(1)->findChild<BaseButton *>();
        QTRY_VERIFY(button->cell()->hover());
        list.scrollToY(200); // row 1 scrolls out from under the still pointer
        // Checked without running the event loop in between, so scrollToY itself has to clear the
        // hover; waiting for a later mouse event would be too late.
        QVERIFY(!button->cell()->hover());
        // Takes the pointer off this spot, so later tests don't begin with a widget under it.
        QCursor::setPos(QPoint(1500, 1000));
    }

    void tablePageHoldsItsListWeakly() {
        auto page = CocoaBaseViewController::create<CocoaTableViewController>();
        // The list is a child of the page's view. Deleting it by hand removes it from that parent,
        // so it isn't deleted a second time.
        auto *list = new RowListView(page->view());
        page->setTableView(list);
        QCOMPARE(page->tableView(), list);
        delete list;
        QCOMPARE(page->tableView(), nullptr);
    }

    void dataSourceGoingAwayDetachesIt() {
        auto source = std::make_unique<RowSource>();
        RowListView list;
        list.resize(300, 200);
        list.setDataSource(source.get());
        list.reloadData();
        // The list still refers to the source at this point and must notice that it is gone before
        // the next reload calls it.
        source.reset();
        list.reloadData(); // no data source any more: no rows, no crash
        QCOMPARE(list.numberOfRows(), 0);
        Screenshot::save(&list, QStringLiteral("uikit-row-list-empty"));
    }
};

VYRO_TEST_MAIN(TestRowList)
#include "tst_rowlist.moc"
