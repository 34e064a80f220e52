// Applies autoresizing masks when a parent is resized: the change of the parent's size is
// shared among the flexible parts in proportion to their current sizes, and fixed parts keep
// theirs. Frames are kept unrounded, so repeated resizes do not drift.
#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>

class QWidget;

class AutoresizingMask : public QObject {
    Q_OBJECT
public:
    enum : unsigned {
        MinXMargin = 1,
        WidthSizable = 2,
        MaxXMargin = 4,
        MinYMargin = 8,
        HeightSizable = 16,
        MaxYMargin = 32,
        AllFlexible = 63,
    };

    // Gives `widget` the mask; its current geometry is the starting frame. Mask 0
    // removes it. The widget must already have its parent.
    static void setAutoresizingMask(QWidget *widget, unsigned mask);
    static unsigned autoresizingMask(const QWidget *widget);

    // The rule itself, in bottom-left-origin coordinates: the new frame of a child with
    // `frame` and `mask` when its parent goes from `oldSize` to `newSize`.
    static QRectF resized(const QRectF &frame, unsigned mask, const QSizeF &oldSize,
                          const QSizeF &newSize);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AutoresizingMask(QWidget *parent);
    static AutoresizingMask *watcherOf(QWidget *parent, bool create);
    // The parent's size when its children were last placed: a hidden widget's resize
    // reaches it only when it is shown, in one event, so the event's old size is no guide.
    QSizeF m_size;
};
