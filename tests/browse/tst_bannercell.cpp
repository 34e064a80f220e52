// The banner row: what the cell answers the carousel, the dot strip's geometry and
// selection, filling and refilling the carousel, clicks on side banners, the middle banner
// and the dots, and pictures from the service.
#include "RowCellFixtures.h"

#include "browse/CoverFlowCell.h"
#include "browse/CoverFlowItemView.h"
#include "browse/CoverFlowPageView.h"
#include "browse/ElidedLabel.h"
#include "browse/PosterPictureView.h"

#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MaskPanelView.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>

// QTest stores the values of a column by meta type, so the enum has to be registered before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(CoverFlowView::Option)

using namespace RowCellFixtures;

namespace {

// Titles count from 0: banners(3) gives "banner 0", "banner 1" and "banner 2", and the tests tell
// the banners apart by these texts. All items share one picture address, empty unless the caller
// passes one.
QVariantList banners(int count, const QString &picUrl = {}) {
    QVariantList items;
    for (int i = 0; i < count; ++i)
        items << item(QStringLiteral("banner %1").arg(i), {}, picUrl);
    return items;
}

// Keeps the carousel's order from left to right, which callers rely on: with three banners shown,
// index 1 is the middle one. A widget of another class would enter the list as null.
QList<CoverFlowItemView *> shownViews(CoverFlowCell &cell) {
    QList<CoverFlowItemView *> views;
    for (QWidget *view : cell.coverFlowView()->visibleItemViews())
        views << qobject_cast<CoverFlowItemView *>(view);
    return views;
}

// The banners whose title strip is up.
QStringList titled(CoverFlowCell &cell) {
    // isHidden() asks whether the strip itself was hidden, so the answer also holds for a cell
    // that was not shown, where isVisible() would be false for all strips.
    QStringList names;
    for (CoverFlowItemView *view : shownViews(cell))
        if (!view->titleView()->isHidden())
            names << view->title()->text();
    return names;
}

// The selected dot is the disabled one, so the result reads as the selection: {3} means page 3 is
// chosen, an empty list that no page is, and two entries that the one-selected rule is broken.
QList<int> disabledDots(const CoverFlowPageView &strip) {
    QList<int> disabled;
    const auto dots = strip.dots();
    for (int i = 0; i < dots.size(); ++i)
        if (!dots[i]->isEnabled())
            disabled << i;
    return disabled;
}

// A point on the right-hand banner, clear of the mask over the middle one (carousel
// coordinates).
QPoint onRightBanner(CoverFlowCell &cell) {
    // Needs a filled cell: last() on the visible views must find the right-hand banner, and an
    // empty carousel has none.
    CoverFlowView *carousel = cell.coverFlowView();
    const qint64 right = carousel->indexOfItemView(carousel->visibleItemViews().last());
    const QRectF quad = carousel->quadOfItem(right).boundingRect();
    // The mask's geometry is in the coordinates of its parent. Taking off the carousel's position
    // brings it into the carousel's own, given that both have the same parent: a mask at x 300
    // beside a carousel at x 10 becomes 290.
    const QRect mask = cell.maskImageView()->geometry().translated(-carousel->pos());
    // Halfway between the mask's right edge and the banner's: a mask ending at 800 and a banner
    // ending at 900 give x 850. A banner that did not reach past the mask would put the point
    // under the mask, which the assertion catches.
    const QPoint point((mask.right() + int(quad.right())) / 2, int(quad.center().y()));
    Q_ASSERT(!mask.contains(point));
    return point;
}

} // namespace

