// A label keeps the text it last cut to fit, shaped: after its text, width or font changes it
// must show what a label made afresh shows, and it shows what painting the cut text with
// QPainter::drawText in its area shows, pixel for pixel, whatever its alignment.
#include "browse/ElidedLabel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

QImage drawn(QLabel &label) {
    return label.grab().toImage();
}

QImage drawnAfresh(const QString &text, int width, const QFont &font) {
    ElidedLabel label;
    label.setFont(font);
    label.setText(text);
    label.resize(width, 24);
    return drawn(label);
}

// The label as drawText paints it.
class DrawTextLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace

class TestElidedLabel : public QObject {
    Q_OBJECT
private slots:
    void showsWhatAFreshLabelShowsAfterEachChange() {
        const QString longText = QStringLiteral("A programme title far too long for its row");
        ElidedLabel label;
        label.setText(longText);
        label.resize(120, 24);
        QCOMPARE(drawn(label), drawnAfresh(longText, 120, label.font()));
        QVERIFY(drawn(label) != drawnAfresh(longText, 400, label.font())); // it was cut

        label.resize(400, 24);
        QCOMPARE(drawn(label), drawnAfresh(longText, 400, label.font()));
        label.setText(QStringLiteral("Short"));
        QCOMPARE(drawn(label), drawnAfresh(QStringLiteral("Short"), 400, label.font()));
        label.setText(longText);
        label.resize(120, 24);
        QCOMPARE(drawn(label), drawnAfresh(longText, 120, label.font()));
        QFont larger = label.font();
        larger.setPointSize(larger.pointSize() + 6);
        label.setFont(larger);
        QCOMPARE(drawn(label), drawnAfresh(longText, 120, larger));
    }

    void drawsAsDrawTextDoes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("pixels"); // the font's size
        const QString cut = QStringLiteral("A programme title far too long for its row");
        const QString fits = QStringLiteral("Short title");
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        const int centre = Qt::AlignHCenter | Qt::AlignVCenter;
        QTest::newRow("cut, left") << cut << 121 << left << 14;
        QTest::newRow("cut, centred") << cut << 120 << centre << 14;
        QTest::newRow("fits, centred, odd width") << fits << 151 << centre << 14;
        QTest::newRow("fits, centred, even width") << fits << 150 << centre << 13;
        QTest::newRow("fits, right, bottom")
            << fits << 151 << int(Qt::AlignRight | Qt::AlignBottom) << 12;
        QTest::newRow("fits, left, top") << fits << 151 << int(Qt::AlignLeft | Qt::AlignTop) << 15;
        QTest::newRow("a line break") << QStringLiteral("two\nlines") << 151 << left << 14;
        QTest::newRow("empty") << QString() << 151 << centre << 14;
    }
    void drawsAsDrawTextDoes() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, alignment);
        QFETCH(int, pixels);
        QFont font;
        font.setPixelSize(pixels);
        font.setWeight(QFont::Medium);
        ElidedLabel label;
        DrawTextLabel reference;
        for (QLabel *each : {static_cast<QLabel *>(&label), static_cast<QLabel *>(&reference)}) {
            each->setFont(font);
            each->setAlignment(Qt::Alignment(alignment));
            each->setText(text);
            each->resize(width, 23);
        }
        QCOMPARE(drawn(label), drawn(reference));
    }
};

VYRO_TEST_MAIN(TestElidedLabel)
#include "tst_elidedlabel.moc"
