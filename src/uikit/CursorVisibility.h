// Hides and shows the pointer over one view (the player in full screen) and never for the
// whole application: the view's own cursor is kept and given back. Hiding a hidden
// pointer and showing a shown one change nothing, so callers need not count.
#pragma once

class QWidget;

class CursorVisibility {
public:
    static void hide(QWidget *view);
    static void unhide(QWidget *view);
    static bool isHidden(const QWidget *view);
};
