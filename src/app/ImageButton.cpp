/*
 * Draws one pixmap centred in a button at its logical size; with a null image nothing is painted.
 */
#include "app/ImageButton.h"

#include <QPainter>

ImageButton::ImageButton(QWidget *parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void ImageButton::setImage(const QPixmap &image) {
    m_image = image;
    update();
}

QSize ImageButton::sizeHint() const {
    // A 64-pixel-wide image with a device pixel ratio of 2 asks for 32 points, so sharp images
    // keep their intended size.
    return m_image.isNull() ? QSize(16, 16) : m_image.deviceIndependentSize().toSize();
}

void ImageButton::paintEvent(QPaintEvent *) {
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = m_image.deviceIndependentSize();
    painter.drawPixmap(
        QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
        m_image, QRectF(m_image.rect()));
}
