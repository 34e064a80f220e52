// The poster cells: which item view shows which item and which text, the masks and
// placeholders, clicks on pictures, description buttons and circles, reuse with fewer
// items, pictures loaded from the service, and foreign poster items (catalogue rows).
#include "RowCellFixtures.h"

#include "browse/CircleCell.h"
#include "browse/CircleItemView.h"
#include "browse/DescItemView.h"
#include "browse/DoubleHorizontalBackCell.h"
#include "browse/DoubleHorizontalCell.h"
#include "browse/FiveItemCell.h"
#include "browse/FiveSquareBackCell.h"
#include "browse/FourHorizontalBackCell.h"
#include "browse/FourHorizontalCell.h"
#include "browse/FourHorizontalDescCell.h"
#include "browse/FourVerticalCell.h"
#include "browse/PosterPictureView.h"
#include "browse/TemplateData.h"
#include "browse/TemplateItemBackView.h"
#include "browse/ThreeItemCell.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "support/FakeService.h"
#include "support/HostilePictures.h"
#include "support/MainThreadBeat.h"
#include "support/PosterRenderer.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MaskImageView.h"
#include "uikit/MaskPanelView.h"
#include "uikit/PictureDecoder.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <functional>
#include <memory>

// A catalogue-like item: a poster item that is not a template item.
class CatalogueItem : public MacRestAutoMappingObject, public PosterItem {
    VYRO_MODEL(CatalogueItem, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
    VYRO_TEXT(picUrl, setPicUrl)
    VYRO_TEXT(icon, setIcon)
    VYRO_TEXT(desc, setDesc)
};
// Pairs with VYRO_MODEL inside the class and has to name the same type.
VYRO_MODEL_IMPL(CatalogueItem)

using namespace RowCellFixtures;

using CellFactory = std::function<std::unique_ptr<PosterGridCell>()>;
// Lets a CellFactory travel in a QVariant, which the "make" column and its QFETCH need. The macro
// must stand at global scope, so it cannot move into the unnamed namespace below.
Q_DECLARE_METATYPE(CellFactory)

namespace {

// Returns a QImage so that a view's pixmap can be compared with it by content.
QImage namedImage(const char *name) {
    return ImageRegistry::shared().imageNamed(QString::fromLatin1(name)).toImage();
}

// Gives cells of different classes one factory type, so they fit in one column of a test table.
// release() hands the new cell to a pointer to the base class, which becomes its owner.
template <class T> CellFactory factory() {
    return [] { return std::unique_ptr<PosterGridCell>(makeCell<T>().release()); };
}

// Reads what the view really draws, so a running fade or a missing picture shows up here even
// where image() would say otherwise. The centre stays clear of rounded corners.
QColor centreColour(PosterPictureView *view) {
    const QImage shot = view->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

} // namespace

// Has no fields: each test makes its own cell and, where pictures are loaded, its own service, so
// replies meant for one test cannot reach another.
class TestPosterCells : public QObject {
    Q_OBJECT
private slots:
    // Fills one cell with four items, then two, then none. The cell is shown first because
    // isVisible() is false for every child of a window that is not shown.
    void fewerItemsHideTheRestAndReuseRefillsEveryText() {
        auto cell = makeCell<FourHorizontalCell>();
        cell->show();
        cell->setContent(list({item("a", "da"), item("b", "db"), item("c", "dc"), item("d", "dd")}),
                         {});
        for (auto *view : cell->itemViews())
            QVERIFY(view->isVisible());
        // "y" has an empty description on purpose: the button of view 1 must go from "db" to an
        // empty title and not keep the old text.
        cell->setContent(list({item("x", "dx"), item("y", "")}), {});
        // These pointers are used again after the null filling below: refilling hides and refills
        // the same views.
        const auto views = cell->itemViews();
        QCOMPARE(views.size(), 4);
        QVERIFY(views[0]->isVisible() && views[1]->isVisible());
        QVERIFY(!views[2]->isVisible() && !views[3]->isVisible());
        QCOMPARE(views[0]->name()->text(), QStringLiteral("x"));
        QCOMPARE(views[0]->descBtn()->title(), QStringLiteral("dx"));
        QCOMPARE(views[1]->descBtn()->title(), QString());
        cell->setContent(nullptr, {});
        for (auto *view : views)
            QVERIFY(!view->isVisible());
    }

