/*
 * Adds and removes busy spinners as direct children of a view, keeping no record of its own:
 * whether a view is busy is read from its child list each time. Showing looks for an existing
 * spinner first, then opens the mask, then adds the spinner and raises it; removing closes the
 * mask before it looks for a spinner. The two kinds are looked up by class, so one of each can be
 * present together.
 */
#include "uikit/ProgressIndicatorViews.h"

#include "uikit/DVOSpinningProgressIndicator.h"
#include "uikit/DesignGeometry.h"
#include "uikit/MaskView.h"
#include "uikit/SpinningProgressIndicator.h"

namespace {
// Direct children only: the fin spinner that a SpinningProgressIndicator holds is a grandchild of
// the view and is not taken for one of the view's own.
template <class T> T *firstChildOf(const QWidget *view) {
    if (!view)
        return nullptr;
    for (QObject *child : view->children())
        if (auto *typed = qobject_cast<T *>(child))
            return typed;
    return nullptr;
}

// Detaching takes the child out of the view's list at once, so a spinner can be shown again
// straight away, while deletion waits for the event loop.
void removeChild(QWidget *child) {
    child->hide();
    child->setParent(nullptr);
    child->deleteLater();
}
} // namespace

void ProgressIndicatorViews::showProgressIndicator(QWidget *view, unsigned controlSize, bool mask) {
    if (!view || isExistProgressIndicator(view))
        return;
    if (mask)
        MaskView::openMask(view);
    auto *indicator = new SpinningProgressIndicator(controlSize, view);
    // The indicator has already set its own size from controlSize in its constructor.
    const QSizeF size = indicator->size();
    DesignGeometry::setFrame(indicator, QRectF(QPointF((view->width() - size.width()) / 2,
                                                       (view->height() - size.height()) / 2),
                                               size));
    indicator->raise();
    indicator->show();
    indicator->startAnimation();
}

void ProgressIndicatorViews::setProgressIndicatorFrameOrigin(QWidget *view, const QPointF &origin) {
    if (SpinningProgressIndicator *indicator = isExistProgressIndicator(view))
        DesignGeometry::setFrameOrigin(indicator, origin);
}

void ProgressIndicatorViews::removeProgressIndicator(QWidget *view) {
    MaskView::closeMask(view);
    if (SpinningProgressIndicator *indicator = isExistProgressIndicator(view)) {
        indicator->stopAnimation();
        removeChild(indicator);
    }
}

SpinningProgressIndicator *ProgressIndicatorViews::isExistProgressIndicator(const QWidget *view) {
    return firstChildOf<SpinningProgressIndicator>(view);
}

void ProgressIndicatorViews::showDVOProgressIndicator(QWidget *view, const QRectF &rect,
                                                      const QColor &color, bool mask) {
    if (!view || isExistDVOProgressIndicator(view))
        return;
    if (mask)
        MaskView::openMask(view);
    auto *spinner = new DVOSpinningProgressIndicator(view);
    // In a 200 by 100 view, a rect of (5, 10, 32, 32) gives the origin (89, 44).
    DesignGeometry::setFrame(spinner, QRectF(rect.x() + (view->width() - rect.width()) / 2,
                                             rect.y() + (view->height() - rect.height()) / 2,
                                             rect.width(), rect.height()));
    spinner->setColor(color);
    spinner->raise();
    // Shown in a window, it starts turning by itself.
    spinner->show();
}

void ProgressIndicatorViews::setDVOProgressIndicatorOrigin(QWidget *view, const QPointF &origin) {
    if (DVOSpinningProgressIndicator *spinner = isExistDVOProgressIndicator(view))
        DesignGeometry::setFrameOrigin(spinner, origin);
}

void ProgressIndicatorViews::removeDVOProgressIndicator(QWidget *view) {
    MaskView::closeMask(view);
    if (DVOSpinningProgressIndicator *spinner = isExistDVOProgressIndicator(view))
        removeChild(spinner);
}

DVOSpinningProgressIndicator *
ProgressIndicatorViews::isExistDVOProgressIndicator(const QWidget *view) {
    return firstChildOf<DVOSpinningProgressIndicator>(view);
}
