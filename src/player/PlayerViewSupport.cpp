/*
 * Helpers that keep no state of their own: the quiet-tick count lives in the view, the tracking
 * areas and the pointer's visibility in their own modules. A view calls trackMouseMoves once, asks
 * isMouseMoveOver from its event filter, and calls stopTrackingMouseMoves when done.
 */
#include "player/PlayerViewSupport.h"

#include "player/QKVideoPlayerViewTemple.h"

#include "uikit/CursorVisibility.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/TrackingArea.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {
constexpr qint64 kQuietTicksBeforeHiding = 5;
constexpr double kSpinnerSize = 32;
constexpr quint64 kMouseMoveOptions =
    TrackingArea::MouseMoved | TrackingArea::ActiveInKeyWindow | TrackingArea::InVisibleRect;
} // namespace

namespace PlayerViewSupport {

void showSpinner(QWidget *bar) {
    if (bar)
        ProgressIndicatorViews::showDVOProgressIndicator(
            bar, QRectF(0, 0, kSpinnerSize, kSpinnerSize), Qt::white, false);
}

void removeSpinner(QWidget *bar) {
    if (bar)
        ProgressIndicatorViews::removeDVOProgressIndicator(bar);
}

// Ticks one to four return false; the fifth sets the count back to 0 and returns true. Whoever
// sees a pointer move must reset the count in the view.
bool countQuietTick(QKVideoPlayerViewTemple *view) {
    view->setControlHideCountdown(view->controlHideCountdown() + 1);
    if (view->controlHideCountdown() != kQuietTicksBeforeHiding)
        return false;
    view->setControlHideCountdown(0);
    const QWidget *window = view->window();
    const QScreen *screen = window->screen();
    // Full screen is judged by geometry: the window's frame must equal the screen's rectangle
    // exactly.
    if (screen && window->frameGeometry() == screen->geometry())
        CursorVisibility::hide(view);
    return true;
}

void trackMouseMoves(QKVideoPlayerViewTemple *view) {
    TrackingArea::addTrackingAreaWithRect(view, QRect(QPoint(0, 0), view->size()),
                                          kMouseMoveOptions);
    // The bar lies over the whole view, so its moves are the ones that count.
    qApp->installEventFilter(view);
}

void stopTrackingMouseMoves(QKVideoPlayerViewTemple *view) {
    qApp->removeEventFilter(view);
    TrackingArea::clearTrackingAreas(view);
}

// The filter sits on the application and so sees the events of all its objects; the cheap type
// tests come first and make the cast below valid.
bool isMouseMoveOver(const QKVideoPlayerViewTemple *view, QObject *watched, const QEvent *event) {
    if (event->type() != QEvent::MouseMove || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget != view && !view->isAncestorOf(widget))
        return false;
    return TrackingArea::isActive(view);
}

} // namespace PlayerViewSupport
