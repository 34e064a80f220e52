// A card (TemplateItemBackView) is put together from corners drawn once for all cards: each
// pixel must be the one the whole antialiased rounded card drawn at its size would have, on
// the page behind it, at every size and whole device pixel ratio.
#include "browse/TemplateItemBackView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

const QColor kPage(245, 245, 245);

QImage page(const QSize &size, int ratio) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(kPage);
    return image;
}

// The card as one rounded rectangle, filled and stroked.
QImage wholeCard(const QSize &size, int ratio) {
    QImage image = page(size, ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(228, 228, 228), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5),
                            TemplateItemView::kCornerRadius, TemplateItemView::kCornerRadius);
    return image;
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

class TestCardBack : public QObject {
    Q_OBJECT
private slots:
    void piecesMatchTheWholeCard_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("ratio");
        QTest::newRow("poster card") << QSize(228, 190) << 1;
        QTest::newRow("odd sizes") << QSize(131, 77) << 1;
        QTest::newRow("smallest with straight edges") << QSize(13, 13) << 1;
        QTest::newRow("too small for pieces") << QSize(9, 30) << 1;
        QTest::newRow("double ratio") << QSize(131, 77) << 2;
        QTest::newRow("triple ratio") << QSize(60, 41) << 3;
    }
    void piecesMatchTheWholeCard() {
        QFETCH(QSize, size);
        QFETCH(int, ratio);
        TemplateItemBackView card;
        card.resize(size);
        QImage drawn = page(size, ratio);
        card.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
        const QImage expected = wholeCard(size, ratio);
        QCOMPARE(drawn.size(), expected.size());
        // Composed in another order than one rounded rectangle, a blended pixel may round
        // the other way: no channel by more than one step.
        QVERIFY2(largestDifference(drawn, expected) <= 1,
                 qPrintable(QString::number(largestDifference(drawn, expected))));
    }
};

VYRO_TEST_MAIN(TestCardBack)
#include "tst_cardback.moc"
