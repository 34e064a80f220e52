/*
 * Tests a set of small interface helpers: colour parsing, attributed text, images by name, frames
 * with a bottom-left origin, autoresizing, blurring and cursor hiding. Most tests call a helper
 * directly and compare the result with values worked out by hand, and several run from data
 * tables. Those that depend on focus, layout or painting build real widgets and, where needed,
 * wait for the window to show. NibFactory and ImageRegistry are shared objects, so what a test
 * registers or loads there outlives it.
 */
#include "support/TempHome.h"
#include "uikit/AttributedString.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/CursorVisibility.h"
#include "uikit/CustomTextFieldFormatter.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/LXBlurView.h"
#include "uikit/NibFactory.h"
#include "uikit/TextFieldSelection.h"
#include "uikit/VyrotvMacMethod.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <optional>

namespace {

class NibView : public QWidget {
    Q_OBJECT
public:
    // Shows that loading wakes the object exactly once.
    int awakes = 0;
    // Not virtual, so a loader has to call it through the concrete class it was registered with.
    void awakeFromNib() { ++awakes; }
};
// Adds nothing of its own; it exists to show that a subclass object is accepted where NibView is
// asked for.
class NibSubView : public NibView {
    Q_OBJECT
};
// Is never registered, so loading it must give null.
class NoNibView : public QWidget {
    Q_OBJECT
};

} // namespace

