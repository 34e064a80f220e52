// Turns a picture's bytes from the network or the picture cache into an image. It reads only
// the raster formats the service sends and refuses, before decoding, what would cost far more
// than its size: more pixels than the screens need, a JPEG of more scans than encoders write.
#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

class QObject;

class PictureDecoder {
public:
    // The most a decoded picture may take, at 4 bytes a pixel (4096 x 2048).
    static constexpr qint64 kMaxDecodedBytes = 32 * 1024 * 1024;
    static constexpr qint64 kKeptDecodedBytes = 32 * 1024 * 1024;
    // Each progressive scan is one more pass over the whole picture, however few its bytes.
    static constexpr int kMaxJpegScans = 100;

    // The image format the bytes begin as, named as Qt's image reader names it: "png",
    // "jpeg", "gif", "bmp" or "webp"; empty for any other bytes (an SVG, compressed or not,
    // is drawn or inflated to whatever its content says, so it is never read). Any thread.
    static QByteArray rasterFormat(const QByteArray &bytes);
    // The scans (start-of-scan markers) a JPEG decoder meets in these bytes before their end
    // of image, counted as far as kMaxJpegScans + 1. Any thread.
    static int jpegScanCount(const QByteArray &bytes);
    // The image (its first frame, for an animated picture); a null image for bytes that are
    // no picture in one of those formats, that announce more than kMaxDecodedBytes of pixels
    // (or whose size cannot be told before decoding), a JPEG of more than kMaxJpegScans
    // scans, or bytes that do not decode. Pictures decoded are kept, by the digest of their
    // bytes, up to kKeptDecodedBytes. Any thread.
    static QImage decode(const QByteArray &bytes);
    // The image these bytes decoded to when it is still kept, else a null image: decodes
    // nothing, so any thread may ask.
    static QImage decoded(const QByteArray &bytes);
    // From the main thread: decodes on a worker thread of the pictures' own; `done` gets the
    // image on the main thread, unless `context` is gone by then. A decode under way when the
    // application object goes is left to end on its own, its result dropped; one not begun is
    // dropped.
    static void decodeAside(const QByteArray &bytes, QObject *context,
                            std::function<void(const QImage &)> done);
    // Loads Qt's readers of those formats on a worker thread, once, so that the first
    // pictures of a page do not wait for them to load.
    static void loadReadersAside();
    // Lets go of the kept pictures that nothing else holds any more (a hidden page's views
    // have let go of theirs): a picture shown again is decoded again.
    static void releaseUnused();
    // The bytes of the kept pictures.
    static qint64 keptBytes();
};
