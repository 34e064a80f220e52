/*
 * A button that paints itself from m_cell, which holds the images, the title and the hover flag.
 * Setters change the cell and ask for a repaint; paintEvent then lets the cell pick the image and
 * title for the pressed and enabled state. Hover is set on entering an active tracking area and
 * cleared on leaving, or when a move, resize or tracking update finds the pointer outside. The
 * press handlers keep m_clickCount, which decides whether a click is also reported as
 * singleClicked.
 */
#include "uikit/BaseButton.h"

#include "uikit/NibFactory.h"
#include "uikit/TrackingArea.h"
#include "uikit/VyrotvMacMethod.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr qreal kImageTitleGap = 4;
// The comma expression turns the registration into an initializer, so it runs during static
// initialization.
[[maybe_unused]] const bool baseButtonRegistered = (NibFactory::registerClass<BaseButton>(), true);
} // namespace

BaseButton::BaseButton(QWidget *parent) : QAbstractButton(parent) {
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    awakeFromNib();
    // A double click emits clicked twice but singleClicked once: the second click arrives with a
    // count of 2.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_clickCount <= 1)
            emit singleClicked();
    });
}

BaseButton::~BaseButton() {
    TrackingArea::clearTrackingAreas(this);
}

BaseButton *BaseButton::loadFromNib() {
    // Registers on the first call, so the class is known before loading even if the static above
    // has not been initialized yet.
    static const bool registered = (NibFactory::registerClass<BaseButton>(), true);
    Q_UNUSED(registered);
    return VyrotvMacMethod::loadFromNib<BaseButton>();
}

void BaseButton::awakeFromNib() {
    rebuildTrackingArea();
}

// Replaces every attribute of the title, so a colour given by setButtonColor is lost and has to be
// set again afterwards.
void BaseButton::setTitle(const QString &title) {
    AttributedString s(title);
    s.font = font();
    s.alignment = Qt::AlignHCenter;
    setAttributedTitle(s);
}

void BaseButton::setAttributedTitle(const AttributedString &title) {
    m_cell.attributedTitle = title;
    // The base class gets the plain string so that text() agrees with what is painted.
    QAbstractButton::setText(title.string());
    update();
}

void BaseButton::setImage(const QPixmap &image) {
    m_cell.image = image;
    update();
}

void BaseButton::setAlternateImage(const QPixmap &image) {
    m_cell.alternateImage = image;
    update();
}

void BaseButton::setImagePosition(ImagePosition position) {
    m_imagePosition = position;
    update();
}

void BaseButton::setButtonColor(BaseButton *button, const QColor &color) {
    if (!button)
        return;
    // Works on a copy of the present title, which keeps its text, font and alignment.
    AttributedString title = button->m_cell.attributedTitle;
    title.foregroundColor = color;
    button->setAttributedTitle(title);
}

void BaseButton::mouseEntered() {
    m_cell.setHover(true);
    update();
}

void BaseButton::mouseExited() {
    m_cell.setHover(false);
    update();
}

QSize BaseButton::sizeHint() const {
    // Image and title are combined by the larger extent, not the sum: a 16 x 16 image with a title
    // 50 wide and 15 high gives 58 x 19. With neither, the size stays invalid and 20 x 20 is
    // returned.
    QSize size = m_cell.image.isNull() ? QSize() : m_cell.image.deviceIndependentSize().toSize();
    if (!m_cell.attributedTitle.isEmpty()) {
        const QFontMetrics fm(m_cell.attributedTitle.font.value_or(font()));
        size = size.expandedTo(
            QSize(fm.horizontalAdvance(m_cell.attributedTitle.string()) + 8, fm.height() + 4));
    }
    return size.isValid() ? size : QSize(20, 20);
}

void BaseButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool highlighted = isDown();
    const bool enabled = isEnabled();
    const QPixmap image = m_cell.imageToDraw(highlighted, enabled);
    QRectF titleArea(rect());
    if (!image.isNull()) {
        // Scaled down proportionally when it does not fit; centred, or at the right edge.
        QSizeF size = image.deviceIndependentSize();
        // A 40 x 20 image in a 20 x 20 button shrinks to 20 x 10 and is drawn at y = 5; smaller
        // images are not enlarged.
        if (size.width() > width() || size.height() > height())
            size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
        const qreal x = m_imagePosition == ImagePosition::Right ? width() - size.width()
                                                                : (width() - size.width()) / 2;
        const QRectF target(QPointF(x, (height() - size.height()) / 2), size);
        painter.drawPixmap(target, image, QRectF(image.rect()));
        // In a button 100 wide a 16 wide image starts at 84, so the title's area ends at 80. A
        // centred image leaves the title the whole button, drawn over it.
        if (m_imagePosition == ImagePosition::Right)
            titleArea.setRight(target.left() - kImageTitleGap);
    }
    const AttributedString title = m_cell.titleToDraw(highlighted, enabled);
    title.draw(&painter, titleArea, palette().color(QPalette::ButtonText), font());
}

void BaseButton::enterEvent(QEnterEvent *event) {
    QAbstractButton::enterEvent(event);
    if (TrackingArea::isActive(this))
        mouseEntered();
}

void BaseButton::leaveEvent(QEvent *event) {
    QAbstractButton::leaveEvent(event);
    // Not tied to an active area as entering is, so the hover look cannot outlast the pointer.
    mouseExited();
}

void BaseButton::mousePressEvent(QMouseEvent *event) {
    // Set at the press because clicked is emitted later, at the release, and its handler reads the
    // count.
    m_clickCount = 1;
    QAbstractButton::mousePressEvent(event);
}

void BaseButton::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second press of a double click: the button still acts (as the platform's
    // button does), and handlers that want one action see the count of 2.
    m_clickCount = 2;
    // Goes straight to the base press handler: Qt's default double-click handling would call this
    // class's mousePressEvent and put the count back to 1.
    QAbstractButton::mousePressEvent(event);
}

void BaseButton::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    // The area covers the whole button, so it is rebuilt at the new size before the pointer is
    // checked.
    rebuildTrackingArea();
    updateTrackingAreas();
}

void BaseButton::moveEvent(QMoveEvent *event) {
    QAbstractButton::moveEvent(event);
    // A button can move away from under a resting pointer.
    updateTrackingAreas();
}

bool BaseButton::event(QEvent *event) {
    if (event->type() == TrackingArea::updateEventType()) {
        updateTrackingAreas();
        return true;
    }
    return QAbstractButton::event(event);
}

void BaseButton::rebuildTrackingArea() {
    TrackingArea::clearTrackingAreas(this);
    TrackingArea::addTrackingAreaWithRect(this, QRect(QPoint(0, 0), size()),
                                          TrackingArea::kHoverOptions);
}

void BaseButton::updateTrackingAreas() {
    // Only ever ends a hover; starting one is left to enterEvent.
    if (m_cell.hover() && !TrackingArea::pointerInside(this))
        mouseExited();
}
