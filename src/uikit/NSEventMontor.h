// Sees mouse clicks anywhere in the application, so popovers and drop-downs can close
// themselves on a click outside. The callback is called for events of the one type it
// asked for; every event still reaches its normal target (nothing is swallowed). The
// callback runs while the event is being delivered: it must not delete the widget the
// event goes to (close popovers with deleteLater()).
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class QMouseEvent;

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

    explicit NSEventMontor(QObject *parent = nullptr);
    ~NSEventMontor() override;

    // Installs the monitor; a second call replaces the first.
    void addMonitor(std::function<void(QMouseEvent *)> callback, unsigned eventType);
    void removeMonitor();
    bool hasMonitor() const { return m_installed; }

    // The platform type of a Qt mouse event, or 0 for one a monitor does not see.
    static unsigned eventTypeOf(const QMouseEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QMouseEvent *)> m_callback;
    unsigned m_type = 0;
    bool m_installed = false;
    // An event a widget ignores travels up the widget tree, each parent getting a copy;
    // it is one event, reported once. Copies keep the time, type, button and global place.
    bool m_hasLast = false;
    quint64 m_lastTimestamp = 0;
    int m_lastType = 0;
    int m_lastButton = 0;
    QPointF m_lastGlobal;
};
