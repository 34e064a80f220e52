// The image slider: its value from the pointer, the reports of a click and a drag, the
// knob's travel, and which bar parts it draws around the knob.
#include "player/KWBSlider.h"
#include "support/PointerEvents.h"
#include "support/TempHome.h"
#include "uikit/ImageRegistry.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace {

// Notes isWorking() at the moment of each call, so a test can check the slider's state inside the
// report and not just afterwards. Only a change adds to values; both reports add to working.
struct Recorder : QObject, KWBSliderDelegate {
    QStringList calls;
    QList<double> values;
    QList<bool> working;
    void sliderChange(KWBSlider *slider) override {
        calls << "change";
        values << slider->doubleValue();
        working << slider->isWorking();
    }
    void sliderFinished(KWBSlider *slider) override {
        calls << "finished";
        working << slider->isWorking();
    }
};

// The last argument is what is still held after the event, which is why the release passes
// NoButton.
void click(QWidget *w, QPointF pos) {
    PointerEvents::send(w, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    PointerEvents::send(w, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

QPixmap solid(const QColor &color, int w, int h) {
    return ImageRegistry::imageWithColor(color, QSize(w, h));
}

// Colours met along the slider's middle line.
QSet<QRgb> coloursAlongTheMiddle(KWBSlider *slider) {
    // grab() renders the widget without it being shown, so the test reads the pixels really
    // painted instead of trusting the rectangles.
    const QImage image = slider->grab().toImage();
    QSet<QRgb> colours;
    // The middle row crosses both the bar and the knob: for a slider 20 high it is row 10.
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x)
        colours.insert(image.pixelColor(x, y).rgb());
    return colours;
}

} // namespace

class TestImageSlider : public QObject {
    Q_OBJECT
private slots:
    // The expected values follow from the place along the slider. Horizontally 50 of 200 pixels
    // gives 25 of 100; vertically the count runs from the bottom, so y = 25 of 100 leaves 75
    // pixels, or 0.75 of 1. Points outside the widget are held to the nearer end.
    void pointerSetsTheValue_data() {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("value");
        QTest::newRow("horizontal") << false << QSize(200, 20) << 100.0 << QPointF(50, 10) << 25.0;
        QTest::newRow("vertical has its maximum at the top")
            << true << QSize(20, 100) << 1.0 << QPointF(10, 25) << 0.75;
        QTest::newRow("past the end is the maximum")
            << false << QSize(200, 20) << 100.0 << QPointF(260, 10) << 100.0;
        QTest::newRow("before the start is the minimum")
            << false << QSize(200, 20) << 100.0 << QPointF(-30, 10) << 0.0;
        QTest::newRow("below a vertical slider is the minimum")
            << true << QSize(20, 100) << 1.0 << QPointF(10, 130) << 0.0;
    }
    void pointerSetsTheValue() {
        QFETCH(bool, vertical);
        QFETCH(QSize, size);
        QFETCH(double, maximum);
        QFETCH(QPointF, point);
        QFETCH(double, value);
        KWBSlider slider;
        slider.resize(size);
        slider.setVertical(vertical);
        slider.setMaxValue(maximum);
        Recorder recorder;
        // The delegate is set after the range and direction, so the record holds nothing but the
        // click.
        slider.setDelegate(&recorder);
        click(&slider, point);
        QCOMPARE(slider.doubleValue(), value);
        // One change while working, then the release once work is over.
        QCOMPARE(recorder.calls, QStringList({"change", "finished"}));
        // The slider has to end its work before it calls sliderFinished: a delegate that asks
        // isWorking() there must already get false.
        QCOMPARE(recorder.working, QList<bool>({true, false}));
        QVERIFY(!slider.isWorking());
    }

    // With 200 pixels for a range of 100, x = 20, 60 and 100 give 10, 30 and 50. The hover before
    // the press adds no change, and neither does the release, which comes where the last move
    // ended.
    void aDragReportsEveryStepThenTheRelease() {
        KWBSlider slider;
        slider.resize(200, 20);
        slider.setMaxValue(100);
        Recorder recorder;
        slider.setDelegate(&recorder);
        PointerEvents::send(&slider, QEvent::MouseMove, QPointF(20, 10),
                            Qt::NoButton); // hovering only
        PointerEvents::send(&slider, QEvent::MouseButtonPress, QPointF(20, 10), Qt::LeftButton);
        PointerEvents::send(&slider, QEvent::MouseMove, QPointF(60, 10), Qt::LeftButton);
        QVERIFY(slider.isWorking());
        PointerEvents::send(&slider, QEvent::MouseMove, QPointF(100, 10), Qt::LeftButton);
        PointerEvents::send(&slider, QEvent::MouseButtonRelease, QPointF(100, 10), Qt::NoButton);
        QCOMPARE(recorder.calls, QStringList({"change", "change", "change", "finished"}));
        QCOMPARE(recorder.values, QList<double>({10, 30, 50}));
        QVERIFY(!slider.isWorking());
        // Without a delegate the value still follows the pointer.
        slider.setDelegate(nullptr);
        // 150 of 200 pixels is 75. The recorder still holds the four calls of the drag, so nothing
        // reached it after it was taken off.
        click(&slider, QPointF(150, 10));
        QCOMPARE(slider.doubleValue(), 75.0);
        QCOMPARE(recorder.calls.size(), 4);
    }

    // A 14 pixel knob leaves 200 - 14 = 186 pixels of travel, so the middle value puts its left
    // edge at 93. The vertical slider has 100 - 14 = 86, counted from the top for the maximum.
    // Across the bar the knob is centred: (20 - 14) / 2 = 3.
    void knobTravelsHalfAKnobInFromEitherEnd_data() {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<double>("value");
        QTest::addColumn<QRectF>("knob");
        QTest::newRow("horizontal minimum") << false << 0.0 << QRectF(0, 3, 14, 14);
        QTest::newRow("horizontal middle") << false << 50.0 << QRectF(93, 3, 14, 14);
        QTest::newRow("horizontal maximum") << false << 100.0 << QRectF(186, 3, 14, 14);
        QTest::newRow("vertical maximum at the top") << true << 100.0 << QRectF(3, 0, 14, 14);
        QTest::newRow("vertical minimum at the bottom") << true << 0.0 << QRectF(3, 86, 14, 14);
    }
    void knobTravelsHalfAKnobInFromEitherEnd() {
        QFETCH(bool, vertical);
        QFETCH(double, value);
        QFETCH(QRectF, knob);
        KWBSlider slider;
        slider.setVertical(vertical);
        slider.resize(vertical ? QSize(20, 100) : QSize(200, 20));
        slider.setMaxValue(100);
        slider.setKnobImage(solid(Qt::green, 14, 14));
        slider.setDoubleValue(value);
        QCOMPARE(slider.cell()->knobRectFlipped(false), knob);
    }

    void barPartsAroundTheKnob() {
        KWBSlider slider;
        slider.resize(200, 20);
        slider.setMaxValue(100);
        // One colour for each part, shared by a fill and its end cap, so that finding a colour in
        // the row tells which part was drawn.
        const QColor before(255, 0, 0), after(0, 0, 255), buffer(255, 255, 0), knob(0, 255, 0);
        slider.setKnobImage(solid(knob, 10, 10));
        slider.setBarLeftAgeImage(solid(before, 2, 4));
        slider.setBarFillBeforeKnobImage(solid(before, 4, 4));
        slider.setBarFillImage(solid(after, 4, 4));
        slider.setBarRightAgeImage(solid(after, 2, 4));
        slider.setBarBufferImage(solid(buffer, 4, 4));
        slider.setBarBufferAgeImage(solid(buffer, 2, 4));

        // At 0 the knob's centre is 5 pixels in, half of its 10, so any bar before the centre
        // would lie within the knob's own square. At 100 the same holds for the bar after it, from
        // 195 to 200.
        slider.setDoubleValue(0);
        QSet<QRgb> seen = coloursAlongTheMiddle(&slider);
        QVERIFY(!seen.contains(before.rgb()));
        QVERIFY(seen.contains(after.rgb()));

        slider.setDoubleValue(100);
        seen = coloursAlongTheMiddle(&slider);
        QVERIFY(seen.contains(before.rgb()));
        QVERIFY(!seen.contains(after.rgb()));

        // The buffer runs from the knob's centre to the buffered position, only beyond it.
        slider.setDoubleValue(50);
        // Buffered up to 40 while the value is 50: the buffer ends behind the knob, so none is
        // drawn.
        slider.setBufferValue(40);
        QVERIFY(!coloursAlongTheMiddle(&slider).contains(buffer.rgb()));
        QVERIFY(!slider.cell()->canShowBuffer());
        slider.setBufferValue(75);
        seen = coloursAlongTheMiddle(&slider);
        QVERIFY(seen.contains(buffer.rgb()) && seen.contains(after.rgb()));
        KWBSliderCell *cell = slider.cell();
        QVERIFY(cell->canShowBuffer());
        // With the value at 50 the centre is (200 - 10) / 2 + 5 = 100. The parts before and after
        // the knob and the buffer all meet there, under the knob, so no gap shows beside it.
        const double centre = cell->currentKnobRect().center().x();
        QCOMPARE(cell->createBufferRect().left(), centre);
        // 75 of 100 over 200 pixels is 150. QRectF::right() is left plus width, so the edges
        // compare without the one pixel offset of QRect.
        QCOMPARE(cell->createBufferRect().right(), 150.0);
        QCOMPARE(cell->createBeforeKnobRect().right(), centre);
        QCOMPARE(cell->createAfterKnobRect().left(), centre);
        QCOMPARE(cell->createAfterKnobRect().right(), 200.0);
        const QImage image = slider.grab().toImage();
        // Column 140 lies between the centre and the buffer's end at 150, column 170 beyond it;
        // both are clear of the knob, which covers 95 to 105.
        QCOMPARE(image.pixelColor(140, 10), buffer);
        QCOMPARE(image.pixelColor(170, 10), after);
    }

    // A bar with one fill image uses it on both sides of the knob. Copies of a QPixmap share their
    // cache key, so equal keys show that the very image was handed on, not one that merely looks
    // alike.
    void eitherFillSupplyTheOther() {
        const QPixmap a = solid(Qt::red, 4, 4), b = solid(Qt::blue, 4, 4);
        KWBSliderCell onlyFill;
        onlyFill.setBarFillImage(a);
        QCOMPARE(onlyFill.barFillBeforeKnobImage().cacheKey(), a.cacheKey());
        KWBSliderCell onlyBefore;
        onlyBefore.setBarFillBeforeKnobImage(b);
        QCOMPARE(onlyBefore.barFillImage().cacheKey(), b.cacheKey());
        // Once both are set, each keeps its own.
        onlyBefore.setBarFillImage(a);
        QCOMPARE(onlyBefore.barFillBeforeKnobImage().cacheKey(), b.cacheKey());

        // The factories give null when every image passed is null; a single usable image is
        // enough.
        QVERIFY(!KWBSliderCell::initWithKnobImage(QPixmap()));
        QVERIFY(!KWBSliderCell::initWithKnobImage(QPixmap(), QPixmap(), QPixmap(), QPixmap()));
        QVERIFY(
            !KWBSlider::initWithKnobImage(QPixmap(), QPixmap(), QPixmap(), QPixmap(), QPixmap()));
        // The second image lands in the fill before the knob and the fourth in the right end cap,
        // which pins the order of the arguments. The caller owns the slider returned.
        std::unique_ptr<KWBSlider> made(KWBSlider::initWithKnobImage(QPixmap(), a, QPixmap(), b));
        QVERIFY(made);
        QCOMPARE(made->barFillBeforeKnobImage().cacheKey(), a.cacheKey());
        QCOMPARE(made->barRightAgeImage().cacheKey(), b.cacheKey());
    }

    // Along 40 pixels the start cap keeps its 3 (0 to 2), the end cap its 2 (38 and 39), and the 4
    // pixel centre stretches over the 35 between (3 to 37). The samples sit on either side of each
    // joint, where an error of one pixel would show.
    void threePartImagesKeepTheirCapsAndStretchTheCentre() {
        const QColor start(255, 0, 0), centre(0, 255, 0), end(0, 0, 255);
        for (bool vertical : {false, true}) {
            QImage image(vertical ? QSize(4, 40) : QSize(40, 4), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels; cleared first, a gap between the parts shows as
            // transparent.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            KWBSliderCell::drawThreePartImage(
                &painter, QRectF(QPointF(0, 0), QSizeF(image.size())),
                vertical ? solid(start, 4, 3) : solid(start, 3, 4), solid(centre, 4, 4),
                vertical ? solid(end, 4, 2) : solid(end, 2, 4), vertical);
            painter.end();
            // Samples along the bar's length, halfway across its thickness, so the same checks
            // serve both directions.
            auto at = [&](int i) {
                return vertical ? image.pixelColor(2, i) : image.pixelColor(i, 2);
            };
            QCOMPARE(at(0), start);
            QCOMPARE(at(2), start);
            QCOMPARE(at(3), centre);
            QCOMPARE(at(37), centre);
            QCOMPARE(at(38), end);
            QCOMPARE(at(39), end);
        }
    }
};

VYRO_TEST_MAIN(TestImageSlider)
#include "tst_imageslider.moc"
