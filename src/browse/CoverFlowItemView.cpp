#include "browse/CoverFlowItemView.h"

#include "browse/ElidedLabel.h"
#include "browse/PosterPictureView.h"

#include "uikit/NibFactory.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kTitleInset = 16;
} // namespace

CoverFlowItemView::CoverFlowItemView(QWidget *parent) : QWidget(parent) {
    resize(size());
    // The carousel draws a banner in perspective again for every change of its look, so
    // pictures show at once rather than over the frames of a fade.
    m_pic = new PosterPictureView(this);
    m_pic->setFadesIn(false);
    // The carousel keeps the banner as drawn: the cut picture is not kept a second time.
    m_pic->setKeepsCut(false);
    m_icon = new PosterPictureView(this);
    m_icon->setFadesIn(false);
    m_icon->setKeepsCut(false);
    m_titleView = new QWidget(this);
    m_titleView->setAutoFillBackground(true);
    QPalette strip = m_titleView->palette();
    strip.setColor(QPalette::Window, QColor(0, 0, 0, 140));
    m_titleView->setPalette(strip);
    m_title = new ElidedLabel(m_titleView);
    QFont font;
    font.setPixelSize(18);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette text = m_title->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(text);
    m_titleView->hide();
    connect(m_pic, &PosterPictureView::displayChanged, this, &CoverFlowItemView::needsDisplay);
    connect(m_icon, &PosterPictureView::displayChanged, this, &CoverFlowItemView::needsDisplay);
}

CoverFlowItemView *CoverFlowItemView::loadFromNib() {
    // Registered on first use: a static library's initializers may never run.
    static const bool registered = (NibFactory::registerClass<CoverFlowItemView>(), true);
    Q_UNUSED(registered);
    return NibFactory::load<CoverFlowItemView>();
}

void CoverFlowItemView::awakeFromNib() {
    setMaskLayer();
}

void CoverFlowItemView::setMaskLayer() {
    // Clear, black, black, clear from top to bottom, inside the rounded corners. The banners
    // are all of one size, so they share the mask made last.
    static QImage shared;
    m_maskSize = QWidget::size();
    if (shared.size() != m_maskSize) {
        shared = QImage(m_maskSize, QImage::Format_Alpha8);
        shared.fill(Qt::transparent);
        QPainter painter(&shared);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, m_maskSize.height());
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(kFadeFraction, Qt::black);
        gradient.setColorAt(1 - kFadeFraction, Qt::black);
        gradient.setColorAt(1, Qt::transparent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(m_maskSize)), kCornerRadius,
                                kCornerRadius);
    }
    m_mask = shared;
}

QImage CoverFlowItemView::layerImage(qreal devicePixelRatio) {
    QImage image(QWidget::size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    render(&image);
    if (!m_mask.isNull()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(m_maskSize)), m_mask);
    }
    return image;
}

void CoverFlowItemView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void CoverFlowItemView::resizeEvent(QResizeEvent *) {
    m_pic->setGeometry(rect());
    m_icon->setGeometry(width() - kBadgeWidth, 0, kBadgeWidth, kBadgeHeight);
    m_titleView->setGeometry(0, height() - kTitleStripHeight, width(), kTitleStripHeight);
    m_title->setGeometry(kTitleInset, 0, width() - 2 * kTitleInset, kTitleStripHeight);
}
