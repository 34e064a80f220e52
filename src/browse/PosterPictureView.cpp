#include "browse/PosterPictureView.h"

#include "uikit/WebCacheImageView.h"

#include <QPainter>
#include <QPainterPath>

PosterPictureView::PosterPictureView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_loader = new WebCacheImageView(this);
    m_loader->hide();
    m_loader->setWebCacheDelegate(this);
    m_fadeAnimation.setStartValue(0.0);
    m_fadeAnimation.setEndValue(1.0);
    m_fadeAnimation.setDuration(kFadeMilliseconds);
    connect(&m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_fade = v.toReal();
        update();
        emit displayChanged();
    });
    connect(&m_fadeAnimation, &QVariantAnimation::finished, this, [this] {
        m_previous = QPixmap();
        m_fade = 1.0;
        update();
        emit displayChanged();
    });
}

PosterPictureView::~PosterPictureView() {
    cancelWebImageLoad();
}

void PosterPictureView::setImage(const QPixmap &image) {
    m_fadeAnimation.stop();
    m_previous = QPixmap();
    m_fade = 1.0;
    m_image = image;
    update();
    emit displayChanged();
}

void PosterPictureView::setCornerRadius(qreal radius) {
    m_cornerRadius = radius;
    update();
    emit displayChanged();
}

void PosterPictureView::setCircle(bool circle) {
    m_circle = circle;
    update();
    emit displayChanged();
}

QUrl PosterPictureView::escapedURL(const QString &text) {
    if (text.trimmed().isEmpty())
        return {};
    // Tolerant parsing encodes spaces, non-ASCII text and stray "%" signs but keeps
    // well-formed %XX escapes, so a URL the service already escaped is sent unchanged.
    QUrl url(text.trimmed(), QUrl::TolerantMode);
    return url.isValid() ? url : QUrl();
}

void PosterPictureView::setImageURL(const QUrl &url) {
    if (!url.isValid() || url.isEmpty()) {
        cancelWebImageLoad();
        return;
    }
    m_loader->setImageURL(url);
}

void PosterPictureView::showPicture(const QPixmap &placeholder, const QString &urlText) {
    cancelWebImageLoad();
    setImage(placeholder);
    if (const QUrl url = escapedURL(urlText); !url.isEmpty())
        setImageURL(url);
}

QUrl PosterPictureView::imageURL() const {
    return m_loader->imageURL();
}

void PosterPictureView::cancelWebImageLoad() {
    m_loader->cancelWebImageLoad();
}

void PosterPictureView::imageViewDownloadImageSuccessed(WebCacheImageView *, const QImage &image,
                                                        const QByteArray &) {
    if (image.isNull()) {
        emit imageLoaded(false);
        return;
    }
    m_fadeAnimation.stop();
    m_previous = m_fadesIn ? m_image : QPixmap();
    m_image = QPixmap::fromImage(image);
    m_fade = m_fadesIn ? 0.0 : 1.0;
    if (m_fadesIn)
        m_fadeAnimation.start();
    update();
    emit displayChanged();
    emit imageLoaded(true);
}

void PosterPictureView::imageViewDownloadImageFailed(WebCacheImageView *) {
    emit imageLoaded(false);
}

namespace {

void drawFilled(QPainter &painter, const QPixmap &pixmap, const QRectF &target, qreal opacity) {
    if (pixmap.isNull() || opacity <= 0)
        return;
    const QSizeF source = pixmap.deviceIndependentSize();
    if (source.isEmpty())
        return;
    // Fill the area and crop what overflows, centred.
    const qreal scale =
        std::max(target.width() / source.width(), target.height() / source.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2,
                      shown.width(), shown.height());
    const qreal ratio = pixmap.devicePixelRatio();
    painter.setOpacity(opacity);
    painter.drawPixmap(target, pixmap, QRectF(from.topLeft() * ratio, from.size() * ratio));
}

} // namespace

QPixmap PosterPictureView::scaledImage() {
    if (m_image.isNull() || size().isEmpty())
        return {};
    if (m_scaledKey == m_image.cacheKey() && m_scaledSize == size() && !m_scaled.isNull())
        return m_scaled;
    const qreal ratio = devicePixelRatioF();
    QPixmap scaled(size() * ratio);
    scaled.setDevicePixelRatio(ratio);
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawFilled(painter, m_image, QRectF(QPointF(0, 0), QSizeF(size())), 1.0);
    painter.end();
    m_scaled = scaled;
    m_scaledKey = m_image.cacheKey();
    m_scaledSize = size();
    return m_scaled;
}

void PosterPictureView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = rect();
    if (m_circle || m_cornerRadius > 0) {
        QPainterPath clip;
        if (m_circle)
            clip.addEllipse(area);
        else
            clip.addRoundedRect(area, m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
    }
    if (m_circle) {
        painter.fillRect(area, QColor(230, 230, 230));
    }
    drawFilled(painter, m_previous, area, 1.0);
    const QPixmap image = scaledImage();
    if (!image.isNull()) {
        painter.setOpacity(m_fade);
        painter.drawPixmap(QPointF(0, 0), image);
    }
}
