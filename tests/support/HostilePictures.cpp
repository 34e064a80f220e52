/*
 * Builds the picture bytes in memory, the SVGs as text and the JPEG by extending what Qt's writer
 * produced. The two costly builders keep their results in static maps for the life of the process.
 * Each holds its mutex while building, so a second thread asking for the same picture waits and
 * gets the stored bytes instead of making them again.
 */
#include "HostilePictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QMap>
#include <QMutex>

#include <zlib.h>

#include <algorithm>

namespace {

// Deflates `head`, `fill` spaces and `tail` into one gzip stream without ever holding the
// inflated bytes: one block of spaces is fed again and again.
QByteArray gzipWithSpaces(const QByteArray &head, qint64 fill, const QByteArray &tail) {
    // Zeroed, so zlib uses its own allocators.
    z_stream stream{};
    // 15 + 16: a gzip header and trailer. Run-length matching is all spaces need, and fast.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_RLE) != Z_OK)
        return {};
    QByteArray out;
    char buffer[64 * 1024];
    bool ok = true;
    const auto feed = [&](const char *data, qint64 size, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        stream.avail_in = uInt(size);
        int result = Z_OK;
        // A full output buffer means deflate may hold more, so it is called again. With Z_FINISH
        // the loop runs on until the trailer is out, which Z_STREAM_END reports.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR) {
                ok = false;
                return;
            }
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    };
    feed(head.constData(), head.size(), Z_NO_FLUSH);
    const QByteArray spaces(1 << 20, ' ');
    // The last block is cut to what is left: a fill of 2,500,000 feeds 1,048,576 twice, then
    // 402,848.
    for (qint64 left = fill; left > 0 && ok; left -= spaces.size())
        feed(spaces.constData(), std::min<qint64>(left, spaces.size()), Z_NO_FLUSH);
    feed(tail.constData(), tail.size(), Z_FINISH);
    deflateEnd(&stream);
    return ok ? out : QByteArray();
}

} // namespace

QByteArray HostilePictures::svgzBomb(qint64 inflatedBytes) {
    static QMutex lock;
    static QMap<qint64, QByteArray> made;
    QMutexLocker locker(&lock);
    if (const auto it = made.constFind(inflatedBytes); it != made.cend())
        return *it;
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">";
    const QByteArray tail = "<rect width=\"16\" height=\"16\" fill=\"#c33\"/></svg>\n";
    // Head and tail count towards the size, so the stream inflates to exactly `inflatedBytes`, or
    // to head plus tail when less is asked for.
    const qint64 fill = std::max<qint64>(0, inflatedBytes - head.size() - tail.size());
    const QByteArray bomb = gzipWithSpaces(head, fill, tail);
    made.insert(inflatedBytes, bomb);
    return bomb;
}

QByteArray HostilePictures::nestedUseSvg() {
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" height=\"16\">"
                     "<defs><g id=\"a\"><text y=\"12\" font-size=\"12\">VyroTV</text></g>\n";
    const char names[] = "abcd";
    // Group "b" uses "a" 36 times, "c" uses "b" and "d" uses "c", so the single use of "d" draws
    // 36 * 36 * 36 = 46,656 texts.
    for (int level = 1; level <= 3; ++level) {
        svg += QByteArray("<g id=\"") + names[level] + "\">";
        for (int i = 0; i < 36; ++i)
            svg += QByteArray("<use xlink:href=\"#") + names[level - 1] + "\"/>";
        svg += "</g>\n";
    }
    svg += "</defs><use xlink:href=\"#d\"/></svg>\n";
    return svg;
}

QByteArray HostilePictures::plainSvg() {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"420\">"
           "<rect width=\"300\" height=\"420\" fill=\"#0000ff\"/></svg>\n";
}

QByteArray HostilePictures::progressiveJpeg(QSize size, QColor colour, int scans) {
    static QMutex lock;
    static QMap<QString, QByteArray> made;
    // Every input that shapes the result is in the key, as in "300x420 #0000ff 40".
    const QString key = QStringLiteral("%1x%2 %3 %4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(colour.name())
                            .arg(scans);
    QMutexLocker locker(&lock);
    if (const auto it = made.constFind(key); it != made.cend())
        return *it;
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Without this the writer makes a baseline file, which has no refinement scan to repeat.
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        return {};
    buffer.close();
    // Qt's writer stuffs every 0xFF of the coded data and writes no segment holding 0xFF 0xDA:
    // the last start of scan is the last scan, which runs to the end of image.
    const qsizetype last = jpeg.lastIndexOf("\xff\xda");
    // Leaves out the two-byte end-of-image marker, checked below, so copies of the scan can go in
    // front of it.
    const qsizetype end = jpeg.size() - 2;
    if (last < 0 || !jpeg.endsWith("\xff\xd9"))
        return {};
    const int written = int(jpeg.count("\xff\xda"));
    QByteArray out = jpeg.left(end);
    const QByteArray scan = jpeg.mid(last, end - last);
    // With 10 scans written and 50 asked for, 40 copies are added; a `scans` of 10 or less, such
    // as the default 0, leaves the picture as written.
    for (int i = written; i < scans; ++i)
        out += scan;
    out += jpeg.mid(end);
    made.insert(key, out);
    return out;
}
