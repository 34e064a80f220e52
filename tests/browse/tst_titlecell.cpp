// The title row: the heading measured with its font, the "more" button by commonId, links
// split into pictures and texts, the slotList' sizes and separators, pictures from the service
// sizing their slotList, and taps on "more" and on links.
#include "RowCellFixtures.h"

#include "browse/PosterPictureView.h"
#include "browse/TextMeasurer.h"
#include "browse/TitleCell.h"

#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/TrackingArea.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace RowCellFixtures;

namespace {

// Builds a row for the cell. An invalid `commonId` is not set at all, which is how the "absent"
// case differs from a row whose id is 0.
QVariant titleRow(const QString &name, const QVariant &commonId, const QVariantList &ext) {
    QVariant row = item(name);
    if (commonId.isValid())
        dataOf(row)->setCommonId(commonId);
    // An empty `ext` returns the row as it is, so such a row carries no link list rather than an
    // empty one.
    return ext.isEmpty() ? row : withExt(row, ext);
}

// A link with no picture address, which is what sorts it among the texts.
QVariant textLink(const QString &name) {
    return item(name);
}

// An empty `picUrl` still makes a valid link, but the cell then treats it as text, as link "E"
// shows in linksSplitIntoPicturesAndTexts.
QVariant pictureLink(const QString &name, const QString &picUrl) {
    return item(name, {}, picUrl);
}

// Reads each widget's own hidden flag. isVisible() would also depend on the parents, so it would
// be false for every slot of a cell that was never shown.
QList<bool> shown(const QList<QWidget *> &views) {
    QList<bool> flags;
    for (QWidget *view : views)
        flags << !view->isHidden();
    return flags;
}

// Copies the pointers into a list of the base type, since a QList of derived pointers does not
// convert to one. The widgets stay owned by their strip.
QList<QWidget *> widgets(const QList<TitleItemView *> &slotList) {
    return QList<QWidget *>(slotList.begin(), slotList.end());
}

// A null list gives no names, because getImageData and getTextData return null rather than an
// empty list when they find nothing.
QStringList names(const std::shared_ptr<LHSafeMutableArray> &links) {
    QStringList result;
    for (qint64 i = 0; links && i < links->count(); ++i)
        result << links->objectAt<TemplateData>(i)->name();
    return result;
}

} // namespace

