#include "browse/PosterPictureView.h"

#include "uikit/PictureDecoder.h"
#include "uikit/WebCacheImageView.h"

#include <QCache>
#include <QHashFunctions>
#include <QPainter>
#include <QPainterPath>

namespace {

// Cut pictures no view shows any more are kept up to this many bytes (some 20 posters).
constexpr qsizetype kKeptCutBytes = 6 * 1024 * 1024;

// Keys of loaded pictures and of given pixmaps come from two counters: one bit tells them apart.
constexpr qint64 kGivenPixmap = qint64(1) << 62;

struct CutKey {
    qint64 picture;
    QSize size;
    qreal ratio;
    qreal radius;
    bool circle;
    bool operator==(const CutKey &o) const {
        return picture == o.picture && size == o.size && ratio == o.ratio && radius == o.radius &&
               circle == o.circle;
    }
};

size_t qHash(const CutKey &k, size_t seed = 0) {
    return qHashMulti(seed, k.picture, k.size.width(), k.size.height(), k.ratio, k.radius,
                      k.circle);
}

QCache<CutKey, QPixmap> &cutPictures() {
    static QCache<CutKey, QPixmap> cache(kKeptCutBytes);
    return cache;
}

qint64 givenKey(const QPixmap &pixmap) {
    return pixmap.isNull() ? 0 : (pixmap.cacheKey() | kGivenPixmap);
}

} // namespace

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
        endFade();
        update();
        emit displayChanged();
    });
}

PosterPictureView::~PosterPictureView() {
    cancelWebImageLoad();
}

void PosterPictureView::endFade() {
    m_fadeAnimation.stop();
    m_previous = QPixmap();
    m_previousKey = 0;
    m_fade = 1.0;
}

void PosterPictureView::setImage(const QPixmap &image) {
    endFade();
    stopTakingBack();
    m_image = image;
    m_imageKey = givenKey(image);
    m_imageBytes.clear();
    m_letGo = false;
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

qsizetype PosterPictureView::keptCutBytes() {
    return cutPictures().totalCost();
}

void PosterPictureView::releaseKeptCuts() {
    cutPictures().clear();
}

QPixmap PosterPictureView::image() const {
    return m_image;
}

void PosterPictureView::letGoOfPicturesIn(QWidget *page) {
    if (!page)
        return;
    const auto views = page->findChildren<PosterPictureView *>();
    for (PosterPictureView *view : views)
        view->letGoOfPicture();
    PictureDecoder::releaseUnused();
}

void PosterPictureView::letGoOfPicture() {
    if (m_letGo) {
        stopTakingBack(); // out of sight again before its picture came back
        return;
    }
    if (m_imageBytes.isEmpty() || m_image.isNull())
        return;
    // A fade under way ends: the picture that was fading in is the one kept.
    endFade();
    m_image = QPixmap();
    m_imageKey = 0;
    m_loader->setImage(QImage());
    m_letGo = true;
}

void PosterPictureView::takePictureBack() {
    if (m_takingBack)
        return;
    // Still decoded for another view: drawn at once.
    if (const QImage known = PictureDecoder::decoded(m_imageBytes); !known.isNull()) {
        showPictureTakenBack(known);
        return;
    }
    // Decoded aside like any picture; the view draws nothing where it was meanwhile (a few
    // milliseconds for a poster) rather than flash its placeholder, and then the picture
    // whole, with no fade, as it was when the page went out of sight.
    m_takingBack = true;
    const quint64 ticket = ++m_takeBackTicket;
    PictureDecoder::decodeAside(m_imageBytes, this, [this, ticket](const QImage &image) {
        if (ticket != m_takeBackTicket)
            return;
        m_takingBack = false;
        showPictureTakenBack(image);
        update();
        emit displayChanged();
    });
}

void PosterPictureView::showPictureTakenBack(const QImage &image) {
    m_letGo = false;
    if (image.isNull())
        return;
    m_image = QPixmap::fromImage(image);
    m_imageKey = image.cacheKey() & ~kGivenPixmap;
    m_loader->setImage(image);
}

void PosterPictureView::stopTakingBack() {
    ++m_takeBackTicket;
    m_takingBack = false;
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
                                                        const QByteArray &data) {
    if (image.isNull()) {
        emit imageLoaded(false);
        return;
    }
    m_fadeAnimation.stop();
    stopTakingBack();
    m_previous = m_fadesIn ? m_image : QPixmap();
    m_previousKey = m_fadesIn ? m_imageKey : 0;
    m_image = QPixmap::fromImage(image);
    m_imageKey = image.cacheKey() & ~kGivenPixmap;
    m_imageBytes = data;
    m_letGo = false;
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

namespace {

void clipTo(QPainter &painter, const QRectF &area, qreal radius, bool circle) {
    if (!circle && radius <= 0)
        return;
    QPainterPath clip;
    if (circle)
        clip.addEllipse(area);
    else
        clip.addRoundedRect(area, radius, radius);
    painter.setClipPath(clip);
}

} // namespace

QPixmap PosterPictureView::cut(const QPixmap &picture, qint64 key) const {
    if (picture.isNull() || size().isEmpty())
        return {};
    const qreal ratio = devicePixelRatioF();
    const CutKey cacheKey{key, size(), ratio, m_cornerRadius, m_circle};
    if (const QPixmap *known = cutPictures().object(cacheKey))
        return *known;
    QPixmap cut(size() * ratio);
    cut.setDevicePixelRatio(ratio);
    cut.fill(Qt::transparent);
    QPainter painter(&cut);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    clipTo(painter, area, m_cornerRadius, m_circle);
    drawFilled(painter, picture, area, 1.0);
    painter.end();
    if (m_keepsCut) {
        const qsizetype bytes = qsizetype(cut.width()) * cut.height() * cut.depth() / 8;
        cutPictures().insert(cacheKey, new QPixmap(cut), bytes);
    }
    return cut;
}

void PosterPictureView::paintEvent(QPaintEvent *) {
    // A view that let go of its picture while out of sight has it decoded again.
    if (m_letGo)
        takePictureBack();
    QPainter painter(this);
    if (m_circle) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.save();
        clipTo(painter, rect(), m_cornerRadius, m_circle);
        painter.fillRect(rect(), QColor(230, 230, 230));
        painter.restore();
    }
    // The pictures come cut to the view with their corners: each is one copy.
    if (const QPixmap previous = cut(m_previous, m_previousKey); !previous.isNull())
        painter.drawPixmap(QPointF(0, 0), previous);
    if (const QPixmap image = cut(m_image, m_imageKey); !image.isNull()) {
        painter.setOpacity(m_fade);
        painter.drawPixmap(QPointF(0, 0), image);
    }
}
