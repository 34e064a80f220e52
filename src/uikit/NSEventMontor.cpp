/*
 * Filters events on the application object, so mouse events pass through eventFilter before their
 * target gets them. There each one is checked against the times already seen, its position is
 * converted to window coordinates, and report calls the callback if the type is the one asked for.
 * The filter returns false on every path, so delivery goes on.
 */
#include "uikit/NSEventMontor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

NSEventMontor::NSEventMontor(QObject *parent) : QObject(parent) {}

NSEventMontor::~NSEventMontor() {
    removeMonitor();
}

void NSEventMontor::addMonitor(WindowCallback callback, unsigned eventType) {
    removeMonitor();
    m_callback = std::move(callback);
    m_type = eventType;
    m_installed = true;
    // Forgets earlier times, so an event the previous monitor saw can still reach the new
    // callback.
    for (auto &seen : m_lastSeen)
        seen.reset();
    QCoreApplication::instance()->installEventFilter(this);
}

void NSEventMontor::addMonitor(std::function<void(QMouseEvent *)> callback, unsigned eventType) {
    addMonitor(
        [callback = std::move(callback)](QMouseEvent *event, QWidget *, const QPointF &) {
            // The wrapper itself is never empty, so report's test for a missing callback cannot
            // catch an empty one inside it.
            if (callback)
                callback(event);
        },
        eventType);
}

void NSEventMontor::removeMonitor() {
    if (!m_installed)
        return;
    // A monitor freed while the application object goes away has nothing to detach from.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_installed = false;
    m_callback = nullptr;
}

unsigned NSEventMontor::eventTypeOf(const QMouseEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event->button() == Qt::LeftButton)
            return LeftMouseDown;
        if (event->button() == Qt::RightButton)
            return RightMouseDown;
        return 0;
    case QEvent::MouseMove:
        // With both buttons held the left one decides; with only some other button held the move
        // counts as no type at all.
        if (event->buttons() & Qt::LeftButton)
            return LeftMouseDragged;
        if (event->buttons() & Qt::RightButton)
            return RightMouseDragged;
        return event->buttons() == Qt::NoButton ? unsigned(MouseMoved) : 0u;
    default:
        return 0;
    }
}

std::optional<QPointF> NSEventMontor::locationInView(const QWidget *view, const QWidget *window,
                                                     const QPointF &locationInWindow) {
    // mapFrom needs `window` to be an ancestor of the view, which this test ensures.
    if (!view || !window || view->window() != window)
        return std::nullopt;
    return view->mapFrom(window, locationInWindow);
}

namespace {
QWidget *widgetOfWindow(const QWindow *window) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}
} // namespace

bool NSEventMontor::seenBefore(const QMouseEvent *event) {
    // Press, double click and move each have a slot, so one kind does not overwrite the time of
    // another. A press at time 500 is new in its window; the widget's copy, also at 500, is a
    // repeat.
    const int slot = event->type() == QEvent::MouseButtonPress      ? 0
                     : event->type() == QEvent::MouseButtonDblClick ? 1
                                                                    : 2;
    const bool seen = m_lastSeen[slot] == event->timestamp();
    m_lastSeen[slot] = event->timestamp();
    return seen;
}

bool NSEventMontor::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseMove)
        return false;
    if (!watched->isWindowType() && !watched->isWidgetType())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Must come before the double-click test below: it records the window's double click, so the
    // widget's copy with the same time is dropped. Otherwise that copy would be reported as one
    // more button press.
    if (seenBefore(mouse))
        return false;
    if (watched->isWindowType()) {
        // The second click of a double click is a press of its own, already seen; the
        // double-click event that follows it is not another click.
        if (t == QEvent::MouseButtonDblClick)
            return false;
        auto *window = static_cast<QWindow *>(watched);
        report(mouse, widgetOfWindow(window), mouse->position());
        return false;
    }
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *window = widget->window();
    // The position is relative to the receiving widget, while the callback expects window
    // coordinates.
    report(mouse, window, widget->mapTo(window, mouse->position()));
    return false;
}

void NSEventMontor::report(QMouseEvent *event, QWidget *window, const QPointF &location) {
    const unsigned type = eventTypeOf(event);
    // The mask 234 is 2 + 8 + 32 + 64 + 128, the bits for types 1, 3, 5, 6 and 7. A monitor asked
    // for another type reports nothing.
    if (type == 0 || !(kEventMask & (1u << type)) || type != m_type || !m_callback)
        return;
    // A copy: the callback may remove this monitor while it runs.
    auto callback = m_callback;
    callback(event, window, location);
}
