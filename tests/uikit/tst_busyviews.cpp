/*
 * Checks the views that cover or mark a busy view: two kinds of spinner, the input mask, a poster
 * with a hover panel, and a loading strip. Drawing is tested by rendering onto white and measuring
 * how dark chosen pixels are. Input is tested with a widget and a delegate that count what reaches
 * them. Tests that need timers, focus or hover show a window first, while the others drive an
 * unshown view. Between tests the pointer is parked and pending deletions are carried out.
 */
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/DVOSpinningProgressIndicator.h"
#include "uikit/LoadingMore.h"
#include "uikit/MaskImageView.h"
#include "uikit/MaskView.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/SpinningProgressIndicator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {

// Stands for the busy view behind a mask: its counters tell which events got past the mask. The
// handlers do not call the base class, so the events stay accepted and go no further up.
class Counting : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0, rightPresses = 0, wheels = 0;

protected:
    // Every button but the right one counts as a plain press. A double click lands here too, since
    // QWidget's double-click handler calls this one.
    void mousePressEvent(QMouseEvent *e) override {
        (e->button() == Qt::RightButton ? rightPresses : presses)++;
    }
    void wheelEvent(QWheelEvent *) override { ++wheels; }
};

// Counts the two delegate calls apart, so that a close taken for a click would show.
class Clicks : public MaskImageViewDelegate {
public:
    int clicks = 0, closes = 0;
    void clickAction(MaskImageView *) override { ++clicks; }
    void closeAction(MaskImageView *) override { ++closes; }
};

