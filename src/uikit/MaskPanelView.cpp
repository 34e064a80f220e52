/*
 * Paints a coloured background and keeps two child widgets in place over it, a centred icon and a
 * close button. Setting the icon or resizing the panel runs layoutParts again, and a click on the
 * button goes to the delegate.
 */
#include "uikit/MaskPanelView.h"

#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/VyrotvMacMethod.h"

#include <QLabel>
#include <QPainter>

namespace {
// The comma expression registers the class during static initialisation; the bool exists only to
// make that call happen.
[[maybe_unused]] const bool maskPanelViewRegistered =
    (NibFactory::registerClass<MaskPanelView>(), true);
constexpr int kCloseSide = 20;
constexpr int kCloseMargin = 4;
} // namespace

MaskPanelView::MaskPanelView(QWidget *parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_close(new BaseButton(this)) {
    m_icon->setAlignment(Qt::AlignCenter);
    // Presses on the icon fall through to the panel, which leaves them unhandled, so they go on to
    // its parent.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_close->setImage(ImageRegistry::shared().imageNamed(QLatin1String(kCloseImageName)));
    m_close->cell()->setHoverImage(
        ImageRegistry::shared().imageNamed(QLatin1String(kCloseHoverImageName)));
    m_close->resize(kCloseSide, kCloseSide);
    connect(m_close, &QAbstractButton::clicked, this, &MaskPanelView::closeClicked);
    awakeFromNib();
}

MaskPanelView *MaskPanelView::loadFromNib() {
    return VyrotvMacMethod::loadFromNib<MaskPanelView>();
}

void MaskPanelView::awakeFromNib() {
    // The button stays hidden until setCloseHidden(false).
    m_close->hide();
}

void MaskPanelView::setBackgroundColor(const QColor &color) {
    m_background = color;
    update();
}

void MaskPanelView::setIconWithImage(const QPixmap &image) {
    m_icon->setPixmap(image);
    // Size in logical pixels: a 64x64 pixmap with device pixel ratio 2 takes 32x32.
    m_iconSize = image.isNull() ? QSize(0, 0) : image.deviceIndependentSize().toSize();
    layoutParts();
}

void MaskPanelView::setCloseHidden(bool hidden) {
    m_close->setVisible(!hidden);
}

void MaskPanelView::closeClicked() {
    if (m_delegate)
        m_delegate->closeAction(this);
}

void MaskPanelView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void MaskPanelView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void MaskPanelView::layoutParts() {
    // In a panel 200 wide, a 32 wide icon starts at (200 - 32) / 2 = 84 and the close button at
    // 200 - 20 - 4 = 176.
    m_icon->setGeometry(
        QRect(QPoint((width() - m_iconSize.width()) / 2, (height() - m_iconSize.height()) / 2),
              m_iconSize));
    m_close->move(width() - kCloseSide - kCloseMargin, kCloseMargin);
    // Keeps the button clickable where a large icon reaches under it.
    m_close->raise();
}
