// A label keeps the text it last cut to fit: after its text, width or font changes it must
// show what a label made afresh shows.
#include "browse/ElidedLabel.h"

#include <QApplication>
#include <QImage>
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
};

VYRO_TEST_MAIN(TestElidedLabel)
#include "tst_elidedlabel.moc"
