/*
 * Draws a progress bar in two layers: paintEvent() paints the grey track, and a child widget on
 * top forms the coloured fill.
 */
#include "account/UpdateVersionProgressView.h"

#include <QPainter>

namespace {
// Matches the 6px radius in the fill's style sheet, so both layers have the same corners.
constexpr qreal kRadius = 6;
}

UpdateVersionProgressView::UpdateVersionProgressView(QWidget *parent)
    : QWidget(parent), m_curPercentageView(new QWidget(this)) {
    m_curPercentageView->setObjectName(QStringLiteral("curPercentageView"));
    m_curPercentageView->setStyleSheet(
        QStringLiteral("background: rgb(248, 142, 27); border-radius: 6px;"));
    m_curPercentageView->setAttribute(Qt::WA_StyledBackground);
    m_curPercentageView->setGeometry(rect());
    m_curPercentageView->hide();
}

void UpdateVersionProgressView::setPercentage(float fraction) {
    // The fraction is kept so that resizeEvent() can work out the fill again: 0.5 is 160 pixels on
    // a bar 320 wide.
    m_fraction = fraction;
    m_curPercentageView->show();
    m_curPercentageView->setGeometry(0, 0, int(m_fraction * float(width())), height());
}

void UpdateVersionProgressView::resizeEvent(QResizeEvent *) {
    m_curPercentageView->setGeometry(0, 0, int(m_fraction * float(width())), height());
}

void UpdateVersionProgressView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(187, 187, 187));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}