    // Follows one running count of taps through the whole test: description button 1, picture 2,
    // double click 3. The clicks that must do nothing leave the count as it was.
    void picturesAndDescriptionButtonsReportTheirItem() {
        auto cell = makeCell<FourHorizontalCell>();
        cell->show();
        Taps taps;
        const QVariantList items{item("a", "da"), item("b", ""), item("c", "dc")};
        cell->setContent(list(items), taps.block());
        const auto views = cell->itemViews();

        QTest::mouseClick(views[2]->descBtn(), Qt::LeftButton);
        QCOMPARE(taps.calls.size(), 1);
        QCOMPARE(taps.calls[0].first, items[2]);
        QVERIFY(!taps.calls[0].second.isValid());
        // The button must not stay in its hover look once its click has been handled.
        QVERIFY(!views[2]->descBtn()->cell()->hover());

        // An empty description is a button that does nothing; the picture still taps.
        QTest::mouseClick(views[1]->descBtn(), Qt::LeftButton);
        QCOMPARE(taps.calls.size(), 1);
        QTest::mouseClick(views[1]->maskImageView(), Qt::LeftButton);
        QCOMPARE(taps.calls.size(), 2);
        QCOMPARE(taps.calls[1].first, items[1]);

        // A double click on a picture taps once.
        QVERIFY(QTest::qWaitForWindowExposed(cell.get()));
        // A double click brings two presses and two releases, yet the count may rise only from 2
        // to 3. It is sent to the window, hence the wait for exposure above and the mapping to the
        // cell's coordinates.
        QTest::mouseDClick(cell->windowHandle(), Qt::LeftButton, {},
                           views[0]->maskImageView()->mapTo(cell.get(), QPoint(10, 10)));
        QCOMPARE(taps.calls.size(), 3);

        // Without a callback a click does nothing.
        cell->setContent(list(items), {});
        // The same items are set again with an empty callback. The earlier callback must be gone
        // with the earlier content, or this click would make it 4.
        QTest::mouseClick(views[0]->maskImageView(), Qt::LeftButton);
        QCOMPARE(taps.calls.size(), 3);
    }

    void cellsPutTheTextsAndMasksWhereTheirKindSays() {
        auto square = makeCell<FiveSquareBackCell>();
        square->setContent(list({item("标题", "描述")}), {});
        // This cell swaps the two texts: the description stands under the picture and the name on
        // the button.
        QCOMPARE(square->itemViews()[0]->name()->text(), QStringLiteral("描述"));
        QCOMPARE(square->itemViews()[0]->descBtn()->title(), QStringLiteral("标题"));

        auto three = makeCell<ThreeItemCell>();
        three->setContent(list({item("n0", "d0"), item("n1", "d1"), item("n2", "d2")}), {});
        const auto views = three->itemViews();
        // In this cell only view 0 is checked to be a card. It swaps its texts like the square
        // cell, while view 1 keeps the name under the picture.
        QVERIFY(qobject_cast<TemplateItemBackView *>(views[0]));
        QCOMPARE(views[0]->name()->text(), QStringLiteral("d0"));
        QCOMPARE(views[0]->descBtn()->title(), QStringLiteral("n0"));
        QCOMPARE(views[1]->name()->text(), QStringLiteral("n1"));
        // A mask without colour may be an invalid QColor or a fully transparent one; either way
        // nothing is tinted, so both pass.
        QVERIFY(!views[0]->maskImageView()->panel()->backgroundColor().isValid() ||
                views[0]->maskImageView()->panel()->backgroundColor().alpha() == 0);
        QCOMPARE(views[1]->maskImageView()->panel()->backgroundColor(),
                 PosterGridCell::maskOrange());
        // Placeholders: the card takes the large landscape one, the others the portrait one.
        const QImage large = ImageRegistry::shared().imageNamed("DefaultChart3").toImage();
        QCOMPARE(views[0]->pic()->image().toImage(), large);
        QCOMPARE(views[1]->pic()->image().toImage(),
                 ImageRegistry::shared().imageNamed("DefaultChart2").toImage());
    }

