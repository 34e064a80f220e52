/*
 * Copies a Qt key event's fields into a standalone value; a null event yields the
 * default-initialised one.
 */
#include "platform/KeyEventInfo.h"

#include <QKeyEvent>

KeyEventInfo KeyEventInfo::fromEvent(const QKeyEvent *event) {
    KeyEventInfo info;
    if (!event)
        return info;
    info.key = event->key();
    info.modifiers = event->modifiers();
    info.text = event->text();
    info.isAutoRepeat = event->isAutoRepeat();
    return info;
}
