// The carousel on its own: opacity by distance from the middle, the cover-flow placement
// of the middle and side items, the window of item views (each item at most once, views
// reused), clicks that select and turn, drag scrolling on and off, and what it paints.
#include "uikit/CoverFlowView.h"

#include "support/TempHome.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

const QList<QColor> kColours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};

class Source : public CoverFlowViewDataSource, public CoverFlowViewDelegate {
public:
    qint64 count = 5;
    QMap<CoverFlowView::Option, double> options{
        {CoverFlowView::Option::Wrap, 1},       {CoverFlowView::Option::VisibleItems, 3},
        {CoverFlowView::Option::Tilt, 0.7},     {CoverFlowView::Option::Spacing, 0.158},
        {CoverFlowView::Option::FadeMin, -0.8}, {CoverFlowView::Option::FadeMax, 0.8},
        {CoverFlowView::Option::FadeRange, 1.0}};
    int created = 0;
    int reused = 0;
    QList<qint64> selected;
    int currentChanges = 0;

    qint64 numberOfItems(CoverFlowView *) override { return count; }
    QWidget *viewForItem(CoverFlowView *, qint64 index, QWidget *reusing) override {
        QWidget *view = reusing;
        if (view) {
            ++reused;
        } else {
            view = new QWidget;
            view->resize(200, 100);
            view->setAutoFillBackground(true);
            ++created;
        }
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, kColours[index % kColours.size()]);
        view->setPalette(palette);
        view->setProperty("item", index);
        return view;
    }
    double valueForOption(CoverFlowView *, CoverFlowView::Option option, double value) override {
        return options.value(option, value);
    }
    double itemWidth(CoverFlowView *) override { return 200; }
    void didSelectItem(CoverFlowView *, qint64 index) override { selected << index; }
    void currentItemIndexDidChange(CoverFlowView *) override { ++currentChanges; }
};

QList<qint64> shownItems(const CoverFlowView &carousel) {
    QList<qint64> items;
    for (QWidget *view : carousel.visibleItemViews())
        items << view->property("item").toLongLong();
    return items;
}

std::unique_ptr<CoverFlowView> makeCarousel(Source &source) {
    auto carousel = std::make_unique<CoverFlowView>();
    carousel->setDataSource(&source);
    carousel->setDelegate(&source);
    carousel->setType(CoverFlowView::Type::CoverFlow);
    carousel->resize(600, 160);
    carousel->reloadData();
    return carousel;
}

} // namespace