    // Per item view, as each cell's kind says: a card or not, the mask (p plain with the
    // big play icon, o orange), the placeholder, the text under the picture (n name,
    // d description) and the description button (c centred, l left, - not used).
    void masksTextsAndTapsFollowTheCellKind_data() {
        // The columns after "make" hold one entry per item view, so the entry at index i describes
        // view i in each of them. All must have the same length, because the test takes the number
        // of items from "cards" and indexes the others with it.
        QTest::addColumn<CellFactory>("make");
        QTest::addColumn<QString>("cards");
        QTest::addColumn<QString>("masks");
        QTest::addColumn<QStringList>("placeholders");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("FourHorizontalBackCell")
            << factory<FourHorizontalBackCell>() << "bbbb"
            << "oooo" << QStringList(4, "DefaultChart1") << "nnnn"
            << "cccc";
        QTest::newRow("DoubleHorizontalCell") << factory<DoubleHorizontalCell>() << "--"
                                              << "pp" << QStringList(2, "DefaultChart3") << "nn"
                                              << "--";
        QTest::newRow("DoubleHorizontalBackCell") << factory<DoubleHorizontalBackCell>() << "bb"
                                                  << "pp" << QStringList(2, "DefaultChart5") << "nn"
                                                  << "ll";
        // The mixed case: view 0 is a card with the plain mask, the large placeholder and a
        // left-aligned button, and views 1 to 4 are ordinary views with the orange mask and
        // centred buttons.
        QTest::newRow("FiveItemCell")
            << factory<FiveItemCell>() << "b----"
            << "poooo"
            << QStringList{"DefaultChart3", "DefaultChart1", "DefaultChart1", "DefaultChart1",
                           "DefaultChart1"}
            << "nnnnn"
            << "lcccc";
    }
    void masksTextsAndTapsFollowTheCellKind() {
        QFETCH(CellFactory, make);
        QFETCH(QString, cards);
        QFETCH(QString, masks);
        QFETCH(QStringList, placeholders);
        QFETCH(QString, texts);
        QFETCH(QString, buttons);
        std::unique_ptr<PosterGridCell> cell = make();
        cell->show();
        // One item per letter, so "b----" gives five items and the cell must have exactly five
        // item views, all of them visible.
        const int count = int(cards.size());
        QVariantList items;
        for (int i = 0; i < count; ++i)
            items << item(QStringLiteral("n%1").arg(i), QStringLiteral("d%1").arg(i));
        Taps taps;
        cell->setContent(list(items), taps.block());
        const auto views = cell->itemViews();
        QCOMPARE(views.size(), count);
        for (int i = 0; i < count; ++i) {
            // Names the view in the failure message, since one loop checks all of them.
            const QByteArray at = "item view " + QByteArray::number(i);
            TemplateItemView *view = views[i];
            QVERIFY2(view->isVisible(), at);
            // Both sides are bools, so the check works both ways: a card where the table has "-"
            // fails just as a missing card does.
            QVERIFY2(bool(qobject_cast<TemplateItemBackView *>(view)) == (cards[i] == 'b'), at);
            MaskPanelView *panel = view->maskImageView()->panel();
            if (masks[i] == 'p') {
                QVERIFY2(!panel->backgroundColor().isValid() ||
                             panel->backgroundColor().alpha() == 0,
                         at);
                QVERIFY2(panel->icon()->pixmap().toImage() == namedImage("PlayIconBig"), at);
            } else {
                QVERIFY2(panel->backgroundColor() == PosterGridCell::maskOrange(), at);
                QVERIFY2(panel->icon()->pixmap().toImage() == namedImage("PlayIcon"), at);
            }
            QVERIFY2(view->pic()->image().toImage() ==
                         namedImage(placeholders[i].toLatin1().constData()),
                     at);
            const QString name = QStringLiteral("n%1").arg(i), desc = QStringLiteral("d%1").arg(i);
            QCOMPARE(view->name()->text(), texts[i] == 'n' ? name : desc);
            const AttributedString &title = view->descBtn()->cell()->attributedTitle;
            // For "-" the button must stay without a title even though the item has a description.
            if (buttons[i] == '-') {
                QVERIFY2(title.isEmpty(), at);
            } else {
                QCOMPARE(title.string(), desc);
                // The alignment is optional, and an unset one counts as left. The mask drops the
                // vertical flags, which would otherwise spoil the comparison.
                QCOMPARE(title.alignment.value_or(Qt::AlignLeft) & Qt::AlignHorizontal_Mask,
                         buttons[i] == 'l' ? Qt::AlignLeft : Qt::AlignHCenter);
            }

            // The picture, and a description button in use, report the item.
            taps.calls.clear();
            // The calls were cleared just above, so the count is for this view alone: 1 from the
            // picture, and 1 more where the button is in use.
            QTest::mouseClick(view->maskImageView(), Qt::LeftButton);
            if (buttons[i] != '-')
                QTest::mouseClick(view->descBtn(), Qt::LeftButton);
            QCOMPARE(taps.calls.size(), buttons[i] == '-' ? 1 : 2);
            for (const auto &call : taps.calls) {
                QCOMPARE(call.first, items[i]);
                QVERIFY(!call.second.isValid());
            }
        }
    }

