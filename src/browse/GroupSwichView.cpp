/*
 * Shows one headline and switches it between the rest and hover looks by rewriting palettes and
 * the icon. Enter and leave events drive the switch; an update event covers the case where the
 * slot moves away from a still pointer, and m_hover tells it whether there is a hover look to
 * undo. A left press goes to the delegate at once, without waiting for the release.
 */
#include "browse/GroupSwichView.h"

#include "browse/ElidedLabel.h"

#include "uikit/TrackingArea.h"

#include <QMouseEvent>

namespace {
constexpr int kInset = 12;
constexpr int kIconGap = 8;
} // namespace

GroupSwichView::GroupSwichView(QWidget *parent) : QWidget(parent) {
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title = new ElidedLabel(this);
    QFont font;
    font.setPixelSize(14);
    m_title->setFont(font);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
}

GroupSwichView::~GroupSwichView() {
    TrackingArea::clearTrackingAreas(this);
}

void GroupSwichView::awakeFromNib() {
    setLook(restColor(), textColor(), m_norImage);
    // Clearing first makes a repeated call replace the tracking area instead of adding a second
    // one.
    TrackingArea::clearTrackingAreas(this);
    TrackingArea::addTrackingAreaWithRect(this, rect(), TrackingArea::kHoverOptions);
}

void GroupSwichView::setAttr(const QPixmap &norImage, const QPixmap &hovImage) {
    m_norImage = norImage;
    m_hovImage = hovImage;
    // The icons may be set while the pointer is already over the slot, so the picture follows
    // underMouse() and is not always the normal one.
    m_icon->setPixmap(underMouse() ? m_hovImage : m_norImage);
}

void GroupSwichView::setLook(const QColor &background, const QColor &text, const QPixmap &icon) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, text);
    m_title->setPalette(titlePalette);
    m_icon->setPixmap(icon);
}

void GroupSwichView::mouseEntered() {
    m_hover = true;
    setLook(hoverColor(), Qt::black, m_hovImage);
}

void GroupSwichView::mouseExited() {
    m_hover = false;
    setLook(restColor(), textColor(), m_norImage);
}

void GroupSwichView::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    if (TrackingArea::isActive(this))
        mouseEntered();
}

void GroupSwichView::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    mouseExited();
}

bool GroupSwichView::event(QEvent *event) {
    // The page moved this headline from under a pointer that did not move: Qt sends no
    // leave, so it looks where the pointer is.
    if (event->type() == TrackingArea::updateEventType()) {
        // This only ends a hover. A slot that moves under a still pointer is not lit here.
        if (m_hover && !TrackingArea::pointerInside(this))
            mouseExited();
        return true;
    }
    return QWidget::event(event);
}

void GroupSwichView::mousePressEvent(QMouseEvent *event) {
    // The base handler is not called, so the press stays accepted and does not travel on to the
    // group, whichever button it was.
    if (event->button() != Qt::LeftButton)
        return;
    if (m_delegate)
        m_delegate->clickAction(this);
}

void GroupSwichView::mouseDoubleClickEvent(QMouseEvent *) {
    // The second press of a double click does nothing.
}

void GroupSwichView::resizeEvent(QResizeEvent *) {
    m_icon->setGeometry(kInset, (height() - kIconSide) / 2, kIconSide, kIconSide);
    // The title starts at 12 + 16 + 8 = 36 and keeps 12 free on the right: 152 wide in a slot of
    // 200, and 0 once the slot is 48 or narrower.
    const int left = kInset + kIconSide + kIconGap;
    m_title->setGeometry(left, 0, std::max(0, width() - left - kInset), height());
}