class TestCoverFlowView : public QObject {
    Q_OBJECT
private slots:
    void opacityFallsOffBeyondTheFadeBounds_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("minAlpha");
        QTest::addColumn<double>("alpha");
        QTest::newRow("middle") << 0.0 << 0.0 << 1.0;
        QTest::newRow("right bound") << 0.8 << 0.0 << 1.0;
        QTest::newRow("left bound") << -0.8 << 0.0 << 1.0;
        QTest::newRow("right neighbour") << 1.0 << 0.0 << 0.8;
        QTest::newRow("left neighbour") << -1.0 << 0.0 << 0.8;
        QTest::newRow("half-way out") << 1.3 << 0.0 << 0.5;
        QTest::newRow("fully out right") << 1.8 << 0.0 << 0.0;
        QTest::newRow("fully out left") << -1.8 << 0.0 << 0.0;
        QTest::newRow("far out") << -3.0 << 0.0 << 0.0;
        QTest::newRow("floor of 0.5") << 2.5 << 0.5 << 0.5;
    }
    void opacityFallsOffBeyondTheFadeBounds() {
        QFETCH(double, offset);
        QFETCH(double, minAlpha);
        QFETCH(double, alpha);
        QVERIFY(qAbs(CoverFlowView::alphaForOffset(offset, -0.8, 0.8, 1.0, minAlpha) - alpha) <
                1e-9);
    }

    void middleItemFacesTheViewerAndSideItemsAreTurnedAndSetBack() {
        CoverFlowView::Options options;
        options.tilt = 0.7;
        options.spacing = 0.158;
        const QSizeF item(680, 303);
        const QPointF centre(640, 160);
        const QRectF middle(centre.x() - 340, centre.y() - 151.5, 680, 303);
        const auto quad = [&](double offset) {
            return CoverFlowView::itemTransform(CoverFlowView::Type::CoverFlow, offset, options,
                                                item, 680, centre)
                .map(QPolygonF(QRectF(QPointF(0, 0), item)));
        };
        const QPolygonF atRest = quad(0);
        QCOMPARE(atRest.boundingRect(), middle);

        for (const double side : {-1.0, 1.0}) {
            const QPolygonF q = quad(side); // top left, top right, bottom right, bottom left
            const QRectF bounds = q.boundingRect();
            // Beside the middle item, on its own side, and partly out from behind it.
            if (side > 0)
                QVERIFY(bounds.right() > middle.right() + 50 && bounds.left() > centre.x());
            else
                QVERIFY(bounds.left() < middle.left() - 50 && bounds.right() < centre.x());
            const double leftEdge = q[3].y() - q[0].y();
            const double rightEdge = q[2].y() - q[1].y();
            const double outer = side > 0 ? rightEdge : leftEdge;
            const double inner = side > 0 ? leftEdge : rightEdge;
            // Turned away: the edge next to the middle is farther back than the outer one;
            // set back: both are shorter than the item.
            QVERIFY(inner < outer);
            QVERIFY(outer < item.height());
        }
        // The two sides mirror each other.
        const QRectF left = quad(-1).boundingRect(), right = quad(1).boundingRect();
        QVERIFY(qAbs((centre.x() - left.left()) - (right.right() - centre.x())) < 1e-6);
    }

    void eachItemShowsOnceAndViewsAreReused() {
        Source source;
        auto carousel = makeCarousel(source);
        QCOMPARE(shownItems(*carousel), (QList<qint64>{4, 0, 1}));
        QCOMPARE(carousel->currentItemIndex(), 0);
        QCOMPARE(carousel->currentItemView()->property("item").toLongLong(), 0);
        QCOMPARE(source.currentChanges, 1);

        // All the way round: never more than three views.
        for (qint64 i = 1; i <= 5; ++i) {
            carousel->scrollToItemAtIndex(i, false);
            QCOMPARE(carousel->visibleItemViews().size(), 3);
            QCOMPARE(carousel->currentItemIndex(), i % 5);
        }
        QCOMPARE(shownItems(*carousel), (QList<qint64>{4, 0, 1}));
        QCOMPARE(source.created, 3);
        QVERIFY(source.reused >= 5);
        QCOMPARE(carousel->findChildren<QWidget *>().size(), 3);

        // Fewer items than places: each still once.
        source.count = 2;
        carousel->reloadData();
        const QList<qint64> two = shownItems(*carousel);
        QCOMPARE(two.size(), 2);
        QVERIFY(two[0] != two[1]);
        source.count = 1;
        carousel->reloadData();
        QCOMPARE(shownItems(*carousel), QList<qint64>{0});
        source.count = 0;
        carousel->reloadData();
        QVERIFY(carousel->visibleItemViews().isEmpty());
        QCOMPARE(carousel->currentItemIndex(), -1);

        // Without wrap-around the first item has no left neighbour.
        source.count = 5;
        source.options[CoverFlowView::Option::Wrap] = 0;
        carousel->reloadData();
        QCOMPARE(shownItems(*carousel), (QList<qint64>{0, 1}));
    }

    void turningTakesTheShorterWayAndReportsTheNewCurrentItem() {
        Source source;
        auto carousel = makeCarousel(source);
        carousel->setScrollDuration(0.05);
        carousel->scrollToItemAtIndex(4, true);
        QVERIFY(carousel->isScrolling());
        QTRY_VERIFY(!carousel->isScrolling());
        QCOMPARE(carousel->currentItemIndex(), 4);
        // It went left (0 -> -1), and came to rest inside the item range.
        QCOMPARE(carousel->scrollOffset(), 4.0);
        QCOMPARE(shownItems(*carousel), (QList<qint64>{3, 4, 0}));
        QCOMPARE(source.currentChanges, 2);
    }

    // With two items the one going out moves out on its own side through the whole turn and
    // waits there: it never jumps across the middle half-way.
    void withTwoItemsTheOneGoingOutMovesOutOnItsOwnSide() {
        Source source;
        source.count = 2;
        auto carousel = makeCarousel(source);
        carousel->setScrollDuration(0.2);
        carousel->show();
        QVERIFY(QTest::qWaitForWindowExposed(carousel.get()));
        const double middle = carousel->width() / 2.0;
        const auto centreX = [&](qint64 item) {
            return carousel->quadOfItem(item).boundingRect().center().x();
        };
        QVERIFY(centreX(1) > middle);

        double last = centreX(0);
        for (int step = 1; step <= 10; ++step) {
            carousel->setScrollOffset(step / 10.0);
            QVERIFY2(centreX(0) < last, qPrintable(QStringLiteral("step %1").arg(step)));
            last = centreX(0);
        }
        QCOMPARE(carousel->currentItemIndex(), 1);

        // A click on item 0, waiting on the left, turns it back; item 1 goes out to the
        // right and stays there.
        const QRectF left = carousel->quadOfItem(0).boundingRect();
        const QRectF front = carousel->quadOfItem(1).boundingRect();
        const QPoint onLeft((int(left.left()) + int(front.left())) / 2, int(left.center().y()));
        QCOMPARE(carousel->indexOfItemAtPoint(onLeft), 0);
        QTest::mouseClick(carousel->windowHandle(), Qt::LeftButton, {}, onLeft);
        QDeadlineTimer deadline(10000);
        while (carousel->isScrolling() && !deadline.hasExpired()) {
            QVERIFY(centreX(1) > middle - 1);
            QTest::qWait(5);
        }
        QVERIFY(!carousel->isScrolling());
        QCOMPARE(carousel->currentItemIndex(), 0);
        QVERIFY(centreX(1) > middle);
    }

    void clickOnASideItemSelectsItAndTurnsItToTheMiddle() {
        Source source;
        auto carousel = makeCarousel(source);
        carousel->setScrollDuration(0.05);
        const QRectF right = carousel->quadOfItem(1).boundingRect();
        const QRectF middle = carousel->quadOfItem(0).boundingRect();
        const QPoint onRight((int(middle.right()) + int(right.right())) / 2,
                             int(right.center().y()));
        QCOMPARE(carousel->indexOfItemAtPoint(onRight), 1);
        QTest::mouseClick(carousel.get(), Qt::LeftButton, {}, onRight);
        QCOMPARE(source.selected, QList<qint64>{1});
        QVERIFY(carousel->isScrolling());
        QTRY_COMPARE(carousel->currentItemIndex(), 1);
        QTRY_VERIFY(!carousel->isScrolling());

        // The middle item is selected without a turn; a double click acts once.
        carousel->show();
        QVERIFY(QTest::qWaitForWindowExposed(carousel.get()));
        QTest::mouseDClick(carousel->windowHandle(), Qt::LeftButton, {}, carousel->rect().center());
        QCOMPARE(source.selected, (QList<qint64>{1, 1}));
        QVERIFY(!carousel->isScrolling());
        // Nothing there: nothing happens.
        QTest::mouseClick(carousel.get(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(source.selected.size(), 2);
    }

    void draggingScrollsOnlyWhenEnabled() {
        Source source;
        auto carousel = makeCarousel(source);
        carousel->setScrollDuration(0.05);
        const QPoint start = carousel->rect().center();
        const auto drag = [&] {
            QTest::mousePress(carousel.get(), Qt::LeftButton, {}, start);
            for (int dx = 10; dx <= 120; dx += 10)
                QTest::mouseMove(carousel.get(), start - QPoint(dx, 0));
            QTest::mouseRelease(carousel.get(), Qt::LeftButton, {}, start - QPoint(120, 0));
        };
        carousel->setScrollEnabled(false);
        drag();
        QCOMPARE(carousel->scrollOffset(), 0.0);
        QVERIFY(!carousel->isScrolling());
        QVERIFY(source.selected.isEmpty()); // a drag is not a click

        carousel->setScrollEnabled(true);
        drag();
        QVERIFY(!carousel->isDragging());
        QTRY_VERIFY(!carousel->isScrolling());
        // 120 points at 0.158 x 200 points per item: four items on, and settled there.
        QCOMPARE(carousel->currentItemIndex(), 4);
        QCOMPARE(carousel->scrollOffset(), 4.0);
        QVERIFY(source.selected.isEmpty());
    }

    // A still carousel keeps its frame and no copy of each item: the items are drawn again
    // for the frames of a move (kept while it lasts) and when one changes its look.
    void aStillCarouselKeepsNoCopyOfItsItems() {
        Source source;
        auto carousel = makeCarousel(source);
        carousel->setScrollDuration(0.05);
        const QPoint centre = carousel->rect().center();
        QCOMPARE(carousel->grab().toImage().pixelColor(centre), QColor(Qt::red));
        QCOMPARE(carousel->keptItemImages(), 0);

        QTest::mousePress(carousel.get(), Qt::LeftButton, {}, centre);
        for (int dx = 10; dx <= 40; dx += 10)
            QTest::mouseMove(carousel.get(), centre - QPoint(dx, 0));
        QVERIFY(carousel->isDragging());
        carousel->grab();
        QCOMPARE(carousel->keptItemImages(), carousel->visibleItemViews().size());
        QTest::mouseRelease(carousel.get(), Qt::LeftButton, {}, centre - QPoint(40, 0));
        QTRY_VERIFY(!carousel->isScrolling());
        // 40 points at 0.158 x 200 points per item: one item on.
        QCOMPARE(carousel->currentItemIndex(), 1);
        QCOMPARE(carousel->grab().toImage().pixelColor(centre), QColor(Qt::green));
        QCOMPARE(carousel->keptItemImages(), 0);

        QWidget *middle = carousel->itemViewAtIndex(1);
        QPalette palette = middle->palette();
        palette.setColor(QPalette::Window, Qt::blue);
        middle->setPalette(palette);
        carousel->itemViewNeedsDisplay(middle);
        QCOMPARE(carousel->grab().toImage().pixelColor(centre), QColor(Qt::blue));
        QCOMPARE(carousel->keptItemImages(), 0);

        // Hidden (another page or the player over it), it keeps no frame either; shown
        // again, it draws the same.
        carousel->show();
        QVERIFY(QTest::qWaitForWindowExposed(carousel.get()));
        QTRY_VERIFY(carousel->keepsFrame());
        carousel->hide();
        QVERIFY(!carousel->keepsFrame());
        QCOMPARE(carousel->keptItemImages(), 0);
        carousel->show();
        QCOMPARE(carousel->grab().toImage().pixelColor(centre), QColor(Qt::blue));
        QVERIFY(carousel->keepsFrame());
    }

    void paintsTheMiddleItemWholeAndTheSidesFaded() {
        Source source;
        auto carousel = makeCarousel(source);
        QPalette palette = carousel->palette();
        palette.setColor(QPalette::Window, Qt::white);
        carousel->setPalette(palette);
        carousel->setAutoFillBackground(true);
        const QImage shot = carousel->grab().toImage();
        QCOMPARE(shot.pixelColor(carousel->rect().center()), QColor(Qt::red));
        const QRectF right = carousel->quadOfItem(1).boundingRect();
        const QRectF middle = carousel->quadOfItem(0).boundingRect();
        const QColor side = shot.pixelColor((int(middle.right()) + int(right.right())) / 2,
                                            int(right.center().y()));
        // Green at 80 % over white.
        QVERIFY2(qAbs(side.red() - 51) <= 3 && side.green() == 255 && qAbs(side.blue() - 51) <= 3,
                 qPrintable(side.name()));
        QCOMPARE(carousel->alphaOfItem(4), carousel->alphaOfItem(1));
    }
};

VYRO_TEST_MAIN(TestCoverFlowView)
#include "tst_coverflowview.moc"
