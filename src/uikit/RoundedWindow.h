// The borderless modal child windows (help, update, update check): light grey content with
// rounded corners (a window mask, so no compositor is needed) that can become the active
// window and follows the pointer while its background is dragged (not in full screen).
#pragma once

#include "uikit/WindowDragTracker.h"

#include <QWidget>

class RoundedWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCornerRadius = 6;
    static constexpr int kBackgroundGrey = 245;

    explicit RoundedWindow(const QSize &size);

    bool isDragging() const { return m_drag.isDragging(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    WindowDragTracker m_drag;
};
