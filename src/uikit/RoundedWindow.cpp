#include "uikit/RoundedWindow.h"

#include <QPainterPath>
#include <QRegion>

RoundedWindow::RoundedWindow(const QSize &size)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    p.setColor(QPalette::WindowText, QColor(51, 51, 51));
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);
    resize(size);
}

void RoundedWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}
