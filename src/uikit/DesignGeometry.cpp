/*
 * Places widgets by bottom-left-origin frames and reads such frames back from Qt's geometry.
 * Placing runs through setFrame, which flips against the parent's height at that moment and rounds
 * last in toPixels; frame applies the same flip to the stored geometry. Nothing is remembered, so
 * a later change of the parent's height leaves the widget where Qt keeps it until a frame is set
 * again.
 */
#include "uikit/DesignGeometry.h"

#include <QWidget>

#include <cmath>

QRectF DesignGeometry::flip(const QRectF &rect, qreal parentHeight) {
    return QRectF(rect.x(), parentHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

QPointF DesignGeometry::flipOrigin(const QPointF &origin, qreal height, qreal parentHeight) {
    return QPointF(origin.x(), parentHeight - origin.y() - height);
}

QRect DesignGeometry::toPixels(const QRectF &rect) {
    // Rounds the edges, not the size, so frames that share an edge still meet: x 0.4 and width
    // 10.4 give left 0, right 11 and width 11.
    const int left = int(std::lround(rect.left()));
    const int top = int(std::lround(rect.top()));
    const int right = int(std::lround(rect.left() + rect.width()));
    const int bottom = int(std::lround(rect.top() + rect.height()));
    return QRect(left, top, right - left, bottom - top);
}

void DesignGeometry::setFrame(QWidget *widget, const QRectF &frame) {
    if (!widget)
        return;
    const QWidget *parent = widget->parentWidget();
    if (!parent || widget->isWindow()) {
        widget->resize(toPixels(QRectF(0, 0, frame.width(), frame.height())).size());
        return;
    }
    widget->setGeometry(toPixels(flip(frame, parent->height())));
}

void DesignGeometry::setFrameOrigin(QWidget *widget, const QPointF &origin) {
    if (!widget)
        return;
    setFrame(widget, QRectF(origin, QSizeF(widget->width(), widget->height())));
}

QRectF DesignGeometry::frame(const QWidget *widget) {
    if (!widget)
        return {};
    const QWidget *parent = widget->parentWidget();
    const QRectF g = widget->geometry();
    if (!parent || widget->isWindow())
        return QRectF(0, 0, g.width(), g.height());
    return flip(g, parent->height());
}