    // Item "a" has a description of two lines and "b" an empty one, so the multi-line view must
    // show in the first item view and be hidden in the second.
    void descriptionCellShowsLinesAndReportsClicks() {
        auto cell = makeCell<FourHorizontalDescCell>();
        cell->show();
        Taps taps;
        const QVariantList items{item("a", "第一行\n第二行"), item("b", "")};
        cell->setContent(list(items), taps.block());
        // itemViews() returns the common item view type; multiDesc() needs the cast to
        // DescItemView.
        auto *first = qobject_cast<DescItemView *>(cell->itemViews()[0]);
        auto *second = qobject_cast<DescItemView *>(cell->itemViews()[1]);
        QVERIFY(first->multiDesc()->isVisible());
        QVERIFY(!second->multiDesc()->isVisible());
        QTest::mouseClick(first->multiDesc(), Qt::LeftButton);
        QCOMPARE(taps.calls.size(), 1);
        QCOMPARE(taps.calls[0].first, items[0]);
    }

    // The first circle has a name, the second has none, and neither has a picture.
    void circlesWithoutPictureStayEmptyAndTapTheirItem() {
        auto cell = makeCell<CircleCell>();
        cell->show();
        Taps taps;
        const QVariantList items{item("圆", "", ""), item("", "")};
        cell->setContent(list(items), taps.block());
        const auto views = cell->itemViews();
        // Unlike the poster views, a circle has no placeholder: without a picture its image is
        // null.
        QVERIFY(views[0]->pic()->image().isNull());
        QVERIFY(!views[2]->isVisible());
        QTest::mouseClick(views[0]->circleButton(), Qt::LeftButton);
        // Three clicks follow one another but only two taps are expected. This one must add none,
        // so both recorded calls belong to item 0.
        QTest::mouseClick(views[1]->nameBtn(), Qt::LeftButton); // no name: nothing
        QTest::mouseClick(views[0]->nameBtn(), Qt::LeftButton);
        QCOMPARE(taps.calls.size(), 2);
        QCOMPARE(taps.calls[0].first, items[0]);
        QCOMPARE(taps.calls[1].first, items[0]);
    }

