/*
 * Drives the pointer over a display connection opened by the constructor and closed by the
 * destructor. A null m_display marks a failed setup; the event methods then do nothing and the
 * queries return default values. Each event is followed by XSync, which flushes the request and
 * waits until the server has handled it.
 */
#include "XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XTestInput::XTestInput(const QString &display) {
    const QByteArray name = display.toLocal8Bit();
    // Given null, Xlib takes the display name from $DISPLAY.
    m_display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!m_display) {
        m_error = QStringLiteral("cannot open display \"%1\"")
                      .arg(display.isEmpty() ? qEnvironmentVariable("DISPLAY") : display);
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        m_error = QStringLiteral("the display has no XTEST extension");
        // Without XTEST the connection is of no use, so it is closed here; the null makes isOpen()
        // false and keeps the destructor from closing it twice.
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

XTestInput::~XTestInput() {
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestInput::moveTo(QPoint screen) {
    if (!m_display)
        return;
    // -1: the screen the pointer is on (the display's only one under Xvfb).
    XTestFakeMotionEvent(m_display, -1, screen.x(), screen.y(), CurrentTime);
    XSync(m_display, False);
}

void XTestInput::press(int button) {
    if (!m_display)
        return;
    XTestFakeButtonEvent(m_display, unsigned(button), True, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::release(int button) {
    if (!m_display)
        return;
    XTestFakeButtonEvent(m_display, unsigned(button), False, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::click(int button) {
    press(button);
    release(button);
}

QPoint XTestInput::position() const {
    if (!m_display)
        return {};
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    // Only the root coordinates are used; x and y are relative to the window passed in.
    XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &x, &y,
                  &mask);
    return {rootX, rootY};
}

QSize XTestInput::screenSize() const {
    if (!m_display)
        return {};
    const int screen = DefaultScreen(m_display);
    return {DisplayWidth(m_display, screen), DisplayHeight(m_display, screen)};
}
