// Arbitrary bytes as a picture from the network or the picture cache, through the picture
// road's decoder: the format told from the first bytes, the size from the header, a JPEG's
// scans counted, then the decode or the refusal. Whatever the bytes, the decoder must answer within
// the target's memory and time limits (fuzz_picture.options): a picture it decodes is in a raster
// format it reads and within its pixel bound, and bytes it refuses cost no more than that.
//
// VYRO_FUZZ_WRITE_SEEDS=<folder> writes the seeds made from a picture of the demo (the
// folder's demo-poster.png, which seed-corpus.py fetches from the demo service) and small
// versions of the hostile pictures the road refuses, and exits.
#include "FuzzSupport.h"

#include "support/HostilePictures.h"
#include "uikit/PictureDecoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <zlib.h>

#include <cstdlib>

namespace {

QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzzFail("writing a seed", __FILE__, __LINE__);
}

QByteArray gzip(const QByteArray &bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return done ? out : QByteArray();
}

QByteArray le16(int value) {
    QByteArray bytes;
    bytes += char(value & 0xff);
    bytes += char((value >> 8) & 0xff);
    return bytes;
}

// A GIF of two frames of one colour, 4 x 4 pixels each. Qt writes no GIF: the pixels are
// coded by hand in codes of three bits, a clear code before every second one.
QByteArray animatedGif() {
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8)
            codes += char(bits & 0xff);
    };
    for (int i = 0; i < 16; ++i) {
        if (i % 2 == 0)
            put(4);
        put(0);
    }
    put(5);
    codes += char(bits & 0xff);
    QByteArray gif = "GIF89a" + le16(4) + le16(4) + QByteArray("\x80\x00\x00\xc3\x33\x33\0\0\0", 9);
    for (int frame = 0; frame < 2; ++frame)
        gif += QByteArray("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8) + ',' + le16(0) + le16(0) +
               le16(4) + le16(4) + '\0' + char(2) + char(codes.size()) + codes + '\0';
    return gif + ';';
}

void writeSeeds(const QString &folder) {
    const QDir dir(folder);
    const QImage poster(dir.filePath(QStringLiteral("demo-poster.png")), "png");
    if (poster.isNull())
        fuzzFail("demo-poster.png in the seed folder", __FILE__, __LINE__);
    // The demo's poster in the other raster formats, small.
    const QImage small = poster.scaled(48, 64).convertToFormat(QImage::Format_RGB32);
    writeFile(dir.filePath(QStringLiteral("demo-poster.jpg")), encoded(small, "JPEG"));
    writeFile(dir.filePath(QStringLiteral("demo-poster.bmp")), encoded(small, "BMP"));
    QByteArray progressive;
    QBuffer buffer(&progressive);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(small))
        fuzzFail("a progressive JPEG", __FILE__, __LINE__);
    writeFile(dir.filePath(QStringLiteral("demo-poster-progressive.jpg")), progressive);
    writeFile(dir.filePath(QStringLiteral("animated.gif")), animatedGif());
    // Hostile pictures, small: an SVG that inflates from gzip to 64 KiB, one that repeats a
    // text through nested <use>, a PNG cut after its header, which announces 8000 x 8000, and
    // a progressive JPEG whose last scan is repeated past the scans the decoder takes.
    const QByteArray svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" height=\"16\">";
    writeFile(dir.filePath(QStringLiteral("bomb.svgz")),
              gzip(svg + QByteArray(64 * 1024, ' ') + "</svg>\n"));
    QByteArray use = svg + "<defs><g id=\"a\"><text y=\"12\">V</text></g>";
    for (const char *level : {"ab", "bc"}) {
        use += QByteArray("<g id=\"") + level[1] + "\">";
        for (int i = 0; i < 4; ++i)
            use += QByteArray("<use xlink:href=\"#") + level[0] + "\"/>";
        use += "</g>";
    }
    writeFile(dir.filePath(QStringLiteral("nested-use.svg")),
              use + "</defs><use xlink:href=\"#c\"/></svg>\n");
    QImage huge(8000, 8000, QImage::Format_Mono);
    huge.fill(0);
    writeFile(dir.filePath(QStringLiteral("huge-header.png")), encoded(huge, "PNG").left(64));
    writeFile(dir.filePath(QStringLiteral("scan-bomb.jpg")),
              HostilePictures::progressiveJpeg({16, 16}, QColor(0xc3, 0x33, 0x33),
                                               PictureDecoder::kMaxJpegScans + 50));
}

} // namespace

// Freed pictures of up to 32 MiB each pass through the sanitizer's quarantine, which by default
// holds 256 MB of them: within the target's 512 MB that would leave little for the decoding.
extern "C" const char *__asan_default_options() {
    return "quarantine_size_mb=64";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzStartUp(argc, argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray format = PictureDecoder::rasterFormat(bytes);
    const QImage image = PictureDecoder::decode(bytes);
    if (image.isNull())
        return 0;
    FUZZ_CHECK(!format.isEmpty());
    FUZZ_CHECK(qint64(image.width()) * image.height() * 4 <= PictureDecoder::kMaxDecodedBytes);
    return 0;
}
