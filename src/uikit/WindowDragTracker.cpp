/*
 * Turns pointer positions into window moves between begin and end, holding back movements until
 * they add up to a point.
 */
#include "uikit/WindowDragTracker.h"

#include <cmath>

std::optional<QPointF> WindowDragTracker::Accumulator::add(const QPointF &delta) {
    m_pending += delta;
    // Three movements of 0.4 in x add up to 0.4, 0.8 and 1.2; the third returns 1.2 and empties
    // the sum.
    if (std::abs(m_pending.x()) < 1 && std::abs(m_pending.y()) < 1)
        return std::nullopt;
    const QPointF step = m_pending;
    m_pending = QPointF();
    return step;
}

bool WindowDragTracker::begin(QWidget *window, const QPointF &screenPosition) {
    m_dragging = false;
    if (!window || (window->windowState() & Qt::WindowFullScreen))
        return false;
    m_window = window;
    m_dragging = true;
    m_lastPosition = screenPosition;
    m_origin = window->pos();
    m_accumulator = Accumulator();
    return true;
}

void WindowDragTracker::dragTo(const QPointF &screenPosition) {
    if (!isDragging())
        return;
    const QPointF delta = screenPosition - m_lastPosition;
    m_lastPosition = screenPosition;
    if (const auto step = m_accumulator.add(delta)) {
        // The position is kept unrounded, so rounding errors do not add up over a long drag.
        m_origin += *step;
        m_window->move(QPoint(int(std::lround(m_origin.x())), int(std::lround(m_origin.y()))));
    }
}

void WindowDragTracker::end() {
    m_dragging = false;
}
