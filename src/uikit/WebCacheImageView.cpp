/*
 * Shows a picture loaded by URL and cross-fades from the old one to the new. A new URL drops the
 * running load and starts a request with this view as its delegate; both callbacks first compare
 * the answering request with the running one. On success the load is forgotten, the fade begins
 * and then the view's own delegate is told. The animation only schedules repaints, and the
 * painting code reads its current value to mix the two pictures.
 */
#include "uikit/WebCacheImageView.h"

#include "uikit/OTWebImageDownloadRequest.h"

#include <QPainter>
#include <QVariantAnimation>

WebCacheImageView::WebCacheImageView(QWidget *parent) : QWidget(parent) {
    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(kFadeDurationMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // The old picture is invisible by now, so its memory is let go.
        m_previous = QImage();
        update();
    });
}

WebCacheImageView::~WebCacheImageView() {
    cancelWebImageLoad();
}

void WebCacheImageView::setImageURL(const QUrl &url) {
    cancelWebImageLoad();
    m_load = new OTWebImageDownloadRequest(url, this);
    // The pointer and the delegate are both set before the start, because an answer given inside
    // start() must reach this view and match m_load.
    m_load->setDelegate(this);
    m_load->start(); // a picture still decoded is answered, and the load forgotten, in here
}

QUrl WebCacheImageView::imageURL() const {
    return m_load ? m_load->URL() : QUrl();
}

void WebCacheImageView::cancelWebImageLoad() {
    if (!m_load)
        return;
    // The delegate comes off before the cancel, so nothing the request does while cancelling can
    // call back into this view.
    m_load->setDelegate(nullptr);
    m_load->cancel();
    forgetLoad();
}

void WebCacheImageView::forgetLoad() {
    // A load may be forgotten from inside its own callback: it goes later.
    if (m_load)
        m_load->deleteLater();
    m_load = nullptr;
}

WebCacheImageViewDelegate *WebCacheImageView::webCacheDelegate() const {
    // A delegate that is a QObject reads as null once destroyed. Any other delegate is a bare
    // pointer, which must be reset before it dies.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void WebCacheImageView::setWebCacheDelegate(WebCacheImageViewDelegate *delegate) {
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

void WebCacheImageView::otWebImageDownloadRequestDownloadSuccessed(
    OTWebImageDownloadRequest *request, const QByteArray &data, bool) {
    if (request != m_load)
        return; // an earlier load's answer
    // The load delivers only bytes that decoded, and the picture they decoded to.
    const QImage image = request->image();
    // Forgotten before the delegate is told: a delegate that sets a new URL from its callback
    // starts a load that nothing here clears afterwards.
    forgetLoad();
    fadeTo(image);
    if (auto *d = webCacheDelegate())
        d->imageViewDownloadImageSuccessed(this, image, data);
}

void WebCacheImageView::otWebImageDownloadRequestFailed(OTWebImageDownloadRequest *request,
                                                        const HttpError &) {
    if (request != m_load)
        return;
    forgetLoad();
    if (auto *d = webCacheDelegate())
        d->imageViewDownloadImageFailed(this);
}

void WebCacheImageView::setImage(const QImage &image) {
    m_fade->stop();
    // Stopping a fade midway emits no finished signal, so the old picture must be dropped here.
    m_previous = QImage();
    m_image = image;
    update();
}

void WebCacheImageView::fadeTo(const QImage &image) {
    m_fade->stop();
    // A fade that interrupts another starts from the newest picture at full strength, not from the
    // mixture on screen.
    m_previous = m_image;
    m_image = image;
    m_fade->start();
    update();
}

bool WebCacheImageView::isFading() const {
    return m_fade->state() == QAbstractAnimation::Running;
}

void WebCacheImageView::setImageScaling(Scaling scaling) {
    m_scaling = scaling;
    update();
}

QRectF WebCacheImageView::targetRect(const QImage &image) const {
    const QSizeF bounds = size();
    QSizeF drawn = image.size();
    switch (m_scaling) {
    case Scaling::AxesIndependently:
        drawn = bounds;
        break;
    case Scaling::ProportionallyDown:
        // A 400x200 picture in a 100x100 view becomes 100x50 and is placed at (0, 25); a 50x50 one
        // keeps its size.
        if (drawn.width() > bounds.width() || drawn.height() > bounds.height())
            drawn.scale(bounds, Qt::KeepAspectRatio);
        break;
    case Scaling::ProportionallyUpOrDown:
        drawn.scale(bounds, Qt::KeepAspectRatio);
        break;
    case Scaling::None:
        break;
    }
    return QRectF(
        QPointF((bounds.width() - drawn.width()) / 2, (bounds.height() - drawn.height()) / 2),
        drawn);
}

void WebCacheImageView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A quarter of the way through, the old picture is drawn at 0.75 and the new one at 0.25.
    const double t = isFading() ? m_fade->currentValue().toDouble() : 1.0;
    if (!m_previous.isNull() && t < 1.0) {
        painter.setOpacity(1.0 - t);
        painter.drawImage(targetRect(m_previous), m_previous);
    }
    if (!m_image.isNull()) {
        painter.setOpacity(t);
        painter.drawImage(targetRect(m_image), m_image);
    }
}
