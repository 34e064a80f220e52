/*
 * Turns pointer events over a text or picture into a colour change and a click report. Hover
 * starts once updateTrackingArea has registered a rect; event() then drives mouseEntered and
 * mouseExited, which keep m_hover and the text colour in step. A left press goes to the delegate
 * if it answers clicks.
 */
#include "browse/TitleItemView.h"

#include "browse/ElidedLabel.h"
#include "browse/PosterPictureView.h"
#include "uikit/TrackingArea.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>

TitleItemView::TitleItemView(QWidget *parent) : QWidget(parent) {
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Presses on the text go to this view, not to the label.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pic = new PosterPictureView(this);
    m_pic->hide();
    setTextColor(normalColor());
    setCursor(Qt::PointingHandCursor);
}

TitleItemView::~TitleItemView() {
    TrackingArea::clearTrackingAreas(this);
}

void TitleItemView::setTextColor(const QColor &color) {
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, color);
    m_name->setPalette(palette);
}

void TitleItemView::mouseEntered() {
    m_hover = true;
    setTextColor(Qt::black);
}

void TitleItemView::mouseExited() {
    m_hover = false;
    setTextColor(normalColor());
}

void TitleItemView::updateTrackingArea(const QRect &rect) {
    // The new rect replaces the earlier ones instead of adding to them.
    TrackingArea::clearTrackingAreas(this);
    TrackingArea::addTrackingAreaWithRect(this, rect, TrackingArea::kHoverOptions);
}

bool TitleItemView::event(QEvent *event) {
    // Entering needs a tracked area but leaving needs just m_hover, so the colour is restored even
    // if the area was cleared meanwhile. The update event covers a pointer that is no longer
    // inside although no Leave came.
    const bool tracked = !TrackingArea::trackingAreas(this).isEmpty();
    if (event->type() == QEvent::Enter && tracked && TrackingArea::isActive(this))
        mouseEntered();
    else if (event->type() == QEvent::Leave && m_hover)
        mouseExited();
    else if (event->type() == TrackingArea::updateEventType() && m_hover &&
             !TrackingArea::pointerInside(this))
        mouseExited();
    return QWidget::event(event);
}

void TitleItemView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The normal colour comes back before the delegate acts, and stays until the pointer enters
    // again.
    mouseExited();
    if (m_delegate && m_delegate->answersItemClickAction())
        m_delegate->itemClickAction(this);
}

void TitleItemView::mouseDoubleClickEvent(QMouseEvent *) {
    // The second press of a double click does nothing.
}

void TitleItemView::resizeEvent(QResizeEvent *) {
    m_name->setGeometry(rect());
    m_pic->setGeometry(rect());
}
