#include "app/TopDragView.h"

#include "app/MainWindow.h"
#include "uikit/DefaultModeScheduler.h"

#include <QMouseEvent>

TopDragView::TopDragView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TopDragView"));
    // Work of the default mode waits while the window is dragged.
    DefaultModeScheduler::setTracksMouse(this, true);
}

void TopDragView::beginDrag(const QPointF &screenPosition) {
    QWidget *w = window();
    // The main window keeps its own full-screen state: a window system without a
    // window manager may not report it.
    if (auto *mainWindow = qobject_cast<MainWindow *>(w);
        mainWindow && mainWindow->isInFullScreen())
        return;
    m_tracker.begin(w, screenPosition);
}

void TopDragView::dragTo(const QPointF &screenPosition) {
    m_tracker.dragTo(screenPosition);
}

void TopDragView::endDrag() {
    m_tracker.end();
}

void TopDragView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        beginDrag(event->globalPosition());
    event->accept();
}

void TopDragView::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton)
        dragTo(event->globalPosition());
    event->accept();
}

void TopDragView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        endDrag();
    event->accept();
}