// Most tests feed rows to a cell through setContent and then read the widths and hidden flags it
// left behind. Several fill the same cell twice, because a reused cell must not keep anything of
// the row before.
class TestTitleCell : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Every text measures 57.3 points, so slotList and headings have known sizes.
        TextMeasurer::setRule([](const QString &, const QFont &, qreal) { return 57.3; });
    }
    // The rule is static and outlives a test, so it is taken away after each one, failed ones
    // included. An empty rule brings back measuring with the font.
    void cleanup() { TextMeasurer::setRule({}); }

    // The height is cut to the strip's 40 while the width is left alone, so 200 by 80 becomes 200
    // by 40 and not 100 by 40.
    void pictureSlotsTakeThePictureWidthAndAtMostTheStripHeight_data() {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("slot");
        QTest::newRow("taller than the strip") << QSizeF(200, 80) << QSizeF(200, 40);
        QTest::newRow("fits") << QSizeF(120, 30) << QSizeF(120, 30);
        QTest::newRow("as high as the strip") << QSizeF(50, 40) << QSizeF(50, 40);
        // An empty picture gives an empty size here, so the 40 by 40 square that slots without a
        // picture take in the later tests is not this function's answer.
        QTest::newRow("no picture") << QSizeF(0, 0) << QSizeF(0, 0);
    }
    void pictureSlotsTakeThePictureWidthAndAtMostTheStripHeight() {
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, slot);
        QCOMPARE(TitleExtImageView::slotSize(picture, 40), slot);
    }

    // The width is the leading gap of 20, the slots, and 10 between neighbours: 20 + 200 + 10 +
    // 120 = 350, and a third slot adds 10 + 60.5 for 420.5. Without slots the leading gap remains.
    void pictureStripHoldsEveryShownSlot_data() {
        QTest::addColumn<QList<qreal>>("slotList");
        QTest::addColumn<qreal>("width");
        QTest::newRow("one: gap and slot") << QList<qreal>{200} << 220.0;
        QTest::newRow("two") << QList<qreal>{200, 120} << 350.0;
        QTest::newRow("three") << QList<qreal>{200, 120, 60.5} << 420.5;
        QTest::newRow("none") << QList<qreal>{} << 20.0;
    }
    void pictureStripHoldsEveryShownSlot() {
        QFETCH(QList<qreal>, slotList);
        QFETCH(qreal, width);
        QCOMPARE(TitleExtImageView::stripWidth(20, slotList), width);
    }

    // With four slots, min(links, 4) of them show, with one separator fewer and never less than
    // none. Six links therefore look the same as four.
    void textLinksShowOneSeparatorFewer_data() {
        QTest::addColumn<int>("links");
        QTest::addColumn<QList<bool>>("slotList");
        QTest::addColumn<QList<bool>>("separators");
        QTest::newRow("none") << 0 << QList<bool>{false, false, false, false}
                              << QList<bool>{false, false, false};
        QTest::newRow("one") << 1 << QList<bool>{true, false, false, false}
                             << QList<bool>{false, false, false};
        QTest::newRow("two") << 2 << QList<bool>{true, true, false, false}
                             << QList<bool>{true, false, false};
        QTest::newRow("four") << 4 << QList<bool>{true, true, true, true}
                              << QList<bool>{true, true, true};
        QTest::newRow("six: the slotList' worth")
            << 6 << QList<bool>{true, true, true, true} << QList<bool>{true, true, true};
    }
    void textLinksShowOneSeparatorFewer() {
        QFETCH(int, links);
        QFETCH(QList<bool>, slotList);
        QFETCH(QList<bool>, separators);
        TitleExtTextView strip;
        strip.resize(600, 20);
        // A strip that showed four links before.
        strip.setContent(list({textLink("a"), textLink("b"), textLink("c"), textLink("d")}));
        QVariantList items;
        for (int i = 0; i < links; ++i)
            items << textLink(QString::number(i));
        // No links are passed as null, the form in which getTextData reports them.
        strip.setContent(links ? list(items) : nullptr);
        QCOMPARE(shown(widgets(strip.textArr())), slotList);
        QCOMPARE(shown(strip.spaceArr()), separators);
        for (TitleItemView *slot : strip.textArr()) {
            if (slot->isHidden())
                continue;
            // Measured width plus one, unrounded; hover over exactly that.
            QCOMPARE(slot->widthConstraint(), 58.3);
            // The tracking rectangle is in whole pixels, so the width of 58.3 becomes 59. The
            // height of 20 is the one given to the strip above.
            QCOMPARE(TrackingArea::trackingAreas(slot).value(0).rect, QRect(0, 0, 59, 20));
        }
    }

    void headingIsMeasuredUnroundedAndKeptWithoutAName() {
        auto cell = makeCell<TitleCell>();
        cell->setContent(list({titleRow("热门推荐", 5, {})}), {});
        QCOMPARE(cell->title()->text(), QStringLiteral("热门推荐"));
        QCOMPARE(cell->titleWidthConstraint(), 57.3);
        // Without a name the old text stays in the label; only the width of 0 takes the heading
        // off the screen. A check on the text alone would not notice that.
        cell->setContent(list({titleRow(QString(), 5, {})}), {});
        QCOMPARE(cell->title()->text(), QStringLiteral("热门推荐"));
        QCOMPARE(cell->titleWidthConstraint(), 0.0);
        QCOMPARE(cell->title()->width(), 0);
        cell->setContent(nullptr, {});
        QCOMPARE(cell->titleWidthConstraint(), 0.0);

        // Measured with the heading's own font when no rule is set.
        TextMeasurer::setRule({});
        cell->setContent(list({titleRow("热门推荐", 5, {})}), {});
        const QFontMetricsF metrics(cell->title()->font());
        // Compared within one point, not exactly, so a small difference between the two ways of
        // measuring does not fail the test.
        QVERIFY(qAbs(cell->titleWidthConstraint() - metrics.horizontalAdvance("热门推荐")) < 1);
    }

    void moreShowsOnlyForAPositiveCommonId_data() {
        QTest::addColumn<QVariant>("commonId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("negative") << QVariant(-3) << false;
        QTest::newRow("one") << QVariant(1) << true;
        // The id may arrive as a string; it is judged by its number, so "12" counts as positive.
        QTest::newRow("as text") << QVariant("12") << true;
    }
    void moreShowsOnlyForAPositiveCommonId() {
        QFETCH(QVariant, commonId);
        // This local hides the helper `shown()` inside the function, so the helper cannot be
        // called here.
        QFETCH(bool, shown);
        auto cell = makeCell<TitleCell>();
        // Filled first with an id that shows the button, so the hidden cases prove that the second
        // fill hides it again.
        cell->setContent(list({titleRow("片单", 1, {})}), {});
        cell->setContent(list({titleRow("片单", commonId, {})}), {});
        QCOMPARE(!cell->moreBtn()->isHidden(), shown);
    }

    void linksSplitIntoPicturesAndTexts() {
        // "E" has an empty address and so belongs to the texts. Both halves keep the order of the
        // links.
        const QVariantList ext{pictureLink("A", "http://127.0.0.1:9/a.png"), textLink("B"),
                               textLink("C"), pictureLink("D", "http://127.0.0.1:9/d.png"),
                               pictureLink("E", "")};
        const QVariant value = QVariant::fromValue(list(ext));
        QCOMPARE(names(TitleCell::getImageData(value)), (QStringList{"A", "D"}));
        QCOMPARE(names(TitleCell::getTextData(value)), (QStringList{"B", "C", "E"}));
        // Both an empty list and a missing value give null, so callers need only one test for "no
        // links".
        QVERIFY(!TitleCell::getImageData(QVariant::fromValue(list({}))));
        QVERIFY(!TitleCell::getTextData(QVariant()));

        auto cell = makeCell<TitleCell>();
        cell->setContent(list({titleRow("片单", 1, ext)}), {});
        QCOMPARE(names(cell->extTextView()->datas()), (QStringList{"B", "C", "E"}));
        // Three texts need two separators, and the two pictures fill two of the three picture
        // slots. This is checked right after the fill, as visibility does not wait for any
        // picture.
        QCOMPARE(shown(cell->extTextView()->spaceArr()), (QList<bool>{true, true, false}));
        QCOMPARE(shown(widgets(cell->extImageView()->slotViews())),
                 (QList<bool>{true, true, false}));

        // A row without links hides every slot and separator of the row before.
        cell->setContent(list({titleRow("片单", 1, {})}), {});
        QCOMPARE(shown(widgets(cell->extTextView()->textArr())), QList<bool>(4, false));
        QCOMPARE(shown(cell->extTextView()->spaceArr()), QList<bool>(3, false));
        QCOMPARE(shown(widgets(cell->extImageView()->slotViews())), QList<bool>(3, false));
    }

    void picturesSizeTheirSlotsAndAFailedOneKeepsItsSize() {
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/wide.png",
                      FakeResponse::bytes(png(Qt::red, {200, 80}), "image/png"));
        // Delayed so that the wide picture arrives first. Waiting for this slot's 120 then also
        // covers the first slot, which is compared below without a wait of its own.
        service.route("GET", "/small.png",
                      FakeResponse::bytes(png(Qt::blue, {120, 30}), "image/png").delayed(150));
        service.route("GET", "/slow.png",
                      FakeResponse::bytes(png(Qt::green, {300, 30}), "image/png").delayed(300));
        auto cell = makeCell<TitleCell>();
        cell->show();
        cell->setContent(list({titleRow("片单", 1,
                                        {pictureLink("A", service.url("/wide.png").toString()),
                                         pictureLink("B", service.url("/small.png").toString()),
                                         pictureLink("C", service.url("/gone.png").toString())})}),
                         {});
        TitleExtImageView *strip = cell->extImageView();
        const auto slotList = strip->slotViews();
        QTRY_COMPARE(slotList[1]->widthConstraint(), 120.0);
        QCOMPARE(QSizeF(slotList[0]->widthConstraint(), slotList[0]->heightConstraint()),
                 QSizeF(200, 40));
        QCOMPARE(QSizeF(slotList[1]->widthConstraint(), slotList[1]->heightConstraint()),
                 QSizeF(120, 30));
        QVERIFY(service.waitForRequest("/gone.png"));
        // The request having been made does not mean its failure has reached the slot; this leaves
        // time for that. No route is set for this picture, so it never loads.
        QTest::qWait(100);
        QCOMPARE(QSizeF(slotList[2]->widthConstraint(), slotList[2]->heightConstraint()),
                 QSizeF(40, 40));
        QVERIFY(!slotList[2]->isHidden());
        // The strip holds all three shown slotList, whichever picture came last.
        QCOMPARE(strip->widthConstraint(), 20.0 + 200 + 10 + 120 + 10 + 40);
        // The sum above is 400, and the widget must really have that width, not just the
        // constraint.
        QCOMPARE(strip->width(), int(strip->widthConstraint()));

        // A slot refilled with a text-only row never gets its earlier link's picture.
        cell->setContent(
            list({titleRow("片单", 1, {pictureLink("S", service.url("/slow.png").toString())})}),
            {});
        // The load must be under way before the row is replaced, otherwise there would be no late
        // picture to turn away.
        QVERIFY(service.waitForRequest("/slow.png"));
        cell->setContent(list({titleRow("片单", 1, {textLink("T")})}), {});
        // Longer than the 300 ms the picture is held back, so a late arrival would have shown
        // itself by now.
        QTest::qWait(500);
        QVERIFY(slotList[0]->pic()->image().isNull());
        QCOMPARE(slotList[0]->widthConstraint(), 40.0);
    }

    // A reused row whose new picture fails shows its link as the square, not in the size
    // of the picture the slot showed before.
    void aRefilledSlotWhosePictureFailsIsTheSquareAgain() {
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/wide.png",
                      FakeResponse::bytes(png(Qt::red, {200, 80}), "image/png"));
        service.route("GET", "/broken.png", FakeResponse::withStatus(500));
        auto cell = makeCell<TitleCell>();
        cell->show();
        TitleExtImageView *strip = cell->extImageView();
        TitleItemView *slot = strip->slotViews()[0];
        cell->setContent(
            list({titleRow("片单", 1, {pictureLink("A", service.url("/wide.png").toString())})}),
            {});
        // The slot must first have taken the wide picture's size, or the return to the square
        // below would prove nothing.
        QTRY_COMPARE(slot->size(), QSize(200, 40));

        cell->setContent(
            list({titleRow("片单", 1, {pictureLink("B", service.url("/broken.png").toString())})}),
            {});
        QVERIFY(service.waitForRequest("/broken.png"));
        // The address is emptied once the load is over, here by a failure, so the sizes below are
        // final.
        QTRY_VERIFY(slot->pic()->imageURL().isEmpty());
        QCOMPARE(slot->size(), QSize(40, 40));
        // The strip shrinks along with its slot, from 20 + 200 to 20 + 40.
        QCOMPARE(strip->widthConstraint(), 20.0 + 40);
        QVERIFY(slot->pic()->image().isNull());
    }

    // A picture link takes room before its picture arrives, and keeps it when the picture
    // never comes: square, as high as the strip, inside the strip, and a click taps it.
    void aPictureLinkWhosePictureFailsIsShownAndClickable() {
        FakeService service;
        QVERIFY(service.start());
        auto cell = makeCell<TitleCell>();
        cell->show();
        QVERIFY(QTest::qWaitForWindowExposed(cell.get()));
        Taps taps;
        const QVariantList ext{pictureLink("A", service.url("/gone.png").toString())};
        const QVariant row = titleRow("片单", 1, ext);
        cell->setContent(list({row}), taps.block());
        TitleItemView *slot = cell->extImageView()->slotViews()[0];
        QVERIFY(service.waitForRequest("/gone.png"));
        QTRY_VERIFY(slot->pic()->imageURL().isEmpty());

        QCOMPARE(slot->size(), QSize(40, 40));
        // A slot reaching outside its strip would be clipped there, and clicks on that part would
        // miss it.
        QVERIFY(cell->extImageView()->rect().contains(slot->geometry()));
        // Sent to the window and not to the slot, so the click must find the slot by its position,
        // as a real one does.
        QTest::mouseClick(cell->windowHandle(), Qt::LeftButton, {},
                          slot->mapTo(cell.get(), slot->rect().center()));
        QCOMPARE(taps.calls, (QList<QPair<QVariant, QVariant>>{{row, ext[0]}}));
    }

    // A refill whose picture comes from the cache at once counts only its own slots, not
    // those of the row before that it is about to hide.
    void aRefillFromThePictureCacheSizesTheStripForItsOwnSlots() {
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/wide.png",
                      FakeResponse::bytes(png(Qt::red, {200, 80}), "image/png"));
        service.route("GET", "/small.png",
                      FakeResponse::bytes(png(Qt::blue, {120, 30}), "image/png"));
        auto cell = makeCell<TitleCell>();
        cell->show();
        const QString wide = service.url("/wide.png").toString();
        cell->setContent(list({titleRow("片单", 1,
                                        {pictureLink("A", wide),
                                         pictureLink("B", service.url("/small.png").toString())})}),
                         {});
        TitleExtImageView *strip = cell->extImageView();
        // Both pictures are in before the refill, so the cache holds the wide one and the strip
        // stands at 350.
        QTRY_COMPARE(strip->widthConstraint(), 20.0 + 200 + 10 + 120);

        cell->setContent(list({titleRow("片单", 1, {pictureLink("C", wide)})}), {});
        QCOMPARE(service.requests("/wide.png").size(), 1); // the cache answered
        // Checked without waiting, since the cached picture is applied during setContent. Counting
        // the old second slot as well would give 350 instead of 220.
        QCOMPARE(strip->widthConstraint(), 20.0 + 200);
        QCOMPARE(strip->width(), 220);
    }

    void tapsCarryTheRowItemAndTheLink() {
        auto cell = makeCell<TitleCell>();
        cell->show();
        QVERIFY(QTest::qWaitForWindowExposed(cell.get()));
        Taps taps;
        const QVariantList ext{pictureLink("A", "http://127.0.0.1:9/a.png"), textLink("B"),
                               textLink("C")};
        const QVariant row = titleRow("片单", 1, ext);
        cell->setContent(list({row}), taps.block());

        // "More" in grey 0.2, black with the plus under the pointer.
        BaseButton *more = cell->moreBtn();
        // Grey 0.2 is 51 of 255 in each channel.
        QCOMPARE(more->cell()->attributedTitle.foregroundColor, QColor(51, 51, 51));
        QCOMPARE(more->cell()->hoverTitle().foregroundColor, QColor(Qt::black));
        QCOMPARE(more->cell()->hoverImage().toImage(),
                 ImageRegistry::shared().imageNamed("TemplatePlusHov").toImage());
        // A double click counts as one tap, here and on the link below.
        QTest::mouseDClick(cell->windowHandle(), Qt::LeftButton, {}, more->geometry().center());
        QCOMPARE(taps.calls.size(), 1);
        QCOMPARE(taps.calls[0].first, row);
        // "More" belongs to the row and not to a link, so the second value stays invalid.
        QVERIFY(!taps.calls[0].second.isValid());

        // Index 1 among the texts is "C", because "A" went to the pictures; its tap must therefore
        // carry ext[2] and not ext[1].
        TitleItemView *c = cell->extTextView()->textArr()[1];
        c->mouseEntered();
        QCOMPARE(c->name()->palette().color(QPalette::WindowText), QColor(Qt::black));
        QTest::mouseDClick(cell->windowHandle(), Qt::LeftButton, {},
                           c->mapTo(cell.get(), c->rect().center()));
        // The click also ends the hover look: the name is grey again although no leave event was
        // sent by hand.
        QCOMPARE(c->name()->palette().color(QPalette::WindowText), QColor(51, 51, 51));
        QCOMPARE(taps.calls.size(), 2);
        QCOMPARE(taps.calls[1], qMakePair(row, ext[2]));

        // Sent straight to the slot widget this time. Its picture has not been waited for, and the
        // tap must work regardless.
        QTest::mouseClick(cell->extImageView()->slotViews()[0], Qt::LeftButton);
        QCOMPARE(taps.calls.size(), 3);
        QCOMPARE(taps.calls[2], qMakePair(row, ext[0]));
    }
};

VYRO_TEST_MAIN(TestTitleCell)
#include "tst_titlecell.moc"
