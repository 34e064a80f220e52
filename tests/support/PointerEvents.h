// Pointer events as the window system delivers them, for widget tests: a button press,
// drag or release sent straight to a widget, and a double click as its four events.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace PointerEvents {

// A left-button press or release, or a move with `buttons` held, at `pos` in `w`.
inline void send(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Press, release, the second press as a double click, release (at the centre by default).
inline void doubleClick(QWidget *w, QPoint p = {}) {
    if (p.isNull())
        p = w->rect().center();
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
    QTest::mouseDClick(w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}

} // namespace PointerEvents
