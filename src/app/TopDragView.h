// The strip behind the top bar's buttons that moves the borderless window while the left
// button is held, in steps of at least one point (smaller movements add up). It does nothing
// while the window is in full screen.
#pragma once

#include "uikit/WindowDragTracker.h"

#include <QWidget>

class TopDragView : public QWidget {
    Q_OBJECT
public:
    using Accumulator = WindowDragTracker::Accumulator;

    explicit TopDragView(QWidget *parent = nullptr);

    // The drag steps, in screen coordinates (also what the mouse events call).
    void beginDrag(const QPointF &screenPosition);
    void dragTo(const QPointF &screenPosition);
    void endDrag();
    bool isDragging() const { return m_tracker.isDragging(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    WindowDragTracker m_tracker;
};
