/*
 * Turns image names into pixmaps drawn from SVG resources and keeps the results in memory. A first
 * request goes from resourcePath through a QSvgRenderer into m_cache, and later ones with the same
 * name and ratio stop at the cache. Sizes have their own cache, which releaseUnused leaves alone.
 * Neither map has a lock, and QPixmap belongs to the GUI thread, so calls should stay there.
 */
#include "uikit/ImageRegistry.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

namespace {
const QString kPrefix = QStringLiteral(":/images/");
const QString kSvgSuffix = QStringLiteral(".svg");
const QString kPngSuffix = QStringLiteral(".png");

qreal screenRatio() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}
} // namespace

ImageRegistry &ImageRegistry::shared() {
    static ImageRegistry registry;
    return registry;
}

QString ImageRegistry::resourcePath(const QString &name) {
    QString stem = name;
    // Both "a" and "a.png" lead to ":/images/a.svg".
    if (stem.endsWith(kPngSuffix))
        stem.chop(kPngSuffix.size());
    // Names are file names: anything that could leave the images folder is no name.
    if (stem.isEmpty() || stem.contains(QLatin1Char('/')) || stem.startsWith(QLatin1Char('.')))
        return {};
    const QString path = kPrefix + stem + kSvgSuffix;
    return QFile::exists(path) ? path : QString();
}

QSize ImageRegistry::sizeOfImage(const QString &name) {
    const QString path = resourcePath(name);
    if (path.isEmpty())
        return {};
    if (auto it = m_sizes.constFind(path); it != m_sizes.constEnd())
        return *it;
    QSvgRenderer renderer(path);
    // An SVG that fails to load is remembered with an invalid size, so it is not parsed again.
    const QSize size = renderer.isValid() ? renderer.defaultSize() : QSize();
    m_sizes.insert(path, size);
    return size;
}

QPixmap ImageRegistry::imageNamed(const QString &name, qreal devicePixelRatio) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : screenRatio();
    // The ratio is part of the key, so "logo" at ratio 2 is stored as "logo@2" and never serves a
    // request for another ratio.
    const QString key = name + QLatin1Char('@') + QString::number(ratio);
    if (auto it = m_cache.constFind(key); it != m_cache.constEnd())
        return *it;
    const QString path = resourcePath(name);
    if (path.isEmpty())
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSize points = renderer.defaultSize();
    // The image is sized in device pixels: a 24 by 24 SVG at ratio 1.5 gets 36 by 36 pixels. The
    // ratio set on it after drawing makes it count as 24 points again.
    QImage image((QSizeF(points) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the image is converted to a pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    image.setDevicePixelRatio(ratio);
    QPixmap pixmap = QPixmap::fromImage(image);
    m_cache.insert(key, pixmap);
    return pixmap;
}

void ImageRegistry::releaseUnused() {
    // Icons are small and shown all the time: they stay.
    constexpr qint64 kSmallBytes = 64 * 1024;
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // At 32 bits a pixel, 128 by 128 is exactly 65536 bytes and stays, while 129 by 129 is
        // over the limit.
        const qint64 bytes = qint64(it->width()) * it->height() * it->depth() / 8;
        // isDetached is true only while no other QPixmap shares the data, so an image still held
        // elsewhere survives.
        if (bytes > kSmallBytes && it->isDetached())
            it = m_cache.erase(it);
        else
            ++it;
    }
}

QImage ImageRegistry::imageDataWithName(const QString &name) {
    const QPixmap pixmap = shared().imageNamed(name);
    if (pixmap.isNull())
        return {};
    QImage copy = pixmap.toImage();
    // toImage may share its pixels with the cached pixmap; detaching gives the caller its own.
    copy.detach();
    return copy;
}

QPixmap ImageRegistry::imageWithColor(const QColor &color, const QSize &size) {
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}
