#include "uikit/PictureDecoder.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kBytesPerPixel = 4;

// The decoded pictures, and the lock that guards them: decodes run on any thread.
QCache<QByteArray, QImage> &decodedPictures() {
    static auto *decoded = new QCache<QByteArray, QImage>(PictureDecoder::kKeptDecodedBytes);
    return *decoded;
}

QMutex &decodedLock() {
    static auto *lock = new QMutex;
    return *lock;
}

QByteArray digestOf(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

class PictureHandBack;

// The pictures' workers and their way back to the main thread. Never deleted: nothing waits
// for a decode under way at the quit, and one that ends after the application object has
// gone still finds them.
struct PictureWorkers {
    static PictureWorkers &shared() {
        static auto *workers = new PictureWorkers;
        return *workers;
    }
    // Two threads: the pictures of a first screen decode side by side, and a picture never
    // waits behind the answers the shared pool maps.
    QThreadPool pool;
    QMutex lock;
    // Guarded by `lock`: the current application object's hand-back, and which application
    // object a decode was asked for by (results of an earlier one are dropped).
    PictureHandBack *handBack = nullptr;
    quint64 generation = 0;

    PictureWorkers() { pool.setMaxThreadCount(2); }
};

// Carries results to the main thread as a child of the application object: as that goes,
// the decodes not begun are dropped and those under way will deliver nothing.
class PictureHandBack : public QObject {
public:
    using QObject::QObject;
    ~PictureHandBack() override {
        PictureWorkers &workers = PictureWorkers::shared();
        QMutexLocker locker(&workers.lock);
        workers.handBack = nullptr;
        ++workers.generation;
        workers.pool.clear();
    }
};

} // namespace

QByteArray PictureDecoder::rasterFormat(const QByteArray &bytes) {
    // What each format's file begins with. A WebP file is a RIFF file whose form type, after
    // the RIFF header's size field, is "WEBP".
    const QByteArrayView head(bytes);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith("RIFF") && head.size() >= 12 && head.sliced(8, 4) == "WEBP")
        return "webp";
    return {};
}

QImage PictureDecoder::decode(const QByteArray &bytes) {
    const QByteArray format = rasterFormat(bytes);
    if (format.isEmpty())
        return {};
    // A poster shown again (a page opened again, a row scrolled back) is drawn at once
    // instead of being decoded again, and the views showing it share one image. Keyed by the
    // bytes rather than the address, so an address whose picture changed decodes the new one.
    const QByteArray key = digestOf(bytes);
    {
        QMutexLocker locker(&decodedLock());
        if (const QImage *known = decodedPictures().object(key))
            return *known;
    }
    if (format == "jpeg" && jpegScanCount(bytes) > kMaxJpegScans)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader of that one format, and no other: Qt's reader would otherwise ask every
    // installed reader whether it knows the bytes when the named one does not.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead())
        return {};
    // The size comes from the picture's header: a small file may announce a huge picture.
    // Only the first frame of an animated picture is decoded, into a picture of that size.
    const QSize size = reader.size();
    if (!size.isValid() ||
        qint64(size.width()) * qint64(size.height()) * kBytesPerPixel > kMaxDecodedBytes)
        return {};
    const QImage image = reader.read();
    if (image.isNull() ||
        qint64(image.width()) * qint64(image.height()) * kBytesPerPixel > kMaxDecodedBytes)
        return {};
    QMutexLocker locker(&decodedLock());
    decodedPictures().insert(key, new QImage(image), qsizetype(image.sizeInBytes()));
    return image;
}

int PictureDecoder::jpegScanCount(const QByteArray &bytes) {
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    int scans = 0;
    // Each marker is found as the decoder finds it: whatever comes before an 0xFF is passed
    // over (a scan's coded data, or stray bytes the decoder warns about and skips), fill
    // bytes (0xFF) are skipped, 0xFF 0x00 is a coded 0xFF and a restart marker carries
    // nothing. So a scan's data runs to the next marker that is no restart.
    qsizetype at = 2; // after the start of image
    while (at < size) {
        const auto *next =
            static_cast<const uchar *>(std::memchr(data + at, 0xff, size_t(size - at)));
        if (!next)
            break;
        at = next - data;
        while (at < size && data[at] == 0xff)
            ++at;
        if (at == size)
            break;
        const uchar marker = data[at++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;
        // The end of the image: nothing after it is read. A second start of image fails
        // the decode there.
        if (marker == 0xd9 || marker == 0xd8)
            break;
        if (marker == 0xda && ++scans > kMaxJpegScans)
            break;
        // Any other marker heads a segment of the length it names, its two length bytes
        // included; the decoder reads past a length under two as if it were two.
        if (size - at < 2)
            break;
        at += std::max((data[at] << 8) | data[at + 1], 2);
    }
    return scans;
}

QImage PictureDecoder::decoded(const QByteArray &bytes) {
    const QByteArray key = digestOf(bytes);
    QMutexLocker locker(&decodedLock());
    const QImage *known = decodedPictures().object(key);
    return known ? *known : QImage();
}

void PictureDecoder::decodeAside(const QByteArray &bytes, QObject *context,
                                 std::function<void(const QImage &)> done) {
    QObject *app = QCoreApplication::instance();
    if (!app)
        return;
    PictureWorkers &workers = PictureWorkers::shared();
    QMutexLocker locker(&workers.lock);
    if (!workers.handBack)
        workers.handBack = new PictureHandBack(app);
    workers.pool.start([bytes, guard = QPointer<QObject>(context), done = std::move(done),
                        generation = workers.generation] {
        PictureWorkers &workers = PictureWorkers::shared();
        const auto current = [&workers, generation] {
            return workers.generation == generation && workers.handBack;
        };
        {
            QMutexLocker locker(&workers.lock);
            if (!current())
                return; // taken from the queue as the application ended
        }
        const QImage image = decode(bytes);
        // The hand-back cannot go while the result is posted to it.
        QMutexLocker locker(&workers.lock);
        if (!current())
            return;
        QMetaObject::invokeMethod(
            workers.handBack,
            [guard, done, image] {
                if (guard)
                    done(image);
            },
            Qt::QueuedConnection);
    });
}

void PictureDecoder::loadReadersAside() {
    static const bool started = [] {
        PictureWorkers::shared().pool.start([] {
            // Asking a reader of each format whether it can read nothing loads what it needs
            // (the list of Qt's image plugins, the plugin of that format and its library).
            for (const char *format : {"png", "jpeg", "gif", "bmp", "webp"}) {
                QBuffer empty;
                empty.open(QIODevice::ReadOnly);
                QImageReader reader(&empty, format);
                reader.setAutoDetectImageFormat(false);
                (void)reader.canRead();
            }
        });
        return true;
    }();
    (void)started;
}

void PictureDecoder::releaseUnused() {
    QMutexLocker locker(&decodedLock());
    auto &kept = decodedPictures();
    const QList<QByteArray> keys = kept.keys();
    for (const QByteArray &key : keys)
        if (const QImage *image = kept.object(key); image && image->isDetached())
            kept.remove(key);
}

qint64 PictureDecoder::keptBytes() {
    QMutexLocker locker(&decodedLock());
    return decodedPictures().totalCost();
}
