// Pointer events as the window system delivers them, for widget tests: a button press,
// drag or release sent straight to a widget, a double click as its four events, a
// click that enters through the widget's window, and turns of the wheel at a place in a
// window.
#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <functional>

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

// A left click at `p` of `w` (its centre by default) that enters through w's window, as
// a user's click does: event monitors, modal blocking and click-to-focus all see it.
inline void clickThroughWindow(QWidget *w, QPoint p = QPoint(-1, -1)) {
    if (p == QPoint(-1, -1))
        p = w->rect().center();
    QWidget *top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, p));
}

// One turn of the wheel (120 a notch, negative scrolls down) at `pos` of the top-level
// `window`, as the window system gives it: to the scrolling view under that place (on its
// viewport, as Qt hands a turn the widgets inside it leave), else to the widget there.
inline void wheel(QWidget *window, QPoint pos, int delta) {
    QWidget *target = window->childAt(pos) ? window->childAt(pos) : window;
    for (QWidget *w = target; w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            target = area->viewport();
            break;
        }
    }
    const QPointF local = target->mapFrom(window, QPointF(pos));
    QWheelEvent event(local, window->mapToGlobal(QPointF(pos)), QPoint(0, delta), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(target, &event);
}

// Turns the wheel down over the middle of the scrolling view `list`, notch by notch (a
// hundred at most), until `done` holds or the view shows its end.
inline void wheelDownUntil(QAbstractScrollArea *list, const std::function<bool()> &done) {
    QWidget *window = list->window();
    const QPoint middle = list->viewport()->mapTo(window, list->viewport()->rect().center());
    const QScrollBar *bar = list->verticalScrollBar();
    for (int notch = 0; notch < 100 && !done() && bar->value() < bar->maximum(); ++notch)
        wheel(window, middle, -120);
}

} // namespace PointerEvents
