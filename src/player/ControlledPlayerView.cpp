/*
 * Keeps a video layer and a control bar at the size of the view and decides when bar, pointer,
 * spinner and failure notice show. Quiet ticks count up in hideControlsIfNecessary(), and pointer
 * moves caught by an application-wide event filter set the count back through mouseMoved().
 * Spinner and notice exclude each other: showing one removes the other. Choices made on the bar go
 * on to the owner, if it still exists.
 */
#include "player/ControlledPlayerView.h"

#include "uikit/CursorVisibility.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/TrackingArea.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {
constexpr quint64 kMouseMoveOptions =
    TrackingArea::MouseMoved | TrackingArea::ActiveInKeyWindow | TrackingArea::InVisibleRect;
} // namespace

ControlledPlayerView::ControlledPlayerView(QWidget *parent)
    : QKVideoPlayerViewTemple(parent), m_layer(createPlayerLayerView()) {}

ControlledPlayerView::~ControlledPlayerView() {
    // Done before the base destructors run, so no application event is filtered through a
    // half-destroyed view.
    qApp->removeEventFilter(this);
    TrackingArea::clearTrackingAreas(this);
}

// `bar` must not be null: it is used at once, unlike m_bar elsewhere, which may be empty before
// this call or after the bar's deletion.
void ControlledPlayerView::setControlBar(PlayerControlView *bar) {
    m_bar = bar;
    bar->setGeometry(rect());
    awakeFromNib();
    bar->setDelegate(this);
    TrackingArea::addTrackingAreaWithRect(this, QRect(QPoint(0, 0), size()), kMouseMoveOptions);
    // The bar lies over the whole view, so the moves that count are mostly its own.
    qApp->installEventFilter(this);
}

void ControlledPlayerView::resizeEvent(QResizeEvent *event) {
    QKVideoPlayerViewTemple::resizeEvent(event);
    m_layer->setGeometry(rect());
    if (m_bar)
        m_bar->setGeometry(rect());
}

bool ControlledPlayerView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // isAncestorOf() holds only within one window, so moves in a separate popup window do not
        // count. The filter only watches: returning false lets the move reach its widget.
        if ((widget == this || isAncestorOf(widget)) && TrackingArea::isActive(this))
            mouseMoved();
    }
    return false;
}

void ControlledPlayerView::initLoadingView() {
    QKVideoPlayerViewTemple::initLoadingView();
    removePlaybackFailure();
    if (m_bar)
        m_bar->forgetVideo();
}

void ControlledPlayerView::showPlaybackFailure(qint64 code) {
    removeSpinner();
    removePlaybackFailure();
    // Over the bar too: a bar hidden by the auto-hide must not hide the notice with it.
    m_failureNotice = new PlaybackFailureNotice(code, this);
}

void ControlledPlayerView::removePlaybackFailure() {
    // The QPointer empties itself on deletion, so a repeated call, or one without a notice, does
    // nothing.
    delete m_failureNotice.data();
}

void ControlledPlayerView::showSpinner() {
    removePlaybackFailure();
    if (m_bar)
        ProgressIndicatorViews::showDVOProgressIndicator(
            m_bar, QRectF(0, 0, kSpinnerSize, kSpinnerSize), Qt::white, false);
}

void ControlledPlayerView::removeSpinner() {
    if (m_bar)
        ProgressIndicatorViews::removeDVOProgressIndicator(m_bar);
}

void ControlledPlayerView::sendControlEvent(qint32 event) {
    if (VideoPlayerViewDelegate *owner = delegate())
        owner->controlEvent(event);
}

void ControlledPlayerView::hideControlsIfNecessary() {
    setControlHideCountdown(controlHideCountdown() + 1);
    // Ticks 1 to 4 stop here; the fifth hides the bar.
    if (controlHideCountdown() != kQuietTicksBeforeHiding)
        return;
    if (m_bar)
        m_bar->setControlViewHidden(true);
    // Without this the count would run past 5 and never match again, so a bar shown by other means
    // would stay.
    setControlHideCountdown(0);
    const QScreen *screen = window()->screen();
    // The frame must equal the whole screen; a maximised window that leaves room for a taskbar
    // keeps its pointer.
    if (screen && window()->frameGeometry() == screen->geometry())
        CursorVisibility::hide(this);
}

void ControlledPlayerView::mouseMoved() {
    setControlHideCountdown(0);
    if (m_bar && m_bar->isHidden())
        m_bar->setControlViewHidden(false);
    CursorVisibility::unhide(this);
}

void ControlledPlayerView::controlViewChoiceDefine(qint32 definition) {
    if (VideoPlayerViewDelegate *owner = delegate())
        owner->videoQualityButtonTapped(definition);
}
