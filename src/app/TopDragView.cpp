#include "app/TopDragView.h"

#include "app/MainWindow.h"
#include "uikit/DefaultModeScheduler.h"

#include <QMouseEvent>

#include <cmath>

std::optional<QPointF> TopDragView::Accumulator::add(const QPointF &delta) {
    m_pending += delta;
    if (std::abs(m_pending.x()) < 1 && std::abs(m_pending.y()) < 1)
        return std::nullopt;
    const QPointF step = m_pending;
    m_pending = QPointF();
    return step;
}

TopDragView::TopDragView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TopDragView"));
    // Work of the default mode waits while the window is dragged.
    DefaultModeScheduler::setTracksMouse(this, true);
}

void TopDragView::beginDrag(const QPointF &screenPosition) {
    QWidget *w = window();
    if (!w)
        return;
    if (auto *mainWindow = qobject_cast<MainWindow *>(w);
        mainWindow && mainWindow->isInFullScreen())
        return;
    if (w->windowState() & Qt::WindowFullScreen)
        return;
    m_dragging = true;
    m_lastPosition = screenPosition;
    m_origin = w->pos();
    m_accumulator = Accumulator();
}

void TopDragView::dragTo(const QPointF &screenPosition) {
    if (!m_dragging)
        return;
    const QPointF delta = screenPosition - m_lastPosition;
    m_lastPosition = screenPosition;
    if (const auto step = m_accumulator.add(delta)) {
        m_origin += *step;
        if (QWidget *w = window())
            w->move(QPoint(int(std::lround(m_origin.x())), int(std::lround(m_origin.y()))));
    }
}

void TopDragView::endDrag() {
    m_dragging = false;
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
