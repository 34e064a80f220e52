/*
 * Shows a child panel while the pointer is over the view and turns presses into delegate calls.
 * The panel is loaded once, and a click on its close button returns through closeAction, which
 * passes it on with this view as the sender. Entering shows the panel; leaving, a left press or a
 * geometry change that puts the pointer outside hides it.
 */
#include "uikit/MaskImageView.h"

#include "platform/NotificationBus.h"
#include "uikit/BaseButton.h"
#include "uikit/TrackingArea.h"

#include <QMouseEvent>

#include <utility>

MaskImageView::MaskImageView(QWidget *parent) : QWidget(parent) {
    // Told of moves without a button held, for kPointerMovedOnto.
    setMouseTracking(true);
    awakeFromNib();
}

MaskImageView::~MaskImageView() {
    TrackingArea::clearTrackingAreas(this);
}

void MaskImageView::awakeFromNib() {
    // May run again: an existing panel is kept and only its geometry and the tracking are renewed.
    // A panel destroyed elsewhere reads as null here and is loaded anew.
    if (!m_panel) {
        m_panel = MaskPanelView::loadFromNib();
        if (m_panel) {
            m_panel->setParent(this);
            // The panel covers the picture once shown: its moves come on to us.
            m_panel->setMouseTracking(true);
            // Hidden explicitly, since Qt would otherwise show the child together with this view.
            m_panel->hide();
            m_panel->setDelegate(this);
        }
    }
    if (m_panel)
        m_panel->setGeometry(rect());
    TrackingArea::clearTrackingAreas(this);
    TrackingArea::addTrackingAreaWithRect(this, rect(), TrackingArea::kHoverOptions);
}

void MaskImageView::setMaskAttr(const QColor &color, const QPixmap &icon, bool closeHidden) {
    // Without a panel the values are dropped, not kept for a later one.
    if (!m_panel)
        return;
    m_panel->setBackgroundColor(color);
    m_panel->setIconWithImage(icon);
    m_panel->setCloseHidden(closeHidden);
}

void MaskImageView::mouseEntered() {
    if (!m_panel)
        return;
    m_panel->raise();
    m_panel->show();
}

void MaskImageView::mouseExited() {
    if (m_panel)
        m_panel->hide();
}

void MaskImageView::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    m_toldPointerMoved = false;
    if (TrackingArea::isActive(this))
        mouseEntered();
}

void MaskImageView::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    mouseExited();
}

void MaskImageView::mousePressEvent(QMouseEvent *event) {
    event->accept();
    // Other buttons are accepted too, so they stop here without reaching the parent or the
    // delegate.
    if (event->button() != Qt::LeftButton)
        return;
    mouseExited();
    if (m_delegate)
        m_delegate->clickAction(this);
}

void MaskImageView::mouseMoveEvent(QMouseEvent *event) {
    QWidget::mouseMoveEvent(event);
    // The exchange yields false just once after enterEvent cleared the flag, so one entry posts
    // one notification however many moves follow.
    if (!std::exchange(m_toldPointerMoved, true))
        NotificationBus::shared().post(QString::fromLatin1(kPointerMovedOnto));
}

void MaskImageView::mouseDoubleClickEvent(QMouseEvent *event) {
    // The first click of the pair was reported already.
    event->accept();
}

void MaskImageView::closeAction(MaskPanelView *) {
    const BaseButton *close = m_panel ? m_panel->close() : nullptr;
    // A count of 1 passes and a count of 2 returns, so a double click closes once.
    if (close && close->clickCount() > 1)
        return;
    if (m_delegate)
        m_delegate->closeAction(this);
}

void MaskImageView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The panel covers the picture at every size, and so does the tracking.
    if (m_panel)
        m_panel->setGeometry(rect());
    TrackingArea::clearTrackingAreas(this);
    TrackingArea::addTrackingAreaWithRect(this, rect(), TrackingArea::kHoverOptions);
    updateTrackingAreas();
}

void MaskImageView::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    updateTrackingAreas();
}

bool MaskImageView::event(QEvent *event) {
    if (event->type() == TrackingArea::updateEventType()) {
        updateTrackingAreas();
        return true;
    }
    return QWidget::event(event);
}

void MaskImageView::updateTrackingAreas() {
    // This only hides: a view that slides under a still pointer waits for enterEvent to show its
    // panel.
    if (isPanelShown() && !TrackingArea::pointerInside(this))
        mouseExited();
}
