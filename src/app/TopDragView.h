// The strip behind the top bar's buttons that moves the borderless window: while the
// left button is held, the window follows the pointer in steps of at least one point
// (smaller movements add up) and stays where it is when the button is released. It does
// nothing while the window is in full screen.
#pragma once

#include <QPointF>
#include <QWidget>

#include <optional>

class TopDragView : public QWidget {
    Q_OBJECT
public:
    explicit TopDragView(QWidget *parent = nullptr);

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

    // The drag steps, in screen coordinates (also what the mouse events call).
    void beginDrag(const QPointF &screenPosition);
    void dragTo(const QPointF &screenPosition);
    void endDrag();
    bool isDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    QPointF m_lastPosition;
    QPointF m_origin;
    Accumulator m_accumulator;
};
