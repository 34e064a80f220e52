/*
 * Tests how a button cell chooses its image and title, how the button around it draws, hovers and
 * clicks, and how a mouse monitor sees clicks. The choices are run through tables on a bare cell;
 * a shown button is then put into such states and its pixels are read back. Hover is started by
 * calling mouseEntered() or by moving the real cursor. Clicks go straight to a widget or through
 * the window handle, where Qt finds the receiver itself, and spies and callbacks count what
 * arrives.
 */
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/NSEventMontor.h"
#include "uikit/TrackingArea.h"
#include "uikit/VyrotvMacMethod.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// One solid colour per image, so that a single pixel tells which image was chosen.
QPixmap swatch(const QColor &color) {
    QPixmap p(20, 20);
    p.fill(color);
    return p;
}

AttributedString title(const QString &text) {
    return AttributedString(text);
}

// grab() paints the widget in its present state, so no repaint has to be awaited. The image must
// cover the button's centre for this to tell anything.
QColor centreOf(QWidget *w) {
    return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2);
}

} // namespace

class TestButtons : public QObject {
    Q_OBJECT
private slots:
    // Parks the pointer before each test and data row, so that a button does not begin hovered by
    // a position left behind.
    void init() { QCursor::setPos(QPoint(1500, 1000)); }

