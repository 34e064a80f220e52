// Sees mouse events anywhere in the application, so popovers and drop-downs can close on a
// click outside and the search box can decide where the keyboard focus goes. Nothing is
// swallowed: every event still reaches its normal target.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <optional>

class QMouseEvent;
class QWidget;

class NSEventMontor : public QObject {
    Q_OBJECT
public:
    // Event types, numbered as the platform numbers them.
    enum EventType : unsigned {
        LeftMouseDown = 1,
        RightMouseDown = 3,
        MouseMoved = 5,
        LeftMouseDragged = 6,
        RightMouseDragged = 7,
    };
    // The types a monitor looks at: each as bit 1 shifted by its type.
    static constexpr unsigned kEventMask = 234;

    // The event, the window it happened in (null for a window that is not a widget's)
    // and where, in that window's coordinates.
    using WindowCallback =
        std::function<void(QMouseEvent *event, QWidget *window, const QPointF &locationInWindow)>;

    explicit NSEventMontor(QObject *parent = nullptr);
    ~NSEventMontor() override;

    // Installs the monitor; a second call replaces the first. The callback gets the events of
    // that type: one from the window system as its window receives it, before a widget does
    // (so before a click moves the focus); one sent to a widget directly, there. It runs while
    // the event is delivered: it must not delete the event's widget (use deleteLater()).
    void addMonitor(WindowCallback callback, unsigned eventType);
    void addMonitor(std::function<void(QMouseEvent *)> callback, unsigned eventType);
    void removeMonitor();
    bool hasMonitor() const { return m_installed; }

    // The platform type of a Qt mouse event, or 0 for one a monitor does not see.
    static unsigned eventTypeOf(const QMouseEvent *event);

    // Where an event reported in `window` at `locationInWindow` lies in `view`'s
    // coordinates; nothing when it happened in another window than the view's (a dialog,
    // an alert, a menu): its coordinates say nothing about the view, and that window is
    // no ancestor the view could map from.
    static std::optional<QPointF> locationInView(const QWidget *view, const QWidget *window,
                                                 const QPointF &locationInWindow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report(QMouseEvent *event, QWidget *window, const QPointF &location);

    WindowCallback m_callback;
    unsigned m_type = 0;
    bool m_installed = false;
    // Whether an event of the same kind and time was seen already: a window hands its
    // event on to a widget, and a widget that ignores an event hands a copy of it to its
    // parent; it is one event, reported once.
    bool seenBefore(const QMouseEvent *event);
    // The time of the last press, double click and move seen.
    std::optional<quint64> m_lastSeen[3];
};
