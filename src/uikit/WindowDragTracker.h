// Moves a borderless window while the left button is held on its background: the window
// follows the pointer in steps of at least one point (smaller movements add up) and stays
// where it is on release. A window in full screen does not move.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class WindowDragTracker {
public:
    // The movement that adds up between moves of the window.
    class Accumulator {
    public:
        // Adds a movement; the offset to move the window by when the sum reaches one
        // point in x or y (and starts over), else nothing.
        std::optional<QPointF> add(const QPointF &delta);
        QPointF pending() const { return m_pending; }

    private:
        QPointF m_pending;
    };

    // Starts a drag of `window` at the pointer's screen position; false (and no drag)
    // for a missing window or one in full screen.
    bool begin(QWidget *window, const QPointF &screenPosition);
    void dragTo(const QPointF &screenPosition);
    void end();
    bool isDragging() const { return m_window && m_dragging; }

private:
    QPointer<QWidget> m_window;
    bool m_dragging = false;
    QPointF m_lastPosition;
    QPointF m_origin;
    Accumulator m_accumulator;
};
