/*
 * Lays out three small window buttons in a strip and swaps the close and minimise images together
 * as the pointer enters or leaves the strip as a whole. The four pixmaps are loaded once in the
 * constructor, and mouseEntered and mouseExited just choose between them. Both click actions act
 * on the enclosing window and then return to the normal images.
 */
#include "app/TopSystemView.h"

#include "app/ImageButton.h"
#include "app/MainWindow.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/TrackingArea.h"

namespace {
constexpr int kButtonSide = 16;
constexpr int kGap = 8;
} // namespace

TopSystemView::TopSystemView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TopSystemView"));
    ImageRegistry &images = ImageRegistry::shared();
    m_closeNorImage = images.imageNamed(QString::fromLatin1(kCloseNor));
    m_closeHovImage = images.imageNamed(QString::fromLatin1(kCloseHov));
    m_minNorImage = images.imageNamed(QString::fromLatin1(kMinNor));
    m_minHovImage = images.imageNamed(QString::fromLatin1(kMinHov));

    // Left to right: minimise, maximise, close.
    m_minButton = new ImageButton(this);
    m_minButton->setObjectName(QStringLiteral("minButton"));
    m_minButton->setToolTip(QStringLiteral("最小化"));
    m_maxButton = new BaseButton(this);
    m_maxButton->setObjectName(QStringLiteral("maxButton"));
    m_closeButton = new ImageButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setToolTip(QStringLiteral("关闭"));
    int x = 0;
    for (QWidget *b :
         {static_cast<QWidget *>(m_minButton.data()), static_cast<QWidget *>(m_maxButton.data()),
          static_cast<QWidget *>(m_closeButton.data())}) {
        // With a side of 16 and a gap of 8 the buttons start at 0, 24 and 48.
        b->setGeometry(x, 0, kButtonSide, kButtonSide);
        x += kButtonSide + kGap;
    }
    // After the loop x is 72, so dropping the last gap gives a strip 64 wide.
    resize(x - kGap, kButtonSide);

    connect(m_closeButton, &QAbstractButton::clicked, this, &TopSystemView::closeButtonAction);
    connect(m_minButton, &QAbstractButton::clicked, this, &TopSystemView::minButtonAction);
    m_maxButton->cell()->setDisableImage(images.imageNamed(QString::fromLatin1(kMaxDisabled)));
    m_maxButton->setEnabled(false);
    // Gives both buttons their first image; until this call they have none from this class.
    mouseExited();
    setAttribute(Qt::WA_Hover);
    // This has to follow the resize, because rect() is read here and would otherwise miss the
    // final size.
    TrackingArea::addTrackingAreaWithRect(this, rect(), TrackingArea::kHoverOptions);
}

TopSystemView::~TopSystemView() {
    TrackingArea::clearTrackingAreas(this);
}

void TopSystemView::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    // Entering shows the hover look only while tracking is active, but leaving resets it
    // unconditionally, so the look can't stick.
    if (TrackingArea::isActive(this))
        mouseEntered();
}

void TopSystemView::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    mouseExited();
}

void TopSystemView::mouseEntered() {
    m_closeButton->setImage(m_closeHovImage);
    m_minButton->setImage(m_minHovImage);
}

void TopSystemView::mouseExited() {
    m_closeButton->setImage(m_closeNorImage);
    m_minButton->setImage(m_minNorImage);
}

void TopSystemView::closeButtonAction() {
    if (QWidget *w = window())
        w->close();
    // Resets the images by hand, since a leave event may not arrive when the window disappears
    // from under the pointer.
    mouseExited();
}

void TopSystemView::minButtonAction() {
    if (auto *w = qobject_cast<MainWindow *>(window()))
        w->miniaturize();
    else if (QWidget *other = window())
        other->showMinimized();
    mouseExited();
}
