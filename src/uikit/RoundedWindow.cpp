#include "uikit/RoundedWindow.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>

RoundedWindow::RoundedWindow(const QSize &size)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    p.setColor(QPalette::WindowText, QColor(51, 51, 51));
    setPalette(p);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setFocusPolicy(Qt::StrongFocus);
    resize(size);
}

void RoundedWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void RoundedWindow::mousePressEvent(QMouseEvent *event) {
    QWidget::mousePressEvent(event);
}

void RoundedWindow::mouseMoveEvent(QMouseEvent *event) {
    QWidget::mouseMoveEvent(event);
}

void RoundedWindow::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
}
