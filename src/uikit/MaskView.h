// An invisible view laid over a busy view: clicks, the wheel and hovering end at it, so nothing
// below reacts while the view waits; mouse releases, other buttons and keys go their usual way.
#pragma once

#include <QWidget>

class MaskView : public QWidget {
    Q_OBJECT
public:
    explicit MaskView(QWidget *parent = nullptr);

    // Lays a mask over `view`'s bounds (as they are now) unless it has one.
    static void openMask(QWidget *view);
    // Removes the first mask among `view`'s direct children; nothing without one.
    static void closeMask(QWidget *view);
    static bool isExistMask(const QWidget *view);
    static MaskView *maskOf(const QWidget *view);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
