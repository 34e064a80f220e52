/*
 * Keeps children placed by their masks through an event filter on the parent. setAutoresizingMask
 * stores the mask, the unrounded frame and the parent's size as properties of the child, and makes
 * sure the parent has a watcher. On each resize of the parent the watcher reads them back,
 * computes the new frame in bottom-left coordinates, stores it and sets the rounded geometry.
 */
#include "uikit/AutoresizingMask.h"

#include "uikit/DesignGeometry.h"

#include <QResizeEvent>
#include <QWidget>

namespace {
const char *const kMaskProperty = "vyroAutoresizingMask";
const char *const kFrameProperty = "vyroAutoresizingFrame";
// The parent's size the frame was placed in.
const char *const kParentSizeProperty = "vyroAutoresizingParentSize";

// One axis: the margins before and after and the length, each flexible or not.
void shareAxis(qreal &before, qreal &length, qreal &after, bool flexBefore, bool flexLength,
               bool flexAfter, qreal delta) {
    // With before 10, length 60, after 30 and the last two flexible, total is 90; a delta of 45
    // adds 30 to the length and 15 to the margin after.
    const qreal total =
        (flexBefore ? before : 0) + (flexLength ? length : 0) + (flexAfter ? after : 0);
    const int count = int(flexBefore) + int(flexLength) + int(flexAfter);
    if (count == 0)
        return;
    // When the flexible parts are all of zero size there is no proportion to go by, so they share
    // the change equally.
    auto share = [&](qreal part) { return total > 0 ? delta * part / total : delta / count; };
    const qreal dBefore = flexBefore ? share(before) : 0;
    const qreal dLength = flexLength ? share(length) : 0;
    const qreal dAfter = flexAfter ? share(after) : 0;
    before += dBefore;
    length += dLength;
    after += dAfter;
}
} // namespace

// As a child object of the parent, the watcher is deleted with it.
AutoresizingMask::AutoresizingMask(QWidget *parent) : QObject(parent), m_size(parent->size()) {
    parent->installEventFilter(this);
}

AutoresizingMask *AutoresizingMask::watcherOf(QWidget *parent, bool create) {
    // One watcher serves all children of a parent. The search stays with direct children, as a
    // deeper one would find the watcher of a nested widget.
    if (auto *w = parent->findChild<AutoresizingMask *>(QString(), Qt::FindDirectChildrenOnly))
        return w;
    return create ? new AutoresizingMask(parent) : nullptr;
}

void AutoresizingMask::setAutoresizingMask(QWidget *widget, unsigned mask) {
    if (!widget)
        return;
    widget->setProperty(kMaskProperty, mask);
    widget->setProperty(kFrameProperty, QRectF(widget->geometry()));
    QWidget *parent = widget->parentWidget();
    // Without a parent an invalid size is stored, which makes eventFilter fall back on the
    // watcher's own last size.
    widget->setProperty(kParentSizeProperty, parent ? QSizeF(parent->size()) : QSizeF());
    if (mask && parent)
        watcherOf(parent, true);
}

unsigned AutoresizingMask::autoresizingMask(const QWidget *widget) {
    return widget ? widget->property(kMaskProperty).toUInt() : 0;
}

QRectF AutoresizingMask::resized(const QRectF &frame, unsigned mask, const QSizeF &oldSize,
                                 const QSizeF &newSize) {
    // QRectF's right() is x + width, so a frame at 10 of width 60 in a parent of 100 has a right
    // margin of 30.
    qreal left = frame.x(), width = frame.width(), right = oldSize.width() - frame.right();
    shareAxis(left, width, right, mask & MinXMargin, mask & WidthSizable, mask & MaxXMargin,
              newSize.width() - oldSize.width());
    // With the origin at the bottom, y is the margin below the frame and QRectF's bottom() is its
    // upper edge.
    qreal bottom = frame.y(), height = frame.height(), top = oldSize.height() - frame.bottom();
    shareAxis(bottom, height, top, mask & MinYMargin, mask & HeightSizable, mask & MaxYMargin,
              newSize.height() - oldSize.height());
    return QRectF(left, bottom, width, height);
}

bool AutoresizingMask::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Resize)
        return false;
    auto *parent = static_cast<QWidget *>(watched);
    const QSizeF oldSize = m_size;
    const QSizeF newSize = static_cast<QResizeEvent *>(event)->size();
    m_size = newSize;
    const auto children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        const unsigned mask = autoresizingMask(child);
        // A child that is a window of its own, such as a dialog, is not positioned inside the
        // parent.
        if (!mask || child->isWindow())
            continue;
        // Start from the unrounded frame we placed last, unless someone moved the
        // widget since; then its present geometry is the truth.
        QRectF qtFrame = child->property(kFrameProperty).toRectF();
        if (DesignGeometry::toPixels(qtFrame) != child->geometry())
            qtFrame = child->geometry();
        // From the size it was placed in: a hidden parent is resized at once but told only
        // as it shows, and a child placed meanwhile was placed in the new size already.
        QSizeF from = child->property(kParentSizeProperty).toSizeF();
        if (!from.isValid())
            from = oldSize;
        // Recorded even when the child is skipped below, so the next resize starts from a valid
        // size.
        child->setProperty(kParentSizeProperty, newSize);
        if (from == newSize)
            continue;
        // Each flip needs the height its frame belongs to: the old one on the way in, the new one
        // on the way back.
        const QRectF design = DesignGeometry::flip(qtFrame, from.height());
        const QRectF next =
            DesignGeometry::flip(resized(design, mask, from, newSize), newSize.height());
        // The fraction is kept here and only the widget gets whole pixels; the comparison above
        // uses the same conversion to notice an outside move.
        child->setProperty(kFrameProperty, next);
        child->setGeometry(DesignGeometry::toPixels(next));
    }
    // The parent still has to handle its own resize.
    return false;
}
