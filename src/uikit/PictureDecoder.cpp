#include "uikit/PictureDecoder.h"

#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMutex>

namespace {
constexpr qint64 kBytesPerPixel = 4;
} // namespace

std::optional<QImage> PictureDecoder::decode(const QByteArray &bytes) {
    // A poster shown again (a page opened again, a row scrolled back) is drawn at once
    // instead of being decoded again, and the views showing it share one image. Keyed by the
    // bytes rather than the address, so an address whose picture changed decodes the new one.
    static QCache<QByteArray, QImage> decoded(kKeptDecodedBytes);
    static QMutex lock;
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    {
        QMutexLocker locker(&lock);
        if (const QImage *known = decoded.object(key))
            return *known;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return QImage();
    // The size comes from the picture's header: a small file may announce a huge picture.
    const QSize size = reader.size();
    if (!size.isValid() ||
        qint64(size.width()) * qint64(size.height()) * kBytesPerPixel > kMaxDecodedBytes)
        return std::nullopt;
    const QImage image = reader.read();
    if (!image.isNull()) {
        QMutexLocker locker(&lock);
        decoded.insert(key, new QImage(image), qsizetype(image.sizeInBytes()));
    }
    return image;
}
