#include "browse/PosterPictureView.h"

#include "platform/HttpClient.h"

#include <QPainter>
#include <QPainterPath>

PosterPictureView::PosterPictureView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fadeAnimation.setStartValue(0.0);
    m_fadeAnimation.setEndValue(1.0);
    m_fadeAnimation.setDuration(kFadeMilliseconds);
    connect(&m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_fade = v.toReal();
        update();
    });
    connect(&m_fadeAnimation, &QVariantAnimation::finished, this, [this] {
        m_previous = QPixmap();
        m_fade = 1.0;
        update();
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
}

void PosterPictureView::setCornerRadius(qreal radius) {
    m_cornerRadius = radius;
    update();
}

void PosterPictureView::setCircle(bool circle) {
    m_circle = circle;
    update();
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
    cancelWebImageLoad();
    if (!url.isValid() || url.isEmpty())
        return;
    m_loadingUrl = url;
    const quint64 serial = ++m_loadSerial;
    HttpRequest request;
    request.url = url;
    QPointer<PosterPictureView> self(this);
    m_task = HttpClient::shared().start(request, [self, serial](const HttpResponse &response) {
        if (!self || self->m_loadSerial != serial)
            return;
        self->finishLoad(response.body, !response.error.isError());
    });
}

void PosterPictureView::cancelWebImageLoad() {
    ++m_loadSerial;
    m_loadingUrl = QUrl();
    if (m_task)
        m_task->cancel();
    m_task = nullptr;
}

void PosterPictureView::finishLoad(const QByteArray &bytes, bool success) {
    m_task = nullptr;
    m_loadingUrl = QUrl();
    if (!success) {
        emit imageLoaded(false);
        return;
    }
    QPixmap picture;
    picture.loadFromData(bytes);
    m_previous = m_image;
    m_image = picture;
    m_fade = 0.0;
    m_fadeAnimation.stop();
    m_fadeAnimation.start();
    update();
    emit imageLoaded(!picture.isNull());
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
    drawFilled(painter, m_image, area, m_fade);
}
