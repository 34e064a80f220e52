// Rounds a borderless window's corners with a window mask: without a compositor (Xvfb, a
// bare X server) a translucent background would show black corners, a mask shows the
// desktop behind them.
#pragma once

#include <QtGlobal>

class QWidget;

class RoundedWindowMask {
public:
    // Masks `window` to its rectangle with corners of `radius`; call again after a
    // resize. Nothing on the offscreen platform, which draws no window shapes.
    static void apply(QWidget *window, qreal radius);
    // Back to a plain rectangle (full screen, maximised).
    static void clear(QWidget *window);
};
