// Hover tracking for views that change their look under the pointer: the rectangles a view
// tracks, and the rebuild pass that lets a view which believes it is hovered look where the
// pointer really is (Qt sends no leave event when a view moves under a still pointer).
#pragma once

#include <QEvent>
#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

class TrackingArea {
public:
    // Option bits: mouse entered and exited, active while the window is key, following
    // the visible rectangle (545 together).
    enum : quint64 {
        MouseEnteredAndExited = 0x01,
        MouseMoved = 0x02,
        ActiveInKeyWindow = 0x20,
        InVisibleRect = 0x200,
    };
    static constexpr quint64 kHoverOptions =
        MouseEnteredAndExited | ActiveInKeyWindow | InVisibleRect;

    struct Area {
        QRect rect;
        quint64 options = 0;
    };

    static void addTrackingAreaWithRect(QWidget *view, const QRect &rect, quint64 options);
    static void clearTrackingAreas(QWidget *view);
    static QList<Area> trackingAreas(const QWidget *view);

    // The event a view receives when its tracking areas are rebuilt.
    static QEvent::Type updateEventType();
    // Sends the rebuild event to `root` and every widget inside it that tracks an area.
    static void updateTrackingAreas(QWidget *root);

    // Where the pointer is, read outside the event stream, in `view`'s coordinates.
    static QPoint pointerIn(const QWidget *view);
    // True when the pointer lies inside `view`'s visible part.
    static bool pointerInside(const QWidget *view);
    // True when an enter event counts: areas active only in the key window ignore the
    // pointer while the window is not the active one.
    static bool isActive(const QWidget *view);
};
