// A key press or release as the main window re-posts it on the notification bus
// ("NSKeyDownNotification", "NSKeyUpNotification"): a value copy, so subscribers on any
// delivery queue read it safely after the event itself is gone.
#pragma once

#include <QMetaType>
#include <QString>

class QKeyEvent;

struct KeyEventInfo {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool isAutoRepeat = false;

    static KeyEventInfo fromEvent(const QKeyEvent *event);
};
Q_DECLARE_METATYPE(KeyEventInfo)