    // Shows that the grid cell fills itself from an item that is not a template item, and that the
    // callback gets back the very element that was put in the list.
    void foreignPosterItemsFillTheGridCells() {
        auto cell = makeCell<FourVerticalCell>();
        cell->show();
        auto lib = CatalogueItem::create();
        lib->setName(QStringLiteral("片库"));
        lib->setDesc(QStringLiteral("8.5分"));
        // Wrapped as an ArchivablePtr in a QVariant, the form in which this item goes into the
        // content list.
        const QVariant element = QVariant::fromValue(ArchivablePtr(lib));
        Taps taps;
        cell->setContent(list({element}), taps.block());
        QCOMPARE(cell->itemViews()[0]->name()->text(), QStringLiteral("片库"));
        QTest::mouseClick(cell->itemViews()[0]->maskImageView(), Qt::LeftButton);
        QCOMPARE(taps.calls.size(), 1);
        QCOMPARE(taps.calls[0].first, element);
    }

    // A description too long for its button shows whole in the button's tool tip, as the
    // characters the service sent: markup in it is no link, no picture, no bold.
    void aLongDescriptionToolTipShowsItsTextAsItIs() {
        // The text holds a bold tag, a link and an image, so a tool tip that read it as markup
        // would lose characters. It is also long enough for the button to shorten it.
        const QString desc =
            QStringLiteral("<b>粗体</b> <a href=\"http://127.0.0.1/x\">链接</a> "
                           "<img src=\"file:///etc/hostname\"> 一段很长很长的简介");
        auto cell = makeCell<FourHorizontalCell>();
        cell->show();
        QVERIFY(QTest::qWaitForWindowExposed(cell.get()));
        cell->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(cell.get()));
        cell->setContent(list({item("a", desc)}), {});
        BaseButton *button = cell->itemViews()[0]->descBtn();
        // Makes sure the text really was shortened, since the tool tip is there for the text that
        // does not fit.
        QVERIFY(button->title() != desc); // shortened
        const QPoint at = button->mapTo(cell.get(), button->rect().center());
        // The move goes to the window, so Qt starts its own hover handling. The tip comes only
        // after a delay, hence the polling on the next line.
        QTest::mouseMove(cell->windowHandle(), at);
        QTRY_VERIFY(QToolTip::isVisible());
        // What Qt draws for the tip: rich text when the tip looks like markup.
        const QString tip = QToolTip::text();
        // Renders the tip as Qt would and reads back the visible characters. An unescaped
        // "<b>粗体</b>" would come back as "粗体" and fail, whereas either plain text or properly
        // escaped markup gives the description again.
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        QCOMPARE(shown.toPlainText(), desc);
        // The tool tip belongs to the whole application, so it is taken down before the next test.
        QToolTip::hideText();
    }

