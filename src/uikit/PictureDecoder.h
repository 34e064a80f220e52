// Turns a picture's bytes from the network or the picture cache into an image. Only the
// raster formats the service sends are read, each known by the first bytes of its file, never
// by an address, a content type or a guess from the whole file: a vector or compressed
// picture (SVG, gzip-compressed SVG) is drawn or inflated to whatever its content describes,
// whatever size its header announces, so it is refused unread. A raster picture whose header
// announces more pixels than a picture of the screens ever needs is refused before any of it
// is decoded, and so is a JPEG of more scans than any encoder writes. Pictures decoded before
// are kept, by the digest of their bytes, up to 32 MiB of pixels. `rasterFormat`,
// `jpegScanCount` and `decode` may run on any thread, the rest on the main thread.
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
    // Each scan of a progressive JPEG is one more pass over the whole picture, however few
    // bytes it takes: a file of thousands of tiny scans decodes for minutes. Encoders write
    // about ten (libjpeg's progression: 10 for colour, 6 for grey; optimised ones a few
    // more); a hundred leaves room for any of them and keeps the slowest picture taken
    // within a few times an ordinary decode of its size.
    static constexpr int kMaxJpegScans = 100;

    // The image format the bytes begin as, named as Qt's image reader names it: "png",
    // "jpeg", "gif", "bmp" or "webp"; empty for any other bytes.
    static QByteArray rasterFormat(const QByteArray &bytes);
    // The scans (start-of-scan markers) a JPEG decoder meets in these bytes before their end
    // of image, counted as far as kMaxJpegScans + 1.
    static int jpegScanCount(const QByteArray &bytes);
    // The image (its first frame, for an animated picture); a null image for bytes that are
    // no picture in one of those formats, that announce more than kMaxDecodedBytes of pixels
    // (or whose size cannot be told before decoding), a JPEG of more than kMaxJpegScans
    // scans, or bytes that do not decode.
    static QImage decode(const QByteArray &bytes);
    // Decodes on a worker thread of the pictures' own; `done` gets the image on the main
    // thread, unless `context` is gone by then.
    static void decodeAside(const QByteArray &bytes, QObject *context,
                            std::function<void(const QImage &)> done);
    // Loads Qt's readers of those formats on a worker thread, once, so that the first
    // picture decoded on the main thread does not wait for them to load.
    static void loadReadersAside();
    // Lets go of the kept pictures that nothing else holds any more (a hidden page's views
    // have let go of theirs): a picture shown again is decoded again.
    static void releaseUnused();
    // The bytes of the kept pictures.
    static qint64 keptBytes();
};
