#include "uikit/NSEventMontor.h"

#include <QCoreApplication>
#include <QMouseEvent>

NSEventMontor::NSEventMontor(QObject *parent) : QObject(parent) {}

NSEventMontor::~NSEventMontor() {
    removeMonitor();
}

void NSEventMontor::addMonitor(std::function<void(QMouseEvent *)> callback, unsigned eventType) {
    removeMonitor();
    m_callback = std::move(callback);
    m_type = eventType;
    m_installed = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void NSEventMontor::removeMonitor() {
    if (!m_installed)
        return;
    // A monitor freed while the application object goes away has nothing to detach from.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_installed = false;
    m_callback = nullptr;
    m_hasLast = false;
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
        if (event->buttons() & Qt::LeftButton)
            return LeftMouseDragged;
        if (event->buttons() & Qt::RightButton)
            return RightMouseDragged;
        return event->buttons() == Qt::NoButton ? unsigned(MouseMoved) : 0u;
    default:
        return 0;
    }
}

bool NSEventMontor::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseMove)
        return false;
    // Widgets receive the events the window system delivers to their window; looking at
    // the widget stage only sees each event once.
    if (!watched->isWidgetType())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (m_hasLast && mouse->timestamp() == m_lastTimestamp && int(t) == m_lastType &&
        int(mouse->button()) == m_lastButton && mouse->globalPosition() == m_lastGlobal)
        return false;
    m_hasLast = true;
    m_lastTimestamp = mouse->timestamp();
    m_lastType = int(t);
    m_lastButton = int(mouse->button());
    m_lastGlobal = mouse->globalPosition();
    const unsigned type = eventTypeOf(mouse);
    if (type == 0 || !(kEventMask & (1u << type)) || type != m_type || !m_callback)
        return false;
    // A copy: the callback may remove this monitor while it runs.
    auto callback = m_callback;
    callback(mouse);
    return false;
}