    // A reused view that gets an item without a picture keeps the placeholder even when
    // the picture of its earlier item arrives later.
    // Views showing one picture each get it cut to their own size and corners, whichever
    // of them was drawn first.
    void eachViewShowsThePictureCutToItsOwnShape() {
        // Left half red, right half blue, so a pixel's colour tells which side of the picture it
        // came from.
        QPixmap picture(40, 40);
        picture.fill(Qt::red);
        {
            // The inner block ends the painter before the pixmap is handed to the views; a pixmap
            // should not be used while it is still being painted on.
            QPainter painter(&picture);
            painter.fillRect(20, 0, 20, 40, Qt::blue);
        }
        // Each view gets the same pixmap and differs only in size and corner radius, which is all
        // that may make their cuts differ.
        const auto view = [&picture](QSize size, qreal radius) {
            auto v = std::make_unique<PosterPictureView>();
            v->resize(size);
            v->setCornerRadius(radius);
            v->setImage(picture);
            return v;
        };
        const auto at = [](PosterPictureView *v, int x, int y) {
            return v->grab().toImage().pixelColor(x, y);
        };
        auto square = view({60, 60}, 0);
        auto wide = view({120, 60}, 0);
        auto rounded = view({60, 60}, 20);
        QCOMPARE(at(square.get(), 1, 1), QColor(Qt::red));
        QCOMPARE(at(square.get(), 58, 30), QColor(Qt::blue));
        // Pixels close to both edges of the wide view: the picture must fill all 120 pixels and
        // still have red on the left and blue on the right.
        QCOMPARE(at(wide.get(), 2, 30), QColor(Qt::red));
        QCOMPARE(at(wide.get(), 117, 30), QColor(Qt::blue));
        // With radius 20 the corner's arc is centred on (20, 20). The pixel (1, 1) is about 27
        // away from there, so it lies outside the rounded shape and must not be red.
        QVERIFY(at(rounded.get(), 1, 1) != QColor(Qt::red));
        QCOMPARE(at(rounded.get(), 45, 30), QColor(Qt::blue));

        // The other way round: the rounded one drawn first leaves the square one's corners.
        auto roundedFirst = view({50, 50}, 20);
        // Same picture and same 50 by 50 size as the rounded view, so only the radius tells the
        // two cuts apart.
        auto squareAfter = view({50, 50}, 0);
        // The order of these two checks is the test: a view is drawn when it is grabbed, so the
        // rounded cut is made before the square one.
        QVERIFY(at(roundedFirst.get(), 1, 1) != QColor(Qt::red));
        QCOMPARE(at(squareAfter.get(), 1, 1), QColor(Qt::red));
        // A new picture replaces the cut one.
        QPixmap green(10, 10);
        green.fill(Qt::green);
        squareAfter->setImage(green);
        QCOMPARE(at(squareAfter.get(), 25, 25), QColor(Qt::green));

        // Released while no poster is in sight, the cuts are made again as views draw.
        QVERIFY(PosterPictureView::keptCutBytes() > 0);
        PosterPictureView::releaseKeptCuts();
        // The count is static and covers the cuts of all views together, so after the release it
        // must be exactly 0.
        QCOMPARE(PosterPictureView::keptCutBytes(), 0);
        // The views still hold their pictures, so drawing again is enough to make new cuts, and
        // the count rises again.
        QCOMPARE(at(wide.get(), 117, 30), QColor(Qt::blue));
        QVERIFY(at(rounded.get(), 1, 1) != QColor(Qt::red));
        QVERIFY(PosterPictureView::keptCutBytes() > 0);
    }

