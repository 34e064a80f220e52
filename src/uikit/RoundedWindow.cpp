/*
 * Paints a grey frameless window, cuts its corners again at every resize, and moves it with the
 * pointer while the left button is held. A press starts the drag tracker, moves feed it global
 * positions and the release ends it; presses and moves that the drag does not use go on to
 * QWidget.
 */
#include "uikit/RoundedWindow.h"

#include "uikit/RoundedWindowMask.h"

#include <QMouseEvent>

RoundedWindow::RoundedWindow(const QSize &size)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    p.setColor(QPalette::WindowText, QColor(51, 51, 51));
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);
    resize(size);
}

void RoundedWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The mask is cut from the window's current rectangle, so each new size needs its own.
    RoundedWindowMask::apply(this, kCornerRadius);
}

void RoundedWindow::mousePressEvent(QMouseEvent *event) {
    // Presses on the window's controls never get here: they take them themselves.
    if (event->button() == Qt::LeftButton && m_drag.begin(this, event->globalPosition()))
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void RoundedWindow::mouseMoveEvent(QMouseEvent *event) {
    if (m_drag.isDragging() && (event->buttons() & Qt::LeftButton)) {
        m_drag.dragTo(event->globalPosition());
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void RoundedWindow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        m_drag.end();
    QWidget::mouseReleaseEvent(event);
}
