/*
 * Draws one value of a filter row and passes presses on to the row, which decides whether the
 * choice moves. The constructor sizes the widget from its text; afterwards the button switches
 * between clear, hovered and chosen looks by changing two colours. The chosen flag blocks hover
 * and further presses, so a chosen button keeps its look until the row calls setIsChoose(false).
 */
#include "search/LibViewConditionFilterButton.h"

#include "uikit/DesignGeometry.h"
#include "uikit/TrackingArea.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

LibViewConditionFilterButton::LibViewConditionFilterButton(const QString &text,
                                                           const QColor &buttonColor,
                                                           const QColor &textColor, QWidget *parent,
                                                           const LibFilterLayout::Measure &measure)
    : QWidget(parent) {
    const qreal width = measure ? measure(text, kTextLineHeight)
                                : LibFilterLayout::measureText(text, kTextLineHeight);
    // Kept unrounded for the row's layout, while the widget itself gets whole pixels: a text 24.5
    // wide gives 36.5 here.
    m_frameWidth = width + kHorizontalPadding;
    resize(DesignGeometry::toPixels(QRectF(0, 0, m_frameWidth, kHeight)).size());
    setButtonColor(buttonColor);

    m_btnText = new QLabel(this);
    m_btnText->setTextFormat(Qt::PlainText);
    m_btnText->setText(text);
    m_btnText->setFont(LibFilterLayout::font());
    // Presses on the text must reach the button beneath, not stop at the label.
    m_btnText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_btnText->setFocusPolicy(Qt::NoFocus);
    DesignGeometry::setFrame(m_btnText, QRectF(4, 4, width + 7, 14));
    // Needs m_btnText, so it has to come after the label is created.
    setTextColor(textColor);

    TrackingArea::addTrackingAreaWithRect(this, rect(), TrackingArea::kHoverOptions);
    setCursor(Qt::PointingHandCursor);
}

LibViewConditionFilterButton::~LibViewConditionFilterButton() {
    TrackingArea::clearTrackingAreas(this);
}

void LibViewConditionFilterButton::setButtonColor(const QColor &color) {
    m_buttonColor = color;
    update();
}

void LibViewConditionFilterButton::setTextColor(const QColor &color) {
    QPalette palette = m_btnText->palette();
    palette.setColor(QPalette::WindowText, color);
    m_btnText->setPalette(palette);
}

QColor LibViewConditionFilterButton::textColor() const {
    return m_btnText->palette().color(QPalette::WindowText);
}

QString LibViewConditionFilterButton::text() const {
    return m_btnText->text();
}

void LibViewConditionFilterButton::setIsChoose(bool choose) {
    m_isChoose = choose;
    setButtonColor(choose ? orange() : QColor(Qt::transparent));
    setTextColor(choose ? QColor(Qt::white) : valueGrey());
}

// Does nothing when already chosen or without a row to ask. The colours change only after the row
// agrees, so a refused press leaves the button as it was.
void LibViewConditionFilterButton::mouseDown() {
    LibViewConditionFilterButtonDelegate *row = delegate();
    if (m_isChoose || !row)
        return;
    if (row->clearOtherButtonChoosed(m_buttonIndex)) {
        setButtonColor(orange());
        setTextColor(Qt::white);
        m_isChoose = true;
    }
}

void LibViewConditionFilterButton::mouseEntered() {
    if (m_isChoose)
        return;
    setButtonColor(hoverGrey());
    setTextColor(Qt::white);
}

void LibViewConditionFilterButton::mouseExited() {
    if (m_isChoose)
        return;
    setButtonColor(Qt::transparent);
    setTextColor(valueGrey());
}

bool LibViewConditionFilterButton::event(QEvent *event) {
    // Enter counts only while the tracking area is active, but Leave is handled regardless, so a
    // hover look cannot remain after the pointer has gone.
    if (event->type() == QEvent::Enter && TrackingArea::isActive(this))
        mouseEntered();
    else if (event->type() == QEvent::Leave)
        mouseExited();
    return QWidget::event(event);
}

void LibViewConditionFilterButton::paintEvent(QPaintEvent *) {
    // Fully transparent means the unchosen look: no field is painted and only the label shows.
    if (m_buttonColor.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_buttonColor);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

void LibViewConditionFilterButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        mouseDown();
}
