/*
 * Paints the stored picture stretched over the whole view, so a resize needs no new picture.
 * setImage() and setBgSize() each schedule a repaint.
 */
#include "search/SearchTopViewFlexPanelBgView.h"

#include <QPainter>
#include <QWheelEvent>

SearchTopViewFlexPanelBgView::SearchTopViewFlexPanelBgView(QWidget *parent) : QWidget(parent) {}

void SearchTopViewFlexPanelBgView::setImage(const QPixmap &image) {
    m_image = image;
    update();
}

void SearchTopViewFlexPanelBgView::setBgSize(const QSizeF &size) {
    resize(size.toSize());
    update();
}

// Without a picture nothing is painted and whatever lies behind stays visible.
void SearchTopViewFlexPanelBgView::paintEvent(QPaintEvent *) {
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(kAlpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_image);
}

// An accepted wheel event is not passed to the parent.
void SearchTopViewFlexPanelBgView::wheelEvent(QWheelEvent *event) {
    event->accept();
}