    // Each row sets the state and the images present, then names the image expected. Disabled is
    // decided first, then pressed, then hover.
    void imageChoiceTable_data() {
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hasHover");
        QTest::addColumn<bool>("hasAlternate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("normal") << false << false << true << true << true << "normal";
        QTest::newRow("hover") << true << false << true << true << true << "hover";
        // Hover does not fall back to the normal image; a cell without a hover image draws nothing
        // while hovered.
        QTest::newRow("hover without hover image draws none")
            << true << false << true << false << true << "none";
        QTest::newRow("pressed takes the alternate")
            << false << true << true << true << true << "alternate";
        // The press falls back to the hover image even though the cell is not hovered here.
        QTest::newRow("pressed without alternate takes hover")
            << false << true << true << true << false << "hover";
        // Pressed does end at the normal image, unlike hover alone: this cell is hovered too and
        // would draw nothing if it were not pressed.
        QTest::newRow("pressed with neither takes normal")
            << true << true << true << false << false << "normal";
        // Hover, press and an alternate image are all present, and none of them matters once the
        // cell is disabled.
        QTest::newRow("disabled wins") << true << true << false << true << true << "disable";
        QTest::newRow("disabled plain") << false << false << false << true << true << "disable";
    }
    void imageChoiceTable() {
        QFETCH(bool, hover);
        QFETCH(bool, pressed);
        QFETCH(bool, enabled);
        QFETCH(bool, hasHover);
        QFETCH(bool, hasAlternate);
        QFETCH(QString, expected);
        const QMap<QString, QColor> colours{{"normal", Qt::blue},
                                            {"hover", Qt::red},
                                            {"alternate", Qt::green},
                                            {"disable", Qt::gray}};
        BaseButtonCell cell;
        cell.image = swatch(Qt::blue);
        // Images left out stay null, which is how the cell knows that it has none.
        if (hasAlternate)
            cell.alternateImage = swatch(Qt::green);
        if (hasHover)
            cell.setHoverImage(swatch(Qt::red));
        cell.setDisableImage(swatch(Qt::gray));
        cell.setHover(hover);
        // Hover is kept in the cell, while pressed and enabled are handed in with each call.
        const QPixmap chosen = cell.imageToDraw(pressed, enabled);
        if (expected == "none") {
            // No image is a null pixmap. The row ends here, as there is no pixel to compare.
            QVERIFY(chosen.isNull());
            return;
        }
        QCOMPARE(chosen.toImage().pixelColor(5, 5), colours.value(expected));
    }

    // The normal image is there but not used: a disabled cell without its own image draws none.
    // Titles differ, see the last row of titleChoiceTable_data().
    void disabledWithoutDisableImageDrawsNone() {
        BaseButtonCell cell;
        cell.image = swatch(Qt::blue);
        QVERIFY(cell.imageToDraw(false, false).isNull());
    }

    // The letters name the titles: N normal, H hover, A alternate, D disabled. The order for a
    // press is the same as for images, but a missing title falls back to another one where an
    // image may draw nothing.
    void titleChoiceTable_data() {
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("hoverTitle");
        QTest::addColumn<QString>("alternateTitle");
        QTest::addColumn<QString>("disableTitle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("normal") << false << false << true << "H"
                                << "A"
                                << "D"
                                << "N";
        QTest::newRow("hover") << true << false << true << "H"
                               << "A"
                               << "D"
                               << "H";
        // Here titles part from images: a hovered cell without a hover title keeps the normal one.
        QTest::newRow("hover falls back to normal") << true << false << true << ""
                                                    << "A"
                                                    << "D"
                                                    << "N";
        QTest::newRow("pressed alternate") << false << true << true << "H"
                                           << "A"
                                           << "D"
                                           << "A";
        QTest::newRow("pressed hover") << false << true << true << "H"
                                       << ""
                                       << "D"
                                       << "H";
        QTest::newRow("pressed with neither keeps normal") << false << true << true << ""
                                                           << ""
                                                           << "D"
                                                           << "N";
        QTest::newRow("disabled hovered") << true << false << false << "H"
                                          << "A"
                                          << "D"
                                          << "D";
        // The title is first chosen by hover and press, and the disabled title then replaces it if
        // there is one. Here there is none, so the hover title stays.
        QTest::newRow("disabled without disable title keeps the chosen")
            << true << false << false << "H"
            << "A"
            << ""
            << "H";
    }
    void titleChoiceTable() {
        QFETCH(bool, hover);
        QFETCH(bool, pressed);
        QFETCH(bool, enabled);
        QFETCH(QString, hoverTitle);
        QFETCH(QString, alternateTitle);
        QFETCH(QString, disableTitle);
        QFETCH(QString, expected);
        BaseButtonCell cell;
        // The normal title is the same in every row, so N can only mean the last fallback.
        cell.attributedTitle = title("N");
        cell.attributedAlternateTitle = title(alternateTitle);
        cell.setHoverTitle(title(hoverTitle));
        cell.setDisableTitle(title(disableTitle));
        cell.setHover(hover);
        QCOMPARE(cell.titleToDraw(pressed, enabled).string(), expected);
    }

    void drawsEachStateLook() {
        QWidget window;
        window.resize(120, 60);
        auto *button = new BaseButton(&window);
        button->setGeometry(10, 10, 40, 40);
        // No alternate image is set, which is what lets the pressed state below show the hover
        // image.
        button->setImage(swatch(Qt::blue));
        button->cell()->setHoverImage(swatch(Qt::red));
        button->cell()->setDisableImage(swatch(Qt::gray));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(centreOf(button), QColor(Qt::blue));
        // Called directly, so the look does not depend on where the real pointer is.
        button->mouseEntered();
        QCOMPARE(centreOf(button), QColor(Qt::red));
        button->setDown(true);
        QCOMPARE(centreOf(button), QColor(Qt::red)); // pressed borrows the hover look
        button->setDown(false);
        // The button is still hovered, so gray also shows that disabled goes before hover.
        button->setEnabled(false);
        QCOMPARE(centreOf(button), QColor(Qt::gray));
        Screenshot::save(&window, QStringLiteral("uikit-button-disabled"));
    }

    void drawsTheTitleInItsColour() {
        QWidget window;
        auto *button = new BaseButton(&window);
        button->resize(80, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QFont font;
        // Large solid blocks leave many pixels in the pure text colour, where thin letters might
        // give only blended edges.
        font.setPixelSize(24);
        button->setAttributedTitle(
            VyrotvMacMethod::attributedStringByTitle(QStringLiteral("■■■"), Qt::black, font));
        button->cell()->setHoverTitle(
            VyrotvMacMethod::attributedStringByTitle(QStringLiteral("■■■"), Qt::red, font));
        // Ink of a colour: a pixel within a small distance of it.
        auto hasInk = [&](const QColor &colour) {
            const QImage img = button->grab().toImage();
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // Nearly transparent pixels are passed over, or a clear pixel with zero
                    // channels would count as black. The margin of 40 per channel allows for
                    // smoothing and still keeps black, red and blue apart.
                    if (c.alpha() > 200 && std::abs(c.red() - colour.red()) < 40 &&
                        std::abs(c.green() - colour.green()) < 40 &&
                        std::abs(c.blue() - colour.blue()) < 40)
                        return true;
                }
            return false;
        };
        QVERIFY(hasInk(Qt::black));
        button->mouseEntered();
        QVERIFY(hasInk(Qt::red));
        // The hover title must replace the normal one, not be drawn over it.
        QVERIFY(!hasInk(Qt::black));
        // Recolours the normal title while the hover title is showing, so the blue can be seen
        // only after the pointer leaves.
        BaseButton::setButtonColor(button, Qt::blue);
        button->mouseExited();
        QVERIFY(hasInk(Qt::blue));
        // The new colour must leave the font of the title as it was.
        QCOMPARE(button->cell()->attributedTitle.font, std::optional<QFont>(font));
    }

    void hoverFollowsThePointerAndEndsWhenTheButtonMovesAway() {
        QWidget window;
        window.resize(200, 120);
        auto *button = new BaseButton(&window);
        button->setGeometry(10, 10, 50, 30);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // (20, 20) in the window lies inside the button. The real cursor is moved, so the enter
        // event has to come through the event loop.
        QCursor::setPos(window.mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(button->cell()->hover());
        // The pointer stays; the button moves out from under it.
        button->move(120, 70);
        // Checked without processing events: the move itself has to end the hover, as a still
        // pointer may send no leave event.
        QVERIFY(!button->cell()->hover());
        // Moving under a pointer elsewhere does not invent a hover.
        button->move(10, 10);
        // The button's rect covers (20, 20) again, yet the move alone starts no hover.
        QVERIFY(!button->cell()->hover());
        QCOMPARE(TrackingArea::trackingAreas(button).size(), 1);
        // A new size must replace the tracking area. An added one would make two, and an old one
        // would keep the 50 x 30 rect.
        button->resize(80, 40);
        const auto areas = TrackingArea::trackingAreas(button);
        QCOMPARE(areas.size(), 1);
        // The area is in the button's own coordinates, so it starts at (0, 0) wherever the button
        // stands.
        QCOMPARE(areas.first().rect, QRect(0, 0, 80, 40));
        QCOMPARE(areas.first().options, quint64(545));
    }

    void doubleClickActsOnceForSingleClickHandlers() {
        QWidget window;
        auto *button = new BaseButton(&window);
        button->setGeometry(0, 0, 40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Two signals are watched side by side: clicked comes for each click, singleClicked leaves
        // out the second click of a double click.
        QSignalSpy single(button, &BaseButton::singleClicked);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        // The signal is there as soon as the click ends; it is not held back to see whether a
        // second click follows.
        QCOMPARE(single.size(), 1);
        // Through the window, as the window system delivers it: press, release, then
        // the second press as a double click, release.
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(button->clickCount(), 2);
        // One from the single click and two from the double click. Of those two only the first
        // also gives singleClicked, so that count goes from 1 to 2.
        QCOMPARE(clicked.size(), 3);    // the button acts for both clicks
        QCOMPARE(single.size(), 1 + 1); // single-click handlers once
        button->setEnabled(false);
        // A disabled button takes no click, so the count must not move.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(single.size(), 2);
    }

    void eventMonitorSeesItsTypeAndSwallowsNothing() {
        QWidget window;
        window.resize(200, 100);
        auto *button = new BaseButton(&window);
        button->setGeometry(10, 10, 40, 40);
        auto *plain = new QWidget(&window);
        plain->setGeometry(60, 10, 40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Two monitors at once, each with its own type, so a click of the wrong button would show
        // in the other's count.
        NSEventMontor leftMonitor, rightMonitor;
        QList<QPoint> lefts;
        int rights = 0;
        // The callback only records the position and leaves the event alone.
        leftMonitor.addMonitor([&](QMouseEvent *e) { lefts << e->position().toPoint(); },
                               NSEventMontor::LeftMouseDown);
        rightMonitor.addMonitor([&](QMouseEvent *) { ++rights; }, NSEventMontor::RightMouseDown);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(lefts.size(), 1);
        QCOMPARE(clicked.size(), 1); // still reached the button
        // A click on the plain window travels up the widget tree: one report.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 50));
        QCOMPARE(lefts.size(), 2);
        // A child that ignores the click hands its parent a copy: still one report.
        QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(lefts.size(), 3);
        QTest::mouseMove(&window, QPoint(100, 60));
        QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(150, 50));
        QCOMPARE(lefts.size(), 3);
        // The left clicks before this gave the right monitor nothing, and the right click left the
        // left count at 3.
        QCOMPARE(rights, 1);
        leftMonitor.removeMonitor();
        QVERIFY(!leftMonitor.hasMonitor());
        // With the monitor gone the button still gets its click, so clicked grows while the list
        // of reports does not.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(lefts.size(), 3);
        QCOMPARE(clicked.size(), 2);
    }

    // Clicks from the window system are seen as their window receives them: before the
    // clicked view takes the focus, once per press (a double click is two presses).
    void eventMonitorSeesWindowClicksBeforeTheFocusMoves() {
        QWidget window;
        window.resize(200, 100);
        auto *edit = new QLineEdit(&window);
        edit->setGeometry(20, 30, 100, 24);
        auto *other = new QLineEdit(&window);
        other->setGeometry(20, 60, 100, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Puts the focus elsewhere first, so that the edit can only get it from the click.
        other->setFocus();
        // What the monitor was told, together with the focus at that very moment; asking for the
        // focus after the click would be too late.
        struct Seen {
            QWidget *window;
            QPointF location;
            bool editFocused;
        };
        QList<Seen> seen;
        NSEventMontor monitor;
        // This callback form also gets the window and the position in it.
        monitor.addMonitor(
            [&](QMouseEvent *, QWidget *w, const QPointF &location) {
                seen.append({w, location, edit->hasFocus()});
            },
            NSEventMontor::LeftMouseDown);
        // (30, 40) lies in the edit, which covers x 20 to 120 and y 30 to 54.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(30, 40));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].window, &window);
        QCOMPARE(seen[0].location, QPointF(30, 40));
        // The edit was without focus during the callback and has it once the click is done, which
        // proves the order.
        QVERIFY(!seen[0].editFocused);
        QVERIFY(edit->hasFocus());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 80));
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 80));
        QCOMPARE(seen.size(), 3);
        // Sent to a widget directly: seen there, in its window's coordinates.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 6));
        QCOMPARE(seen.size(), 4);
        // The reported position is mapped to the window: the edit stands at (20, 30) and was
        // clicked at (5, 6), which gives (25, 36).
        QCOMPARE(seen[3].location, QPointF(25, 36));
    }

    void loadsFromTheClassNameFactory() {
        // The caller owns the button that the factory returns; it has no parent here, so the
        // unique_ptr deletes it.
        std::unique_ptr<BaseButton> button(BaseButton::loadFromNib());
        QVERIFY(button);
        // The tracking area must exist already, though this button was never shown, moved or
        // resized by the test.
        QCOMPARE(TrackingArea::trackingAreas(button.get()).size(), 1);
    }
};

// The include below brings in the moc output, needed because the Q_OBJECT class is declared in
// this .cpp file.
VYRO_TEST_MAIN(TestButtons)
#include "tst_buttons.moc"
