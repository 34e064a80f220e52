/*
 * Puts a child widget over a view to take its input, and removes it again. No record of masks is
 * kept: the view's child list is the only state, searched by type on each call.
 */
#include "uikit/MaskView.h"

#include <QMouseEvent>
#include <QWheelEvent>

MaskView::MaskView(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

void MaskView::mousePressEvent(QMouseEvent *event) {
    // An ignored event goes on to the parent widget, an accepted one ends here.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void MaskView::mouseDoubleClickEvent(QMouseEvent *event) {
    mousePressEvent(event);
}

void MaskView::wheelEvent(QWheelEvent *event) {
    event->accept();
}

MaskView *MaskView::maskOf(const QWidget *view) {
    if (!view)
        return nullptr;
    // Direct children only, so a mask on a nested view does not count as this view's.
    for (QObject *child : view->children())
        if (auto *mask = qobject_cast<MaskView *>(child))
            return mask;
    return nullptr;
}

bool MaskView::isExistMask(const QWidget *view) {
    return maskOf(view) != nullptr;
}

void MaskView::openMask(QWidget *view) {
    if (!view || isExistMask(view))
        return;
    auto *mask = new MaskView(view);
    mask->setGeometry(view->rect());
    mask->raise();
    mask->show();
}

void MaskView::closeMask(QWidget *view) {
    if (MaskView *mask = maskOf(view)) {
        mask->hide();
        // Detached at once, because deletion waits for the event loop and maskOf would still find
        // the mask until then. Hiding comes first, as a widget without a parent is a window of its
        // own.
        mask->setParent(nullptr);
        mask->deleteLater();
    }
}
