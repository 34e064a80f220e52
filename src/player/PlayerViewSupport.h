// What the VOD and live player views share beyond their base: the bar's spinner, the
// count of quiet ticks, and the pointer moves they watch for over themselves and their bar.
#pragma once

class QEvent;
class QObject;
class QKVideoPlayerViewTemple;
class QWidget;

namespace PlayerViewSupport {

// The bar's loading spinner: 32 points, white, no mask; shown at most once.
void showSpinner(QWidget *bar);
void removeSpinner(QWidget *bar);
// Counts one quiet tick; true at the fifth, when the bar must hide: the count starts
// again and, when the window covers its whole screen, the pointer is hidden.
bool countQuietTick(QKVideoPlayerViewTemple *view);
// Pointer moves over `view` and its children are watched from now on (tracking area of
// the view's size: moves, in the key window, visible rectangle).
void trackMouseMoves(QKVideoPlayerViewTemple *view);
void stopTrackingMouseMoves(QKVideoPlayerViewTemple *view);
// True for a pointer move over `view` or one of its children while its window is active.
bool isMouseMoveOver(const QKVideoPlayerViewTemple *view, QObject *watched, const QEvent *event);

} // namespace PlayerViewSupport
