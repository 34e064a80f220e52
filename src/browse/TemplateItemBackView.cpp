#include "browse/TemplateItemBackView.h"

#include "browse/PosterPictureView.h"

#include <QPainter>
#include <QPen>

#include <QLabel>

TemplateItemBackView::TemplateItemBackView(QWidget *parent) : TemplateItemView(parent) {
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TemplateItemBackView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A hairline keeps the white card apart from the light page behind it.
    painter.setPen(QPen(QColor(228, 228, 228), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                            kCornerRadius);
}
