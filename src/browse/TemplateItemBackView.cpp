#include "browse/TemplateItemBackView.h"

#include "browse/PosterPictureView.h"

#include <QPainter>

TemplateItemBackView::TemplateItemBackView(QWidget *parent) : TemplateItemView(parent) {}

void TemplateItemBackView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}