class TestUtilities : public QObject {
    Q_OBJECT
private slots:
    void hexColourStrings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("plain") << "FF8000" << QColor(255, 128, 0);
        QTest::newRow("0x prefix") << "0x0000FF" << QColor(0, 0, 255);
        // F8, 8E and 1B are 248, 142 and 27. Blanks and an upper-case X in the prefix are
        // accepted.
        QTest::newRow("leading blanks, lower case") << "  0Xf88e1b" << QColor(248, 142, 27);
        QTest::newRow("stops at the first non-digit") << "ff8000zz" << QColor(255, 128, 0);
        QTest::newRow("null") << QString() << QColor(0, 0, 0);
        QTest::newRow("empty") << "" << QColor(0, 0, 0);
        // The number sign is not a hex digit, so parsing stops at once with 0, which is black.
        // colorValue below does accept the sign.
        QTest::newRow("number sign") << "#FF8000" << QColor(0, 0, 0);
        // Ten digits need more than 32 bits; the 24 bits that make up the colour all come out set,
        // hence white.
        QTest::newRow("too large saturates") << "1FFFFFFFFF" << QColor(255, 255, 255);
    }
    void hexColourStrings() {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        QCOMPARE(VyrotvMacMethod::colorWithHexColorString(text), expected);
    }

    // This parser is strict: after trimming and an optional number sign it wants exactly six hex
    // digits. Anything else gives an invalid QColor, which callers can tell from black, unlike the
    // result of colorWithHexColorString.
    void colourValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("with blanks and number sign") << " #ff8000 " << QColor(255, 128, 0);
        QTest::newRow("bare") << "FF8000" << QColor(255, 128, 0);
        QTest::newRow("too short") << "#FFF" << QColor();
        QTest::newRow("seven characters") << "FF80001" << QColor();
        QTest::newRow("not hexadecimal") << "GG8000" << QColor();
    }
    void colourValues() {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        QCOMPARE(VyrotvMacMethod::colorValue(text), expected);
    }

    void formatterRefusesOverLongEdits() {
        CustomTextFieldFormatter formatter;
        QCOMPARE(formatter.maximumLength(), std::numeric_limits<qint32>::max());
        formatter.setMaximumLength(3);
        QVERIFY(formatter.isPartialStringValid(QStringLiteral("ab")));
        QVERIFY(formatter.isPartialStringValid(QStringLiteral("abc")));
        // The limit counts characters, not bytes: these three take nine bytes in UTF-8 and still
        // fit.
        QVERIFY(formatter.isPartialStringValid(QStringLiteral("电视台")));
        QVERIFY(!formatter.isPartialStringValid(QStringLiteral("abcd")));
        formatter.setMaximumLength(-1); // unsigned: every length
        QVERIFY(formatter.isPartialStringValid(QString(5000, QLatin1Char('x'))));

        // In a field: a paste that would pass the limit is refused whole, not cut short.
        formatter.setMaximumLength(5);
        QLineEdit edit;
        // The field does not own its validator. The formatter is declared first and so outlives
        // the field.
        edit.setValidator(&formatter);
        QTest::keyClicks(&edit, QStringLiteral("abc"));
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        // Three characters plus four would make 7, over the limit of 5.
        edit.insert(QStringLiteral("defg"));
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        // Ends exactly at the limit, which is still allowed; the sixth character typed after it is
        // refused.
        QTest::keyClicks(&edit, QStringLiteral("de"));
        QCOMPARE(edit.text(), QStringLiteral("abcde"));
        QTest::keyClicks(&edit, QStringLiteral("f"));
        QCOMPARE(edit.text(), QStringLiteral("abcde"));
    }

    void selectsATextRangeOnlyInAShownWindow() {
        QWidget window;
        auto *field = new QLineEdit(QStringLiteral("电视剧 hello"), &window);
        // The window is not shown yet, so the call must leave the field alone.
        TextFieldSelection::selectTextRange(field, 0, 3);
        QVERIFY(!field->hasSelectedText());
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, so the focus check at the end depends on this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Index 4 is the h, after three characters and a blank. 99 runs past the end of the text
        // and is cut to it.
        TextFieldSelection::selectTextRange(field, 4, 99);
        QCOMPARE(field->selectedText(), QStringLiteral("hello"));
        QVERIFY(field->hasFocus());
    }

    void attributedTitles() {
        QFont font;
        font.setPixelSize(13);
        const auto centred = VyrotvMacMethod::attributedStringByTitle(QStringLiteral("首页"),
                                                                      QColor(51, 51, 51), font);
        QCOMPARE(centred.string(), QStringLiteral("首页"));
        QCOMPARE(centred.foregroundColor, std::optional<QColor>(QColor(51, 51, 51)));
        QCOMPARE(centred.alignment, std::optional<Qt::Alignment>(Qt::AlignHCenter));
        QCOMPARE(centred.font, std::optional<QFont>(font));
        const auto left =
            VyrotvMacMethod::leftAlignAttrStrByTitle(QStringLiteral("x"), Qt::black, font);
        QCOMPARE(left.alignment, std::optional<Qt::Alignment>(Qt::AlignLeft));
        const auto described =
            VyrotvMacMethod::attributedStringByDescribe(QStringLiteral("x"), 8, font);
        // Attributes are optional. This variant sets font and line spacing and leaves colour and
        // alignment unset instead of filling in defaults.
        QVERIFY(!described.foregroundColor);
        QVERIFY(!described.alignment);
        QCOMPARE(described.lineSpacing, std::optional<qreal>(8));
        // A title that is absent gives an empty title, not a crash.
        QVERIFY(VyrotvMacMethod::attributedStringByTitle(QString(), Qt::black, font).isEmpty());
    }

    void textHeightAtAWidth() {
        QFont font;
        font.setPixelSize(14);
        const auto one =
            VyrotvMacMethod::attributedStringByDescribe(QStringLiteral("短文本"), 0, font);
        const auto two = VyrotvMacMethod::attributedStringByDescribe(
            QStringLiteral("这是一段在给定宽度上会折成两行的文字"), 0, font);
        // At 0.6 of its one-line width the text needs two lines, with some slack for where a line
        // can break; at half or less a third line could appear.
        const float width = QFontMetricsF(font).horizontalAdvance(two.string()) * 0.6f;
        const float h1 = AttributedString::heightWrappedToWidth(width, one);
        const float h2 = AttributedString::heightWrappedToWidth(width, two);
        QVERIFY(h1 > 0);
        // Two lines should be twice as high as one, give or take 2 pixels for rounding.
        QVERIFY2(std::abs(h2 - 2 * h1) <= 2, qPrintable(QString("%1 %2").arg(h1).arg(h2)));
        // Line spacing adds between lines only.
        auto spaced = two;
        spaced.lineSpacing = 10;
        // Two lines have one gap between them, so a spacing of 10 adds exactly 10.
        QCOMPARE(AttributedString::heightWrappedToWidth(width, spaced), h2 + 10);
        // Empty text has no height, not the height of one blank line.
        QCOMPARE(AttributedString::heightWrappedToWidth(width, AttributedString()), 0.0f);
    }

    void classNameFactoryStandsInForNibs() {
        NibFactory::registerClass<NibView>();
        // The caller owns the loaded view, so the unique_ptr deletes it.
        std::unique_ptr<NibView> view(VyrotvMacMethod::loadFromNib<NibView>());
        QVERIFY(view);
        QCOMPARE(view->awakes, 1);
        QVERIFY(!VyrotvMacMethod::loadFromNib<NoNibView>());
        // A "nib" named after a class that holds an object of a subclass gives it.
        NibFactory::shared().registerCreator(QStringLiteral("NibView"),
                                             [] { return NibFactory::awake(new NibSubView); });
        // Registering the name again replaced the earlier creator, so the same call now yields the
        // subclass.
        std::unique_ptr<NibView> sub(VyrotvMacMethod::loadFromNib<NibView>());
        QVERIFY(qobject_cast<NibSubView *>(sub.get()));
        // One holding something else gives nothing.
        NibFactory::shared().registerCreator(QStringLiteral("NibView"), [] { return new QLabel; });
        // A QLabel is not a NibView, so the type check turns the result into null.
        QVERIFY(!VyrotvMacMethod::loadFromNib<NibView>());
    }

    // Released, the large images nobody shows are drawn again when next asked for, the same;
    // one still shown stays shared, and small icons stay.
    void imageRegistryReleasesLargeImagesNobodyShows() {
        ImageRegistry &registry = ImageRegistry::shared();
        // An optional, so that the test can drop its own copy of the pixmap later by resetting it.
        std::optional<QPixmap> shown = registry.imageNamed(QStringLiteral("DefaultChart1"), 1);
        // Copies of a pixmap that share their data have the same cache key, so the key tells a
        // shared image from one drawn again.
        const qint64 shownKey = shown->cacheKey();
        const QImage look = shown->toImage();
        // Just the key is kept and not the pixmap, so nobody else holds the icon when
        // releaseUnused runs; it must survive because it is small.
        const qint64 iconKey = registry.imageNamed(QStringLiteral("PlayIconBig"), 1).cacheKey();
        registry.releaseUnused();
        QCOMPARE(registry.imageNamed(QStringLiteral("DefaultChart1"), 1).cacheKey(), shownKey);

        // Drops the last outside copy, which makes the image free to be released.
        shown.reset();
        registry.releaseUnused();
        const QPixmap again = registry.imageNamed(QStringLiteral("DefaultChart1"), 1);
        QVERIFY(again.cacheKey() != shownKey);
        // The key differs but the pixels are the same, so a release can't be noticed on screen.
        QCOMPARE(again.toImage(), look);
        QCOMPARE(registry.imageNamed(QStringLiteral("PlayIconBig"), 1).cacheKey(), iconKey);
    }

    void imageRegistryFindsNamesWithOrWithoutPng() {
        QVERIFY(ImageRegistry::exists(QStringLiteral("MaskPanelClose")));
        QVERIFY(ImageRegistry::exists(QStringLiteral("MaskPanelClose.png")));
        // Names are case-sensitive, on file systems that ignore case as well.
        QVERIFY(!ImageRegistry::exists(QStringLiteral("maskpanelclose")));
        // A name is not treated as a path, so it can't lead out of the image folder.
        QVERIFY(!ImageRegistry::exists(QStringLiteral("../MaskPanelClose")));
        QVERIFY(!ImageRegistry::exists(QString()));
        const QPixmap image =
            ImageRegistry::shared().imageNamed(QStringLiteral("MaskPanelCloseHov"), 2);
        // At scale 2 the image keeps its 20 x 20 logical size and has 40 x 40 real pixels.
        QCOMPARE(image.deviceIndependentSize(), QSizeF(20, 20));
        QCOMPARE(image.size(), QSize(40, 40));
        // The hover look carries the accent orange.
        QCOMPARE(image.toImage().pixelColor(6, 20), QColor(248, 142, 27));
        // An unknown name gives a null pixmap and no error.
        QVERIFY(ImageRegistry::shared().imageNamed(QStringLiteral("NoSuchImage")).isNull());

        QImage copy = ImageRegistry::imageDataWithName(QStringLiteral("MaskPanelCloseHov.png"));
        QVERIFY(!copy.isNull());
        // Painting over the returned image must not reach the next caller: the lookup below still
        // has to show the orange.
        copy.fill(Qt::black);
        QCOMPARE(ImageRegistry::imageDataWithName(QStringLiteral("MaskPanelCloseHov"))
                     .pixelColor(copy.width() / 4, copy.height() / 2)
                     .rgb(),
                 QColor(248, 142, 27).rgb());
        QVERIFY(ImageRegistry::imageDataWithName(QStringLiteral("NoSuchImage")).isNull());
    }

    void everyImageIsAValidSvg() {
        const QStringList names = QDir(QStringLiteral(":/images")).entryList(QDir::Files);
        // With an empty folder the loop would check nothing and the test would pass for no reason.
        QVERIFY(!names.isEmpty());
        for (const QString &file : names) {
            const QString name = QFileInfo(file).completeBaseName();
            // The file name without its suffix is the lookup name, and it is printed on failure to
            // show which image is at fault.
            QVERIFY2(!ImageRegistry::shared().imageNamed(name, 1).isNull(), qPrintable(name));
        }
    }

    void coordinateFlip() {
        // The new y is the height less the old y and the rectangle's own height: 100 - 20 - 40 =
        // 40.
        QCOMPARE(DesignGeometry::flip(QRectF(10, 20, 30, 40), 100), QRectF(10, 40, 30, 40));
        // Flipping twice in the same height gives the rectangle back, so one function converts
        // both ways.
        QCOMPARE(DesignGeometry::flip(DesignGeometry::flip(QRectF(1, 2, 3, 4), 50), 50),
                 QRectF(1, 2, 3, 4));
        QWidget parent;
        parent.resize(300, 200);
        auto *child = new QWidget(&parent);
        DesignGeometry::setFrame(child, QRectF(10, 0, 50, 20)); // on the bottom edge
        // A y of 0 measured from the bottom becomes 200 - 20 = 180 measured from the top, as Qt
        // counts. frame turns it back.
        QCOMPARE(child->geometry(), QRect(10, 180, 50, 20));
        QCOMPARE(DesignGeometry::frame(child), QRectF(10, 0, 50, 20));
    }

    void autoresizingTable_data() {
        // The mask is a sum of bits, one for each part that may stretch. Horizontally 1 is the
        // left margin, 2 the width and 4 the right margin; vertically 8 is the bottom margin, 16
        // the height and 32 the top margin.
        QTest::addColumn<unsigned>("mask");
        QTest::addColumn<QRectF>("expected");
        // A 100 x 50 frame at (20, 10) in a 200 x 100 parent that grows by 100 x 60.
        QTest::newRow("none") << 0u << QRectF(20, 10, 100, 50);
        // The size takes all the growth: 100 + 100 wide and 50 + 60 high.
        QTest::newRow("width and height") << 18u << QRectF(20, 10, 200, 110);
        // The left margin grows by the full 100, pushing the frame from x = 20 to 120.
        QTest::newRow("left margin") << 1u << QRectF(120, 10, 100, 50);
        QTest::newRow("right margin") << 4u << QRectF(20, 10, 100, 50);
        // y is measured from the bottom, so a growing bottom margin lifts the frame from 10 to 70,
        // whereas a growing top margin in the next row moves nothing.
        QTest::newRow("bottom margin") << 8u << QRectF(20, 70, 100, 50);
        QTest::newRow("top margin") << 32u << QRectF(20, 10, 100, 50);
        // Margins 20 and 80 share 100 in proportion.
        QTest::newRow("both margins") << 5u << QRectF(40, 10, 100, 50);
        // Each part grows in proportion: across by 300 / 200, so 20 and 100 become 30 and 150;
        // upwards by 160 / 100, so 10 and 50 become 16 and 80.
        QTest::newRow("all") << 63u << QRectF(30, 16, 150, 80);
    }
    void autoresizingTable() {
        QFETCH(unsigned, mask);
        QFETCH(QRectF, expected);
        QCOMPARE(AutoresizingMask::resized(QRectF(20, 10, 100, 50), mask, QSizeF(200, 100),
                                           QSizeF(300, 160)),
                 expected);
    }

    void autoresizingFollowsTheParentWithoutDrift() {
        QWidget parent;
        parent.resize(200, 100);
        auto *bar = new QWidget(&parent);
        DesignGeometry::setFrame(bar, QRectF(0, 0, 200, 30)); // a bottom bar
        // With a flexible top margin the bar keeps its height and stays on the bottom edge while
        // its width follows the parent.
        AutoresizingMask::setAutoresizingMask(bar, AutoresizingMask::WidthSizable |
                                                       AutoresizingMask::MaxYMargin);
        auto *centred = new QWidget(&parent);
        centred->setGeometry(50, 25, 100, 50);
        // All four margins are flexible and the size is fixed, so the child stays centred.
        AutoresizingMask::setAutoresizingMask(centred, 1 | 4 | 8 | 32);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        parent.resize(333, 177);
        // The top is 177 - 30 = 147.
        QCOMPARE(bar->geometry(), QRect(0, 147, 333, 30));
        // Odd sizes force rounding again and again. If each step built on the last rounded
        // geometry, the errors would add up, and the frames would not return exactly to their
        // starting values below.
        for (int i = 0; i < 20; ++i)
            parent.resize(200 + (i % 7) * 13, 100 + (i % 5) * 11);
        parent.resize(200, 100);
        QCOMPARE(bar->geometry(), QRect(0, 70, 200, 30));
        QCOMPARE(centred->geometry(), QRect(50, 25, 100, 50));
    }

    // A page resized while hidden gets its resize event only as it shows. A child placed in
    // it meanwhile, to the page's new size, keeps its place then; one placed before follows.
    void autoresizingInAPageResizedWhileHidden() {
        QWidget window;
        window.resize(400, 300);
        auto *page = new QWidget(&window);
        page->setGeometry(0, 0, 400, 300);
        auto *before = new QWidget(page);
        before->setGeometry(0, 0, 400, 300);
        AutoresizingMask::setAutoresizingMask(page, AutoresizingMask::AllFlexible);
        AutoresizingMask::setAutoresizingMask(before, AutoresizingMask::WidthSizable |
                                                          AutoresizingMask::HeightSizable);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->hide();
        window.resize(300, 200);
        // The hidden page has its new size at once, although its resize event is still to come.
        QCOMPARE(page->size(), QSize(300, 200));
        auto *after = new QWidget(page);
        // Already fits the new size. If the late event from 400 x 300 to 300 x 200 were applied to
        // it too, it would shrink again, to 200 x 100.
        after->setGeometry(page->rect());
        AutoresizingMask::setAutoresizingMask(after, AutoresizingMask::WidthSizable |
                                                         AutoresizingMask::HeightSizable);
        page->show();
        QCOMPARE(after->geometry(), QRect(0, 0, 300, 200));
        QCOMPARE(before->geometry(), QRect(0, 0, 300, 200));
        // An ordinary resize afterwards moves both children alike, so the one placed late is not
        // left out for good.
        window.resize(350, 250);
        QCOMPARE(after->geometry(), QRect(0, 0, 350, 250));
        QCOMPARE(before->geometry(), QRect(0, 0, 350, 250));
    }

    void blurViewSmall() {
        // The kernel size is always a whole odd number, which gives it a middle pixel: 40 goes up
        // to 41, and 41.7 loses its fraction.
        QCOMPARE(LXBlurView::boxKernelSize(40), 41);
        QCOMPARE(LXBlurView::boxKernelSize(41.7), 41);
        // A null image gives a null image back in both blur functions.
        QVERIFY(LXBlurView::blurimage(QImage(), 40, 4, Qt::white).isNull());
        QVERIFY(LXBlurView::blurimage1(QImage(), 40, 4, Qt::white).isNull());

        // A sharp black and white edge comes out as a smooth ramp.
        QImage edge(60, 20, QImage::Format_ARGB32_Premultiplied);
        edge.fill(Qt::white);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                edge.setPixelColor(x, y, Qt::black);
        const QImage blurred = LXBlurView::blurimage(edge, 9, 4, QColor());
        QCOMPARE(blurred.size(), edge.size());
        // Black ends at x = 29 and white begins at 30, so the blurred value here has to be
        // somewhere near the middle grey, 127.
        const int mid = blurred.pixelColor(30, 10).red();
        QVERIFY(mid > 90 && mid < 165);
        QVERIFY(blurred.pixelColor(20, 10).red() < mid);
        QVERIFY(blurred.pixelColor(40, 10).red() > mid);
        // The left border is 30 pixels from the edge, out of the blur's reach, so it stays fully
        // black.
        QCOMPARE(blurred.pixelColor(0, 10).red(), 0);
        const int gaussMid = LXBlurView::blurimage1(edge, 30, 1, QColor()).pixelColor(30, 10).red();
        QVERIFY(gaussMid > 60 && gaussMid < 195);

        QWidget host;
        host.resize(200, 120);
        host.setAutoFillBackground(true);
        QPalette p = host.palette();
        p.setColor(QPalette::Window, QColor(248, 142, 27));
        host.setPalette(p);
        auto *view = new LXBlurView(&host);
        view->setGeometry(20, 20, 120, 60);
        QCOMPARE(view->blurRadius(), 40.0);
        // What lies under the view is the parent's orange.
        QCOMPARE(view->prepareUnderlyingSnapshot().pixelColor(60, 30), QColor(248, 142, 27));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QImage shot = host.grab().toImage();
        // Blurred orange with the white tint added: lighter than the orange, not white.
        const QColor inside = shot.pixelColor(80, 60);
        // White raises the lower channels: green above 142 and blue above 27. The upper bound on
        // blue shows that the colour under the view still comes through.
        QVERIFY(inside.green() > 142 && inside.blue() > 27 && inside.blue() < 250);

        // Without blur the tint remains, which allows exact numbers.
        view->setBlurRadius(0);
        view->update();
        shot = host.grab().toImage();
        const QColor washed = shot.pixelColor(80, 60);
        // One fifth of the way to white: red 248 + 7 / 5 is about 249, and green 142 + 113 / 5 is
        // about 164.
        QCOMPARE(washed.red(), 249);
        QVERIFY(std::abs(washed.green() - (142 + (255 - 142) / 5)) <= 1);

        LXBlurView alone;
        alone.resize(40, 40);
        // Without a parent there is nothing under the view to take a picture of.
        QVERIFY(alone.prepareUnderlyingSnapshot().isNull());
    }

    void cursorHidesOverOneViewAndComesBackAsItWas() {
        QWidget window;
        auto *plain = new QWidget(&window);
        auto *pointing = new QWidget(&window);
        pointing->setCursor(Qt::PointingHandCursor);
        // One view has no cursor of its own and the other has a set one; the two must be restored
        // differently.
        for (QWidget *view : {plain, pointing}) {
            CursorVisibility::hide(view);
            CursorVisibility::hide(view); // a second hide must not record the blank cursor
            QVERIFY(CursorVisibility::isHidden(view));
            QCOMPARE(view->cursor().shape(), Qt::BlankCursor);
        }
        // Only the given views: never the window around them or the application.
        QVERIFY(!window.testAttribute(Qt::WA_SetCursor));
        QVERIFY(!QApplication::overrideCursor());
        for (QWidget *view : {plain, pointing}) {
            CursorVisibility::unhide(view);
            // A second unhide finds nothing to restore and changes nothing.
            CursorVisibility::unhide(view);
            QVERIFY(!CursorVisibility::isHidden(view));
        }
        // This view had no cursor set, so it must go back to taking its parent's. An arrow set
        // explicitly would look the same here but would stop it from following the parent.
        QVERIFY(!plain->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(pointing->cursor().shape(), Qt::PointingHandCursor);
        // Both calls accept a null view, so callers need no check of their own.
        CursorVisibility::hide(nullptr);
        CursorVisibility::unhide(nullptr);
    }
};

VYRO_TEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