    // A cell out of sight lets go of the pictures it loaded and draws them again, whole,
    // when it shows; a placeholder stays, and a picture that arrives meanwhile is kept.
    void hiddenPicturesAreLetGoAndDrawnAgain() {
        // Brings three kinds of picture into one cell: one that has loaded, a placeholder, and one
        // that arrives after the cell was hidden. Each must be treated differently.
        FakeService service;
        QVERIFY(service.start());
        service.route(
            "GET", "/red.png",
            FakeResponse::bytes(PosterRenderer::solidPng({64, 36}, Qt::red), "image/png"));
        service.route("GET", "/broken.png", FakeResponse::withStatus(500));
        service.route("GET", "/late.png",
                      FakeResponse::bytes(PosterRenderer::solidPng({64, 36}, Qt::blue), "image/png")
                          .delayed(400));
        auto cell = makeCell<FourHorizontalCell>();
        cell->show();
        QVERIFY(QTest::qWaitForWindowExposed(cell.get()));
        cell->setContent(list({item("a", "", service.url("/red.png").toString()), item("b", ""),
                               item("c", "", service.url("/late.png").toString())}),
                         {});
        auto *loaded = cell->itemViews()[0]->pic();
        auto *placeholder = cell->itemViews()[1]->pic();
        auto *late = cell->itemViews()[2]->pic();
        // imageURL() is empty once a load is over, so the tests use it to tell whether one is
        // still running.
        QTRY_VERIFY_WITH_TIMEOUT(loaded->imageURL().isEmpty(), 3000);
        // The late picture must still be loading here; otherwise its arrival in a hidden cell
        // would not be tested.
        QVERIFY(!late->imageURL().isEmpty());
        const QImage placeholderImage = placeholder->image().toImage();
        // A fifth of the fade time, so the picture is let go while its fade is still running.
        QTest::qWait(PosterPictureView::kFadeMilliseconds / 5); // mid-fade

        // The cell is hidden first, since letting go is meant for views that are out of sight.
        cell->hide();
        PosterPictureView::letGoOfPicturesIn(cell.get());
        QVERIFY(loaded->hasLetGoOfPicture());
        QVERIFY(!placeholder->hasLetGoOfPicture());
        QCOMPARE(placeholder->image().toImage(), placeholderImage);
        // While the picture is let go, image() is null; hasLetGoOfPicture() tells this from a view
        // that never had one.
        QVERIFY(loaded->image().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(late->imageURL().isEmpty(), 3000);
        QVERIFY(!late->hasLetGoOfPicture());
        // A new load that fails meanwhile keeps the picture let go, as it keeps any picture.
        QSignalSpy failed(loaded, &PosterPictureView::imageLoaded);
        // This address answers with status 500. The signal then carries false, and the view must
        // still know that it has a picture to bring back.
        loaded->setImageURL(service.url("/broken.png"));
        QVERIFY(failed.wait(3000));
        QCOMPARE(failed.first().first().toBool(), false);
        QVERIFY(loaded->hasLetGoOfPicture());

        // Back in sight: the picture comes back whole, the fade it was in is over.
        cell->show();
        QVERIFY(QTest::qWaitForWindowExposed(cell.get()));
        // Polls because the picture does not have to be back at once when the cell shows. The
        // colour after it is checked once: a restarted fade would give something other than pure
        // red.
        QTRY_VERIFY_WITH_TIMEOUT(!loaded->hasLetGoOfPicture(), 3000);
        QCOMPARE(centreColour(loaded), QColor(Qt::red));
        QCOMPARE(placeholder->image().toImage(), placeholderImage);
        // This picture may still be fading in, so its colour is polled, not checked once.
        QTRY_COMPARE_WITH_TIMEOUT(centreColour(late), QColor(Qt::blue), 2000);
    }

    // A picture let go comes back decoded off the main thread, however long that takes (here
    // the slowest JPEG the decoder takes): meanwhile the view draws nothing where it was, no
    // placeholder, and the main thread goes on; then the picture shows whole, with no fade. A
    // view given another picture meanwhile keeps that one.
    void aPictureLetGoComesBackOffTheMainThread() {
        // Two views load the same slow picture and let go of it. One waits for it to come back,
        // the other is given a green picture while the decode is still running.
        FakeService service;
        QVERIFY(service.start());
        const QColor red(220, 0, 0);
        // A large picture with as many scans as the decoder accepts makes decoding take long
        // enough to look at the view in the meantime.
        service.route("GET", "/slow.jpg",
                      FakeResponse::bytes(HostilePictures::progressiveJpeg(
                                              {4096, 2048}, red, PictureDecoder::kMaxJpegScans),
                                          "image/jpeg"));
        const QString url = service.url("/slow.jpg").toString();
        auto cell = makeCell<FourHorizontalCell>();
        cell->show();
        QVERIFY(QTest::qWaitForWindowExposed(cell.get()));
        cell->setContent(list({item("a", "", url), item("b", "", url)}), {});
        auto *kept = cell->itemViews()[0]->pic();
        auto *refilled = cell->itemViews()[1]->pic();
        QTRY_VERIFY_WITH_TIMEOUT(kept->imageURL().isEmpty() && refilled->imageURL().isEmpty(),
                                 20000);
        // Lets the first fade finish, so what is seen later cannot be a leftover of it.
        QTest::qWait(PosterPictureView::kFadeMilliseconds + 100);
        const QImage placeholder = namedImage("DefaultChart1");
        // The colour of the bare window, which is what shows when the view draws nothing.
        const QColor nothing = kept->palette().color(QPalette::Window);

        cell->hide();
        PosterPictureView::letGoOfPicturesIn(cell.get());
        QVERIFY(kept->hasLetGoOfPicture() && refilled->hasLetGoOfPicture());
        // Started just before the cell shows again, so that the longest gap it reports covers the
        // time of the decode.
        MainThreadBeat beat;
        cell->show();
        QVERIFY(QTest::qWaitForWindowExposed(cell.get()));
        // The decode must still be running here, or the colour check on the next line would look
        // at the finished picture.
        QVERIFY(kept->hasLetGoOfPicture());
        QCOMPARE(centreColour(kept), nothing);
        // Without a difference between the bare window and the placeholder, the check above could
        // not tell one from the other.
        QVERIFY(nothing != placeholder.pixelColor(placeholder.rect().center()));
        QPixmap green(8, 8);
        green.fill(Qt::green);
        // Given while this view's own decode is still due; the late result must not replace the
        // green.
        refilled->showPicture(green, QString());
        QTRY_VERIFY_WITH_TIMEOUT(!kept->hasLetGoOfPicture(), 20000);
        // The main thread must never have been held up for 250 ms, although the wait for the
        // picture may take up to 20 s.
        QVERIFY2(beat.longestGapMs() < 250, qPrintable(QString::number(beat.longestGapMs())));
        // JPEG does not keep colours exactly, so a small error is allowed: red from 213 to 227 for
        // the original 220, green and blue below 8.
        const QColor shown = centreColour(kept);
        QVERIFY2(qAbs(shown.red() - red.red()) < 8 && shown.green() < 8 && shown.blue() < 8,
                 qPrintable(shown.name()));
        QTest::qWait(500); // the other view's decode is over too
        QCOMPARE(centreColour(refilled), QColor(Qt::green));
    }

    // Uses a fast picture next to the slow one, to show that loading works in this cell before the
    // slow one is expected to stay away.
    void pictureOfAnEarlierItemNeverReachesAReusedView() {
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/slow.png",
                      FakeResponse::bytes(PosterRenderer::solidPng({32, 18}, Qt::red), "image/png")
                          .delayed(300));
        service.route(
            "GET", "/fast.png",
            FakeResponse::bytes(PosterRenderer::solidPng({32, 18}, Qt::blue), "image/png"));
        auto cell = makeCell<FourHorizontalCell>();
        cell->show();
        cell->setContent(list({item("a", "", service.url("/slow.png").toString()),
                               item("b", "", service.url("/fast.png").toString())}),
                         {});
        auto *first = cell->itemViews()[0]->pic();
        auto *second = cell->itemViews()[1]->pic();
        QSignalSpy loaded(second, &PosterPictureView::imageLoaded);
        QVERIFY(loaded.wait(3000));
        // The signal comes when the picture is loaded, but the view may still be fading, so the
        // colour is polled until it is pure blue.
        QTRY_COMPARE_WITH_TIMEOUT(centreColour(second), QColor(Qt::blue), 2000);

        cell->setContent(list({item("a2", ""), item("b2", "")}), {});
        // Confirms that the slow picture really was asked for; without a request there would be
        // nothing to keep out.
        QVERIFY(service.waitForRequest("/slow.png"));
        // Twice the 300 ms delay, so the slow reply has had time to arrive before the view is
        // checked.
        QTest::qWait(600);
        const QImage placeholder = ImageRegistry::shared().imageNamed("DefaultChart1").toImage();
        QCOMPARE(first->image().toImage(), placeholder);
        // The refill must also have cleared the old address, so the view no longer counts as
        // loading.
        QVERIFY(first->imageURL().isEmpty());
    }
};

VYRO_TEST_MAIN(TestPosterCells)
#include "tst_postercells.moc"
