// Pointer input through the X server (its XTEST extension), as a person's mouse gives it:
// the server hands each event to the window under the pointer as it is sent, whether the
// client's GUI thread is free or busy. The object has a display connection of its own, so
// it may be used from any thread, one thread at a time.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

struct _XDisplay;

class XTestInput {
public:
    // Connects to `display` (":N"; empty: $DISPLAY).
    explicit XTestInput(const QString &display = {});
    ~XTestInput();
    XTestInput(const XTestInput &) = delete;
    XTestInput &operator=(const XTestInput &) = delete;

    // False when the display did not open or lacks XTEST; error() says why.
    bool isOpen() const { return m_display != nullptr; }
    QString error() const { return m_error; }

    // Each returns once the server has taken the event. Positions are in screen pixels.
    void moveTo(QPoint screen);
    void press(int button = 1);
    void release(int button = 1);
    void click(int button = 1);
    // Where the server has the pointer.
    QPoint position() const;
    // The size of the screen the pointer is on.
    QSize screenSize() const;

private:
    _XDisplay *m_display = nullptr;
    QString m_error;
};
