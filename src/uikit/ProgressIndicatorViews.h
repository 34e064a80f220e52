// Puts a busy spinner in the middle of a view while it waits, optionally over a mask that keeps
// clicks and the wheel away: the platform-style spinner or the fin spinner. A view holds at most
// one of each, found among its direct children.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QWidget;
class DVOSpinningProgressIndicator;
class SpinningProgressIndicator;

class ProgressIndicatorViews {
public:
    // Rectangles and origins are in the layout's bottom-left-origin coordinates.

    // Nothing when the view already has one; else opens the mask when asked, then adds a
    // started spinner of the control size, centred, on top.
    static void showProgressIndicator(QWidget *view, unsigned controlSize, bool mask);
    static void setProgressIndicatorFrameOrigin(QWidget *view, const QPointF &origin);
    // Closes the mask (always), then stops and removes the first spinner.
    static void removeProgressIndicator(QWidget *view);
    static SpinningProgressIndicator *isExistProgressIndicator(const QWidget *view);

    // Nothing when the view already has one; else opens the mask when asked, then adds
    // a fin spinner of `rect`'s size whose origin is `rect`'s origin offset from the
    // centred position: (x + (W - w) / 2, y + (H - h) / 2).
    static void showDVOProgressIndicator(QWidget *view, const QRectF &rect, const QColor &color,
                                         bool mask);
    static void setDVOProgressIndicatorOrigin(QWidget *view, const QPointF &origin);
    static void removeDVOProgressIndicator(QWidget *view);
    static DVOSpinningProgressIndicator *isExistDVOProgressIndicator(const QWidget *view);
};
