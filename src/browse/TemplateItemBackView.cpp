#include "browse/TemplateItemBackView.h"

#include "browse/PosterPictureView.h"

#include <QLabel>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

const QColor kEdgeGrey(228, 228, 228);
// The corner blocks cut from the small card: the arc and its antialiased edge lie within them.
constexpr int kCornerBlock = int(TemplateItemView::kCornerRadius) + 2;
constexpr int kSmallCard = 2 * kCornerBlock + 1;

// A hairline keeps the white card apart from the light page behind it.
void drawCard(QPainter &painter, const QRectF &area) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kEdgeGrey, 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), TemplateItemView::kCornerRadius,
                            TemplateItemView::kCornerRadius);
}

// The smallest card with straight edges between its corners, drawn as every card is, on
// nothing, at a whole device pixel ratio: shared by all cards (a few hundred bytes), as an
// antialiased rounded rectangle filled and stroked per card and per paint was a sixth of a
// scroll step.
const QImage &smallCard(int ratio) {
    static QImage cards[4];
    QImage &card = cards[ratio - 1];
    if (card.isNull()) {
        card = QImage(kSmallCard * ratio, kSmallCard * ratio, QImage::Format_ARGB32_Premultiplied);
        card.setDevicePixelRatio(ratio);
        card.fill(Qt::transparent);
        QPainter painter(&card);
        drawCard(painter, QRectF(0, 0, kSmallCard, kSmallCard));
    }
    return card;
}

} // namespace

TemplateItemBackView::TemplateItemBackView(QWidget *parent) : TemplateItemView(parent) {
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TemplateItemBackView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Device pixels per pixel of the card, whole, with the card on whole device pixels; else
    // (a fractional scale) the card is drawn whole.
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    const int ratio = int(scale);
    const bool whole = device.type() <= QTransform::TxScale && device.m22() == scale &&
                       ratio == scale && device.dx() == std::floor(device.dx()) &&
                       device.dy() == std::floor(device.dy());
    const int w = width(), h = height();
    if (!whole || ratio < 1 || ratio > 4 || w < kSmallCard || h < kSmallCard) {
        drawCard(painter, QRectF(rect()));
        return;
    }
    // The card in nine pieces of the small one: its corners as they are, its edges and its
    // inside stretched (each a run of equal pixels), so every pixel is the one a whole card
    // drawn at this size would have.
    const QImage &card = smallCard(ratio);
    const int k = kCornerBlock;
    const int xs[4] = {0, k, w - k, w};
    const int sxs[4] = {0, k, k + 1, kSmallCard};
    const int ys[4] = {0, k, h - k, h};
    const int sys[4] = {0, k, k + 1, kSmallCard};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRect target(QPoint(xs[column], ys[row]),
                               QPoint(xs[column + 1] - 1, ys[row + 1] - 1));
            const QRect source(QPoint(sxs[column] * ratio, sys[row] * ratio),
                               QPoint(sxs[column + 1] * ratio - 1, sys[row + 1] * ratio - 1));
            if (row == 1 && column == 1 && card.pixel(source.topLeft()) == QColor(Qt::white).rgba())
                painter.fillRect(target, Qt::white); // the inside, at a fraction of a draw's cost
            else
                painter.drawImage(target, card, source);
        }
}