QImage renderOnWhite(QWidget *w) {
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    // DrawChildren alone leaves out the widget's own background, so the white fill stays wherever
    // nothing is painted.
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Coverage of a dark colour drawn on white: 0 for white, 1 for the full colour.
double inkAt(const QImage &img, QPointF p) {
    // Reads red only, which is enough for black on white: black at 15 % opacity leaves 0.85 red
    // and gives 0.15. The point is rounded to a whole pixel.
    return 1.0 - img.pixelColor(p.toPoint()).redF();
}

// Point on a fin's centre line at a distance from the centre. Fins are 30 degrees apart and y
// grows downwards, so fin 0 is straight up and fin 3 straight left: at radius 6.5 around (20, 10)
// it is (13.5, 10).
QPointF finPoint(int fin, double radius, QPointF centre) {
    const double theta = fin * M_PI / 6;
    return centre + QPointF(-std::sin(theta) * radius, -std::cos(theta) * radius);
}

// Sends one wheel notch down to the child found at pos, with the position mapped into that child.
// A failed QVERIFY returns from this helper only; the calling test goes on.
void sendWheel(QWidget *window, QPoint pos) {
    QWidget *target = window->childAt(pos);
    QVERIFY(target);
    const QPointF local = target->mapFrom(window, QPointF(pos));
    QWheelEvent wheel(local, window->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

} // namespace

class TestBusyViews : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and data row, so that a pointer left over a view by one test does not
    // start a hover in the next.
    void init() { QCursor::setPos(QPoint(1500, 1000)); }
    // deleteLater() waits for an event loop, which many of these tests do not run. Asking for
    // DeferredDelete events by type carries the deletions out now.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void finAlphasFollowThePosition() {
        // All 144 pairs, wrap included: fin 3 at position 2 gives 0.85^5, about 0.444, and fin 11
        // at position 1 wraps to exponent 0, the full colour.
        for (int position = 0; position < 12; ++position)
            for (int fin = 0; fin < 12; ++fin)
                QCOMPARE(DVOSpinningProgressIndicator::alphaValueForPosition(fin, position),
                         std::pow(0.85, (fin + position) % 12));
    }

    void drawsTwelveFinsWithTheirAlphas() {
        DVOSpinningProgressIndicator spinner;
        spinner.resize(40, 40);
        spinner.startAnimation(); // no window: animating, but no timer to race the test
        QVERIFY(spinner.isAnimating());
        // The fins are coloured before the position advances, so the picture shows position 0
        // although currentPosition() already says 1.
        spinner.updateFrameFromTimer(); // colours for position 0, then position 1
        QCOMPARE(spinner.currentPosition(), 1);
        const QImage img = renderOnWhite(&spinner);
        Screenshot::save(&spinner, QStringLiteral("uikit-fin-spinner"));
        const QPointF c(20, 20);
        // Fin 0 points up, fins go round counter-clockwise; the alpha floor is 0.15.
        for (int fin = 0; fin < 12; ++fin) {
            // Position 0 leaves the fin number as the exponent. The faintest, fin 11, is 0.85^11
            // or about 0.167, still above the floor.
            const double expected = std::max(std::pow(0.85, fin % 12), 0.15);
            QVERIFY2(std::abs(inkAt(img, finPoint(fin, 13, c)) - expected) < 0.03,
                     qPrintable(QString("fin %1").arg(fin)));
        }
        // Nothing inside the inner radius, between two fins, or beyond the tips.
        QVERIFY(inkAt(img, c) < 0.02);
        QVERIFY(inkAt(img, finPoint(0, 6, c)) < 0.02);
        // Half of the 30 degrees between two fins. At radius 13 this point lies about 3.4 from
        // either centre line, past the fin's half width of 1.72.
        const double between = M_PI / 12;
        QVERIFY(inkAt(img, c + QPointF(-std::sin(between) * 13, -std::cos(between) * 13)) < 0.05);
        QVERIFY(inkAt(img, QPointF(20, 0.2)) < 0.02);
        // The fin reaches from 9.375 to 16.875 (less its round cap) and is 3.44 wide.
        QVERIFY(inkAt(img, finPoint(0, 10.5, c)) > 0.9);
        // Within the round cap, which takes up the last 1.72 before the tip at 16.875, so partial
        // coverage is accepted.
        QVERIFY(inkAt(img, finPoint(0, 16.2, c)) > 0.5);
        // The fin's right edge is at x = 20 + 1.72. Rounding makes this pixel column 21, about
        // 0.72 covered, and the next check column 23, wholly outside.
        QVERIFY(inkAt(img, c + QPointF(1.2, -13)) > 0.5);
        QVERIFY(inkAt(img, c + QPointF(2.6, -13)) < 0.1);
        QCOMPARE(DVOSpinningProgressIndicator::finWidth(40), 3.4375);
    }

    void stoppedShowsAFaintStillRing() {
        DVOSpinningProgressIndicator spinner;
        spinner.resize(40, 20); // the smaller side rules: s = 20
        spinner.startAnimation();
        spinner.stopAnimation();
        QVERIFY(!spinner.isAnimating());
        const QImage img = renderOnWhite(&spinner);
        // At side 20 a fin reaches from about 4.7 to 8.4, so radius 6.5 hits its middle. Once
        // stopped, the fins share the floor alpha instead of fading round the ring.
        for (int fin : {0, 3, 6, 9})
            QVERIFY(std::abs(inkAt(img, finPoint(fin, 6.5, QPointF(20, 10))) - 0.15) < 0.04);
        spinner.setDisplayedWhenStopped(false);
        QVERIFY(spinner.isHidden());
    }

    void startsInAWindowAndStopsOutsideIt() {
        QWidget window;
        window.resize(100, 100);
        auto *spinner = new DVOSpinningProgressIndicator(&window);
        spinner->resize(32, 32);
        QVERIFY(!spinner->isAnimating());
        // Nothing calls startAnimation() here: being shown in a window has to start the spinner.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(spinner->isAnimating());
        QTRY_VERIFY(spinner->currentPosition() > 2); // the timer turns it
        // Leaving the window must stop the animation at once. The spinner has no owner until it is
        // given back to the window.
        spinner->setParent(nullptr);
        QVERIFY(!spinner->isAnimating());
        spinner->setParent(&window);
        // setParent() hides a widget, so it has to be shown again before it can animate.
        spinner->show();
        QVERIFY(spinner->isAnimating());
        QCOMPARE(spinner->currentPosition(), 0); // again from the top
        spinner->setIsIndeterminate(false);
        QVERIFY(!spinner->isAnimating());
        // A determinate spinner shows a value, so the request to animate is refused.
        spinner->startAnimation(); // determinate: no
        QVERIFY(!spinner->isAnimating());
    }

    void determinatePieAtAQuarter() {
        DVOSpinningProgressIndicator spinner;
        spinner.resize(40, 40);
        // Setting a value also switches the spinner to determinate. 25 fills a quarter turn,
        // clockwise from the top, so of the four points around (20, 20) only the upper right one
        // is dark.
        spinner.setCurrentValue(25);
        QVERIFY(!spinner.isIndeterminate());
        const QImage img = renderOnWhite(&spinner);
        Screenshot::save(&spinner, QStringLiteral("uikit-pie-quarter"));
        QVERIFY(inkAt(img, QPointF(28, 12)) > 0.95); // 12 to 3 o'clock filled
        QVERIFY(inkAt(img, QPointF(12, 12)) < 0.05);
        QVERIFY(inkAt(img, QPointF(28, 28)) < 0.05);
        QVERIFY(inkAt(img, QPointF(12, 28)) < 0.05);
        // Straight below the centre the pie is empty, so ink at this radius can only come from the
        // ring.
        QVERIFY(inkAt(img, QPointF(20, 20 + 18.38)) > 0.3); // the ring
    }

    void maskSwallowsClicksAndWheelButNotKeys() {
        QWidget window;
        window.resize(200, 120);
        auto *busy = new Counting(&window);
        busy->setGeometry(0, 0, 200, 120);
        auto *button = new BaseButton(busy);
        button->setGeometry(10, 10, 60, 30);
        auto *edit = new QLineEdit(busy);
        edit->setGeometry(10, 60, 120, 24);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus is given before the mask opens; the keys typed later show that the mask did not
        // take it.
        edit->setFocus();
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });

        MaskView::openMask(busy);
        MaskView::openMask(busy);
        QCOMPARE(busy->findChildren<MaskView *>().size(), 1);
        // Sent to the window handle, not to the button, so that Qt looks for the receiver itself
        // and the mask can step in. (30, 20) lies over the button.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(30, 20));
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(30, 20));
        QCOMPARE(clicks, 0);
        QCOMPARE(busy->presses, 0);
        // A spot of the busy view that neither the button nor the edit covers.
        sendWheel(&window, QPoint(100, 100));
        QCOMPARE(busy->wheels, 0);
        QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, QPoint(150, 100));
        QCOMPARE(busy->rightPresses, 1); // other buttons go their usual way
        QTest::keyClick(window.windowHandle(), 'o');
        QTest::keyClick(window.windowHandle(), 'k');
        QCOMPARE(edit->text(), QStringLiteral("ok"));

        busy->resize(300, 200); // the mask keeps its frame
        QCOMPARE(MaskView::maskOf(busy)->geometry(), QRect(0, 0, 200, 120));
        MaskView::closeMask(busy);
        QVERIFY(!MaskView::isExistMask(busy));
        MaskView::closeMask(busy); // none: nothing
        // The same click and wheel as before now arrive, which shows that the zero counts above
        // were the mask's doing.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(30, 20));
        QCOMPARE(clicks, 1);
        sendWheel(&window, QPoint(100, 100));
        QCOMPARE(busy->wheels, 1);
    }

    // The rect's origin is an offset from the centred place, with y upwards. In a 200 x 100 view a
    // 40 x 40 spinner is centred at (80, 30); the offset (10, -5) makes that (90, 25) from the
    // bottom, and 100 - 25 - 40 = 35 from the top.
    void finSpinnerIsPlacedFromTheCentreInLayoutCoordinates_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("centred") << QRectF(0, 0, 40, 40) << QRect(80, 30, 40, 40);
        // (90, 25) from the bottom left is (90, 35) from the top left.
        QTest::newRow("offset") << QRectF(10, -5, 40, 40) << QRect(90, 35, 40, 40);
    }
    void finSpinnerIsPlacedFromTheCentreInLayoutCoordinates() {
        QFETCH(QRectF, rect);
        QFETCH(QRect, expected);
        QWidget view;
        view.resize(200, 100);
        ProgressIndicatorViews::showDVOProgressIndicator(&view, rect, Qt::red, true);
        auto *spinner = ProgressIndicatorViews::isExistDVOProgressIndicator(&view);
        QVERIFY(spinner);
        QCOMPARE(spinner->geometry(), expected);
        QCOMPARE(spinner->color(), QColor(Qt::red));
        QVERIFY(MaskView::isExistMask(&view));
        // Showing it again must reuse the spinner, not stack a second one.
        ProgressIndicatorViews::showDVOProgressIndicator(&view, rect, Qt::red, true);
        QCOMPARE(view.findChildren<DVOSpinningProgressIndicator *>().size(), 1);
        // This origin counts from the view's bottom left corner, not from the centred place: 100 -
        // 40 - 0 puts the top at 60.
        ProgressIndicatorViews::setDVOProgressIndicatorOrigin(&view, QPointF(0, 0));
        QCOMPARE(spinner->geometry().topLeft(), QPoint(0, 60));
        ProgressIndicatorViews::removeDVOProgressIndicator(&view);
        QVERIFY(!ProgressIndicatorViews::isExistDVOProgressIndicator(&view));
        QVERIFY(!MaskView::isExistMask(&view)); // leaves with its mask
    }

    void platformSpinnerSizesAndLifecycle() {
        QWidget view;
        view.resize(200, 100);
        // Control size and the side it stands for. Centred in 200 x 100, side 32 starts at (84,
        // 34), 16 at (92, 42) and 10 at (95, 45).
        const QList<QPair<unsigned, int>> sizes{{0, 32}, {1, 16}, {2, 10}};
        for (const auto &[controlSize, side] : sizes) {
            // The three rounds share one view, so anything a removal leaves behind would show up
            // in the next round.
            ProgressIndicatorViews::showProgressIndicator(&view, controlSize, controlSize == 0);
            auto *indicator = ProgressIndicatorViews::isExistProgressIndicator(&view);
            QVERIFY(indicator);
            QCOMPARE(indicator->geometry(), QRect((200 - side) / 2, (100 - side) / 2, side, side));
            QVERIFY(indicator->isAnimating());
            QCOMPARE(indicator->spinner()->color(), SpinningProgressIndicator::platformGrey());
            ProgressIndicatorViews::showProgressIndicator(&view, controlSize, true);
            QCOMPARE(view.findChildren<SpinningProgressIndicator *>().size(), 1);
            ProgressIndicatorViews::removeProgressIndicator(&view);
            QVERIFY(!ProgressIndicatorViews::isExistProgressIndicator(&view));
            QVERIFY(!MaskView::isExistMask(&view));
        }
        // A mask without an indicator still closes; the fin spinner is not the platform's.
        MaskView::openMask(&view);
        ProgressIndicatorViews::showDVOProgressIndicator(&view, QRectF(0, 0, 20, 20), Qt::black,
                                                         false);
        ProgressIndicatorViews::removeProgressIndicator(&view);
        QVERIFY(!MaskView::isExistMask(&view));
        QVERIFY(ProgressIndicatorViews::isExistDVOProgressIndicator(&view));
    }

    void posterReportsOneClickAndItsCloseButtonApart() {
        QWidget window;
        window.resize(240, 160);
        auto *poster = new MaskImageView(&window);
        poster->setGeometry(20, 20, 160, 100);
        poster->setMaskAttr(QColor(248, 142, 27, 230), QPixmap::fromImage(ImageRegistryTestIcon()),
                            false);
        // Declared after the window, so it is destroyed before the poster that points to it; the
        // delegate is cleared below for that reason.
        Clicks delegate;
        poster->setDelegate(&delegate);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(!poster->isPanelShown());
        // Moves the real cursor over the poster to test tracking itself. The enter event comes
        // through the event loop, hence the QTRY below.
        QCursor::setPos(window.mapToGlobal(QPoint(60, 60)));
        QTRY_VERIFY(poster->isPanelShown());
        Screenshot::save(&window, QStringLiteral("uikit-poster-hover"));

        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(60, 60));
        QCOMPARE(delegate.clicks, 1);
        QVERIFY(!poster->isPanelShown()); // a click hides the panel

        // Called directly, because the pointer is still over the poster and is not moved again.
        poster->mouseEntered();
        BaseButton *close = poster->panel()->close();
        QVERIFY(close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(delegate.closes, 1);
        QCOMPARE(delegate.clicks, 1);
        QVERIFY(poster->isPanelShown()); // the panel stays

        // Scrolled away under the still pointer: the next tracking update hides it.
        poster->move(100, 100);
        // The pointer is still at (60, 60), outside the poster's new place. No events are
        // processed in between, so the move itself has to hide the panel.
        QVERIFY(!poster->isPanelShown());
        poster->setDelegate(nullptr);
        // Hits the moved poster; with no delegate the click must pass without a call, and the
        // count stays at 1.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 130));
        QCOMPARE(delegate.clicks, 1);
    }

    void panelIconWithoutImageHasNoSize() {
        MaskPanelView panel;
        panel.setIconWithImage(QPixmap::fromImage(ImageRegistryTestIcon()));
        QCOMPARE(panel.iconSize(), QSize(24, 24));
        // An empty image must reset the size, not keep the 24 x 24 of the icon before.
        panel.setIconWithImage(QPixmap());
        QCOMPARE(panel.iconSize(), QSize(0, 0));
    }

    void loadingMoreStrip() {
        std::unique_ptr<LoadingMore> strip(LoadingMore::loadFromNib());
        QVERIFY(strip);
        QWidget window;
        window.resize(300, 40);
        strip->setParent(&window);
        strip->setGeometry(0, 0, 300, 40);
        // Set before the animation starts; the colour has to reach the inner spinner, which is
        // checked below.
        strip->setIndicatorForeground(QColor(248, 142, 27));
        strip->setTextColor(QColor(153, 153, 153));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        strip->startAnimation();
        QVERIFY(strip->progressIndicator()->isAnimating());
        QCOMPARE(strip->progressIndicator()->color(), QColor(248, 142, 27));
        // Plain text keeps the label from reading its content as markup.
        QCOMPARE(strip->text()->textFormat(), Qt::PlainText);
        Screenshot::save(&window, QStringLiteral("uikit-loading-more"));
        strip->stopAnimation();
        QVERIFY(!strip->progressIndicator()->isAnimating());
        // The window owns the strip as its child and, declared later, is destroyed first. Without
        // the release the unique_ptr would delete the strip a second time.
        strip.release();
    }

private:
    static QImage ImageRegistryTestIcon() {
        QImage icon(24, 24, QImage::Format_ARGB32);
        icon.fill(Qt::white);
        return icon;
    }
};

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
VYRO_TEST_MAIN(TestBusyViews)
#include "tst_busyviews.moc"
