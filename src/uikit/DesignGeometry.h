// Frames in the layout's own coordinates, with the origin at the bottom left of the
// parent, converted to Qt's top-left origin in this one place: y_qt = H - y - h.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

class QWidget;

class DesignGeometry {
public:
    // Converts a bottom-left-origin rectangle inside a parent of `parentHeight` to
    // top-left origin (the conversion is its own inverse).
    static QRectF flip(const QRectF &rect, qreal parentHeight);
    static QPointF flipOrigin(const QPointF &origin, qreal height, qreal parentHeight);

    // Places `widget` at a bottom-left-origin frame inside its parent (or the window
    // itself when it has no parent, in which case y is ignored).
    static void setFrame(QWidget *widget, const QRectF &frame);
    // Moves `widget` so its bottom-left-origin frame starts at `origin`, keeping its size.
    static void setFrameOrigin(QWidget *widget, const QPointF &origin);
    // The widget's frame in bottom-left-origin coordinates of its parent.
    static QRectF frame(const QWidget *widget);

    // Rounds a design frame to whole pixels the way the widget will be placed.
    static QRect toPixels(const QRectF &rect);
};