// Each test builds its own cell, strip or views, so the tests can run in any order or alone. What
// they share is process-wide, such as the cut pictures PosterPictureView keeps, and is therefore
// compared with a value taken at the start of the check.
class TestBannerCell : public QObject {
    Q_OBJECT
private slots:
    void cellAnswersTheCarouselsOptions_data() {
        QTest::addColumn<CoverFlowView::Option>("option");
        QTest::addColumn<double>("value");
        using O = CoverFlowView::Option;
        QTest::newRow("wrap") << O::Wrap << 1.0;
        QTest::newRow("back faces") << O::ShowBackfaces << 1.0;
        QTest::newRow("visible items") << O::VisibleItems << 3.0;
        // Expected values are written as floats widened to double because the cell answers with
        // that precision. QCOMPARE tolerates about one part in 10^12, while 0.7f differs from 0.7
        // by about two parts in 10^8, so a plain 0.7 would fail.
        QTest::newRow("tilt") << O::Tilt << double(0.7f);
        QTest::newRow("spacing") << O::Spacing << double(0.158f);
        QTest::newRow("fade min") << O::FadeMin << double(-0.8f);
        QTest::newRow("fade max") << O::FadeMax << double(0.8f);
        QTest::newRow("fade range") << O::FadeRange << 1.0;
        // An option the cell has no opinion on must come back as the default handed in by the
        // test, here 0.25.
        QTest::newRow("others keep the default") << O::FadeMinAlpha << 0.25;
    }
    void cellAnswersTheCarouselsOptions() {
        QFETCH(CoverFlowView::Option, option);
        QFETCH(double, value);
        auto cell = makeCell<CoverFlowCell>();
        // The last argument is the default. 0.25 differs from the values the other rows expect, so
        // none of those rows can pass by getting the default back.
        QCOMPARE(cell->valueForOption(cell->coverFlowView(), option, 0.25), value);
        QCOMPARE(cell->itemWidth(cell->coverFlowView()), 680.0);
        QCOMPARE(CoverFlowCell::height(), 355.0);
        QCOMPARE(cell->coverFlowView()->type(), CoverFlowView::Type::CoverFlow);
        QVERIFY(!cell->coverFlowView()->isScrollEnabled());
    }

    void maskAndItemViewsLookAsTheRowWants() {
        auto cell = makeCell<CoverFlowCell>();
        MaskPanelView *panel = cell->maskImageView()->panel();
        // An unset colour and a fully transparent one both leave the banner under the mask
        // visible, so either is accepted.
        QVERIFY(!panel->backgroundColor().isValid() || panel->backgroundColor().alpha() == 0);
        // QPixmap has no comparison operator, so pictures are compared as images.
        QCOMPARE(panel->icon()->pixmap().toImage(),
                 ImageRegistry::shared().imageNamed("PlayIconBig").toImage());
        QVERIFY(panel->close()->isHidden());

        // Black with rounded corners, fading out at the top and bottom edges.
        std::unique_ptr<CoverFlowItemView> view(CoverFlowItemView::loadFromNib());
        // With an empty picture only the layer's own black and its mask are left, so the samples
        // below measure the mask and not a picture.
        view->pic()->setImage(QPixmap());
        const QImage layer = view->layerImage(1);
        QCOMPARE(layer.size(), QSize(680, 303));
        QCOMPARE(layer.pixelColor(340, 151), QColor(Qt::black));
        QCOMPARE(layer.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(layer.pixelColor(679, 302).alpha(), 0);
        // The fade runs along the top and bottom only: row 1 is less than half opaque and row 10
        // is already full, while column 2 at half height is full although it lies just as near to
        // the side.
        QVERIFY(layer.pixelColor(340, 1).alpha() < 128);
        QVERIFY(layer.pixelColor(340, 301).alpha() < 128);
        QCOMPARE(layer.pixelColor(340, 10).alpha(), 255);
        QCOMPARE(layer.pixelColor(2, 151).alpha(), 255);
    }

    // The carousel keeps each banner as drawn, so the banner's picture cut to its corners is
    // not kept a second time in the cache the poster views share; drawn again, a banner
    // looks the same. Banners of another size get a mask of their own size.
    void bannersKeepNoCutPictureBesideTheCarouselsCopy() {
        // Red on the left half and blue on the right, so that samples at x 100 and x 600 would
        // notice a picture that was shifted, mirrored or stretched.
        QPixmap picture(680, 303);
        picture.fill(Qt::red);
        {
            // The inner block ends the painter before the pixmap is handed to the views.
            QPainter painter(&picture);
            painter.fillRect(340, 0, 340, 303, Qt::blue);
        }
        std::unique_ptr<CoverFlowItemView> first(CoverFlowItemView::loadFromNib());
        std::unique_ptr<CoverFlowItemView> second(CoverFlowItemView::loadFromNib());
        first->pic()->setImage(picture);
        second->pic()->setImage(picture);
        // The store is shared by all poster views and may already hold something, so only the
        // change from here on counts.
        const qsizetype kept = PosterPictureView::keptCutBytes();
        const QImage layer = first->layerImage(1);
        QCOMPARE(layer.pixelColor(100, 151), QColor(Qt::red));
        QCOMPARE(layer.pixelColor(600, 151), QColor(Qt::blue));
        QCOMPARE(layer.pixelColor(0, 0).alpha(), 0);
        // Three draws in all, two views and then the first one again, must give equal images
        // without adding a byte to the store.
        QCOMPARE(second->layerImage(1), layer);
        QCOMPARE(first->layerImage(1), layer);
        QCOMPARE(PosterPictureView::keptCutBytes(), kept);

        // A poster view keeps its cut for the next paint.
        PosterPictureView poster;
        // Same picture and same size as the banners, so the growth measured below comes from the
        // kind of view and not from another cut. The cut is made on painting, which grab() forces.
        poster.resize(680, 303);
        poster.setImage(picture);
        QCOMPARE(poster.grab().toImage().pixelColor(600, 151), QColor(Qt::blue));
        QVERIFY(PosterPictureView::keptCutBytes() > kept);

        // A smaller banner: its corners and fading edges are its own.
        second->resize(400, 200);
        // Called after the resize so that the mask is made for 400 x 200. The samples below follow
        // that size: the last pixel is (399, 199) and the centre (200, 100).
        second->setMaskLayer();
        const QImage small = second->layerImage(1);
        QCOMPARE(small.size(), QSize(400, 200));
        QCOMPARE(small.pixelColor(399, 199).alpha(), 0);
        QCOMPARE(small.pixelColor(200, 100).alpha(), 255);
        QVERIFY(small.pixelColor(200, 198).alpha() < 128);
        // The smaller mask must not have replaced the one the 680 x 303 banners use.
        QCOMPARE(first->layerImage(1), layer);
    }

    // Dots stand one dot width plus a gap of 15 apart. Three dots 8 wide start at 0, 23 and 46,
    // and the strip ends at 46 + 8 = 54. No pages give width 0, not the -15 that counting one gap
    // fewer than dots would yield.
    void dotStripGeometry_data() {
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<QSizeF>("dot");
        QTest::addColumn<QList<qreal>>("xs");
        QTest::addColumn<qreal>("width");
        QTest::newRow("one") << qint64(1) << QSizeF(10, 10) << QList<qreal>{0} << 10.0;
        QTest::newRow("five") << qint64(5) << QSizeF(10, 10) << QList<qreal>{0, 25, 50, 75, 100}
                              << 110.0;
        QTest::newRow("three of 8x6")
            << qint64(3) << QSizeF(8, 6) << QList<qreal>{0, 23, 46} << 54.0;
        QTest::newRow("none") << qint64(0) << QSizeF(10, 10) << QList<qreal>{} << 0.0;
    }
    void dotStripGeometry() {
        QFETCH(qint64, pages);
        QFETCH(QSizeF, dot);
        QFETCH(QList<qreal>, xs);
        QFETCH(qreal, width);
        const QList<QRectF> frames = CoverFlowPageView::dotFrames(pages, dot);
        // Checked before the loop, which would otherwise read past the end of xs if there were too
        // many frames.
        QCOMPARE(frames.size(), xs.size());
        // Each frame is 2 higher than its dot: an 8 x 6 dot gets a frame of 8 x 8.
        for (int i = 0; i < frames.size(); ++i)
            QCOMPARE(frames[i], QRectF(xs[i], 0, dot.width(), dot.height() + 2));
        QCOMPARE(CoverFlowPageView::stripWidth(pages, dot.width()), width);
    }

    void dotsKeepOneSelectedAndReportClicks() {
        struct Delegate : CoverFlowPageViewDelegate {
            QList<qint64> chosen;
            void coverFlowPageView(CoverFlowPageView *, qint64 index) override { chosen << index; }
        } delegate;
        // Declared after the delegate, so the strip is destroyed first and does not outlive the
        // object it reports to.
        CoverFlowPageView strip;
        strip.setDelegate(&delegate);
        strip.setContent(5);
        strip.setContent(5); // again: still one dot per page
        QCOMPARE(strip.dots().size(), 5);
        const QSize dot = ImageRegistry::shared().sizeOfImage("TemplatePageNor");
        // Five dot widths and the four gaps between them; dots 10 wide would give 50 + 60 = 110.
        QCOMPARE(strip.widthConstraint(), 5.0 * dot.width() + 4 * 15);
        QCOMPARE(strip.dots()[1]->geometry(),
                 QRect(dot.width() + 15, 0, dot.width(), dot.height() + 2));
        QCOMPARE(disabledDots(strip), QList<int>{0});

        QTest::mouseClick(strip.dots()[3], Qt::LeftButton);
        QCOMPARE(disabledDots(strip), QList<int>{3});
        QCOMPARE(delegate.chosen, QList<qint64>{3});
        // The selected dot takes no click.
        QTest::mouseClick(strip.dots()[3], Qt::LeftButton);
        QCOMPARE(delegate.chosen.size(), 1);

        // Page 9 does not exist among five dots, so no dot matches and the strip is left without a
        // selection.
        strip.setSelectedPage(9);
        QVERIFY(disabledDots(strip).isEmpty());
        strip.dots()[1]->setEnabled(false);
        strip.dots()[2]->setEnabled(false);
        strip.resetEnabled();
        // Dots 1 and 2 were both disabled by hand, and only dot 1 came back. resetEnabled() must
        // not be taken for a call that enables the whole strip.
        QCOMPARE(disabledDots(strip), QList<int>{2});

        strip.setContent(0);
        QVERIFY(strip.dots().isEmpty());
        QCOMPARE(strip.widthConstraint(), 0.0);
    }

    void rowFillsTheCarouselWithTheFirstBannerInTheMiddle() {
        auto cell = makeCell<CoverFlowCell>();
        cell->setContent(list(banners(5)), {});
        CoverFlowView *carousel = cell->coverFlowView();
        QCOMPARE(carousel->numberOfItems(), 5);
        QCOMPARE(carousel->currentItemIndex(), 0);
        // Three of the five banners are shown. Since the carousel wraps, item 4 stands to the left
        // of item 0 and item 1 to its right.
        QCOMPARE(shownViews(*cell).size(), 3);
        QCOMPARE(titled(*cell), QStringList{"banner 0"});
        QCOMPARE(cell->pageView()->dots().size(), 5);
        QCOMPARE(disabledDots(*cell->pageView()), QList<int>{0});
        CoverFlowItemView *middle = shownViews(*cell)[1];
        // The qualified call asks for the widget's size whatever the item view itself may declare
        // under that name.
        QCOMPARE(middle->QWidget::size(), QSize(680, 303));
        QCOMPARE(middle->pic()->image().toImage(),
                 ImageRegistry::shared().imageNamed("DefaultChart6").toImage());
        // At rest the side banners are at 80 %, the middle one whole.
        QVERIFY(qAbs(carousel->alphaOfItem(1) - 0.8) < 1e-6);
        QVERIFY(qAbs(carousel->alphaOfItem(4) - 0.8) < 1e-6);
        QCOMPARE(carousel->alphaOfItem(0), 1.0);

        // Shown again by the list with another row: the first banner in the middle again,
        // one dot per banner, the views reused.
        carousel->scrollToItemAtIndex(2, false);
        // The carousel stands at item 2 here, so index 0 below can only come from the refill.
        cell->setContent(list(banners(3)), {});
        QCOMPARE(carousel->currentItemIndex(), 0);
        QCOMPARE(titled(*cell), QStringList{"banner 0"});
        QCOMPARE(cell->pageView()->dots().size(), 3);
        QCOMPARE(disabledDots(*cell->pageView()), QList<int>{0});
        // findChildren also counts hidden views, so 3 shows that the second filling added none
        // beside those of the first.
        QCOMPARE(cell->findChildren<CoverFlowItemView *>().size(), 3);
    }

    // A reused cell given an empty row shows neither the banners nor the dots of the row it
    // showed before, and its mask does nothing.
    void emptyRowClearsBannersAndDots() {
        auto cell = makeCell<CoverFlowCell>();
        Taps taps;
        cell->setContent(list(banners(4)), taps.block());
        // An empty list and, further down, a null one are separate inputs and must both clear the
        // row. The same block is passed each time, so a mask still holding an old banner would
        // show up in taps.
        cell->setContent(list({}), taps.block());
        QVERIFY(cell->coverFlowView()->visibleItemViews().isEmpty());
        QVERIFY(cell->pageView()->dots().isEmpty());
        QTest::mouseClick(cell->maskImageView(), Qt::LeftButton);
        cell->setContent(nullptr, taps.block());
        QVERIFY(cell->coverFlowView()->visibleItemViews().isEmpty());
        QTest::mouseClick(cell->maskImageView(), Qt::LeftButton);
        QVERIFY(taps.calls.isEmpty());
    }

    void sideBannerTurnsToTheMiddleAndTheMiddleOneOpens() {
        auto cell = makeCell<CoverFlowCell>();
        cell->show();
        QVERIFY(QTest::qWaitForWindowExposed(cell.get()));
        Taps taps;
        const QVariantList items = banners(5);
        cell->setContent(list(items), taps.block());
        CoverFlowView *carousel = cell->coverFlowView();
        // Long enough for the carousel to be still turning when the checks and the click on the
        // mask right after it run.
        carousel->setScrollDuration(0.3);

        QTest::mouseClick(carousel, Qt::LeftButton, {}, onRightBanner(*cell));
        QVERIFY(carousel->isScrolling());
        // The dot changes when the turn starts; the title is checked only once the carousel is at
        // rest.
        QCOMPARE(disabledDots(*cell->pageView()), QList<int>{1});
        // Clicks on the mask while the banners turn are dropped.
        QTest::mouseClick(cell->maskImageView(), Qt::LeftButton);
        QVERIFY(taps.calls.isEmpty());
        QTRY_VERIFY(!carousel->isScrolling());
        QCOMPARE(carousel->currentItemIndex(), 1);
        QCOMPARE(titled(*cell), QStringList{"banner 1"});

        // The middle banner opens, once for a double click.
        QTest::mouseDClick(cell->windowHandle(), Qt::LeftButton, {},
                           cell->maskImageView()->geometry().center());
        // Sent through the window and not to the mask, the double click reaches whatever widget
        // lies at that point. Its two presses must give one call.
        QCOMPARE(taps.calls.size(), 1);
        // Banner 1 is in the middle after the turn, so the block gets that entry of the row, and
        // no second value with it.
        QCOMPARE(taps.calls[0].first, items[1]);
        QVERIFY(!taps.calls[0].second.isValid());
    }

    void dotClickTurnsTheCarouselToItsBanner() {
        auto cell = makeCell<CoverFlowCell>();
        cell->setContent(list(banners(5)), {});
        CoverFlowView *carousel = cell->coverFlowView();
        carousel->setScrollDuration(0.05);
        QTest::mouseClick(cell->pageView()->dots()[3], Qt::LeftButton);
        // Checked before the event loop runs again: the click alone moves the selection and starts
        // the turn.
        QCOMPARE(disabledDots(*cell->pageView()), QList<int>{3});
        QVERIFY(carousel->isScrolling());
        QTRY_COMPARE(carousel->currentItemIndex(), 3);
        // The current index can reach 3 before the movement ends, so the end is awaited separately
        // before the title is read.
        QTRY_VERIFY(!carousel->isScrolling());
        QCOMPARE(titled(*cell), QStringList{"banner 3"});
    }

    void newViewsShowTheTitleOnlyForTheFirstBanner() {
        CoverFlowCell cell;
        cell.setContent(list(banners(5)), {});
        // Views the cell makes outside a reload: item 0 has its title up at once.
        auto *first =
            qobject_cast<CoverFlowItemView *>(cell.viewForItem(cell.coverFlowView(), 0, nullptr));
        auto *third =
            qobject_cast<CoverFlowItemView *>(cell.viewForItem(cell.coverFlowView(), 2, nullptr));
        QVERIFY(!first->titleView()->isHidden());
        QVERIFY(third->titleView()->isHidden());
        // A reused view keeps its title strip as it was.
        QCOMPARE(cell.viewForItem(cell.coverFlowView(), 3, first), first);
        QVERIFY(!first->titleView()->isHidden());
        QCOMPARE(first->title()->text(), QStringLiteral("banner 3"));
        // The test asked for these two views itself, outside the carousel's own filling, so it
        // deletes them.
        delete first;
        delete third;
    }

    // Pictures arrive for every banner shown, the side ones too; a refilled banner never gets
    // the picture of the banner it showed before; addresses already escaped go out as they are.
    void picturesArriveForSideBannersAndNeverForAnEarlierBanner() {
        // Declared before the cell, so the service outlives whatever the cell still has under way.
        FakeService service;
        QVERIFY(service.start());
        service.routePrefix("GET", "/red", FakeResponse::bytes(png(Qt::red), "image/png"));
        service.route("GET", "/slow.png",
                      FakeResponse::bytes(png(Qt::blue), "image/png").delayed(300));
        auto cell = makeCell<CoverFlowCell>();
        cell->show();
        const QString escaped = service.url("/red/%E5%B1%B1.png").toString();
        cell->setContent(list(banners(3, escaped)), {});
        const auto request = service.waitForRequest("/red/山.png");
        QVERIFY(request);
        // The service matches on the decoded path, so the raw one is compared as well. Escaping a
        // second time would have turned each % into %25.
        QCOMPARE(request->rawPath, QByteArray("/red/%E5%B1%B1.png"));
        CoverFlowView *carousel = cell->coverFlowView();
        const QPoint side = onRightBanner(*cell);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // A side banner is drawn partly transparent over its background, so the colour is
                // tested with wide margins and not for pure red. The lambda grabs anew at each
                // try.
                const QColor c = carousel->grab().toImage().pixelColor(side);
                return c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }(),
            5000);

        cell->setContent(list({item("slow", {}, service.url("/slow.png").toString())}), {});
        auto *view = shownViews(*cell).first();
        // The request must be out before the row is refilled, or there would be no late picture to
        // turn away.
        QVERIFY(service.waitForRequest("/slow.png"));
        cell->setContent(list({item("no picture")}), {});
        // The check means something only if the same view serves both rows.
        QCOMPARE(shownViews(*cell).first(), view);
        // Twice the 300 ms delay of the slow picture, so its answer has come by the time the view
        // is inspected.
        QTest::qWait(600);
        QCOMPARE(view->pic()->image().toImage(),
                 ImageRegistry::shared().imageNamed("DefaultChart6").toImage());
    }
};

VYRO_TEST_MAIN(TestBannerCell)
#include "tst_bannercell.moc"
