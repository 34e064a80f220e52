/*
 * Builds the value that describes one scripted answer; nothing is sent from here. The static
 * functions start a fresh response, and the chained ones change it in place and return a reference
 * to it. FakeConnection later reads the fields to decide what goes on the wire. Call order matters
 * where builders share a field: the last of truncateAfter, stallAfter and resetAfter wins, and
 * gzipped() packs the body as it is at that moment.
 */
#include "FakeResponse.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>

#include <zlib.h>

FakeResponse FakeResponse::withStatus(int status, const QByteArray &body) {
    FakeResponse r;
    r.status = status;
    r.body = body;
    return r;
}

FakeResponse FakeResponse::json(const QByteArray &json, int status) {
    FakeResponse r = withStatus(status, json);
    r.header("Content-Type", "application/json; charset=utf-8");
    return r;
}

FakeResponse FakeResponse::text(const QByteArray &text, int status) {
    FakeResponse r = withStatus(status, text);
    r.header("Content-Type", "text/plain; charset=utf-8");
    return r;
}

FakeResponse FakeResponse::bytes(const QByteArray &data, const QByteArray &contentType) {
    FakeResponse r = withStatus(200, data);
    r.ranges = true;
    if (!contentType.isEmpty())
        r.header("Content-Type", contentType);
    return r;
}

FakeResponse FakeResponse::file(const QString &path, const QByteArray &contentType) {
    FakeResponse r;
    r.filePath = path;
    r.ranges = true;
    QByteArray type = contentType;
    // Only the file name is looked at, so the type can be worked out for a path that does not
    // exist yet; the file itself is opened when the answer is sent.
    if (type.isEmpty())
        type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
    r.header("Content-Type", type);
    return r;
}

FakeResponse FakeResponse::notFound() {
    return text("Not Found", 404);
}

FakeResponse FakeResponse::hanging() {
    FakeResponse r;
    r.hang = true;
    return r;
}

FakeResponse FakeResponse::resetting() {
    FakeResponse r;
    r.reset = true;
    return r;
}

FakeResponse &FakeResponse::header(const QByteArray &name, const QByteArray &value) {
    // Appends without replacing: a second Content-Type after json() puts two lines on the wire,
    // while headerValue() reports the first.
    headers.append({name, value});
    return *this;
}

FakeResponse &FakeResponse::delayed(int ms) {
    delayMs = ms;
    return *this;
}

FakeResponse &FakeResponse::closeAfterHeaders() {
    return truncateAfter(0);
}

// Content-Length still announces the full body: with 100 bytes and a cut at 40, the client is
// promised 100 and gets 40 before the close.
FakeResponse &FakeResponse::truncateAfter(qint64 bodyBytes) {
    cut = Cut::Close;
    cutAfter = bodyBytes;
    return *this;
}

FakeResponse &FakeResponse::stallAfter(qint64 bodyBytes) {
    cut = Cut::Stall;
    cutAfter = bodyBytes;
    return *this;
}

FakeResponse &FakeResponse::resetAfter(qint64 bodyBytes) {
    cut = Cut::Reset;
    cutAfter = bodyBytes;
    return *this;
}

FakeResponse &FakeResponse::throttle(qint64 bps) {
    bytesPerSecond = bps;
    return *this;
}

FakeResponse &FakeResponse::refusingRangeAfterDrop(int status) {
    refuseRangeAfterDrop = true;
    refusedRangeStatus = status;
    return *this;
}

FakeResponse &FakeResponse::closing() {
    closeConnection = true;
    return *this;
}

FakeResponse &FakeResponse::withoutLength() {
    noLength = true;
    closeConnection = true;
    return *this;
}

// Padding can only lengthen a body: a total at or below the body's size leaves it whole. It
// applies to buffers, not to file().
FakeResponse &FakeResponse::paddedTo(qint64 totalBytes, char fill) {
    padTo = totalBytes;
    padByte = fill;
    return *this;
}

FakeResponse &FakeResponse::endless(char fill) {
    padTo = -1;
    padByte = fill;
    noLength = true;
    return *this;
}

QByteArray FakeResponse::headerValue(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// ---- Hostile answers of the HTTP road: compression and heads ----

namespace {

// `chunks` times `piece`, gzip-compressed as one stream.
QByteArray gzipOf(const QByteArray &piece, qint64 chunks) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    QByteArray out;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (qint64 i = 0; i < chunks; ++i) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        stream.avail_in = uInt(piece.size());
        const int flush = i + 1 == chunks ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may hold more, so it is called again with the same
        // flush until it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && stream.avail_in > 0));
    }
    deflateEnd(&stream);
    return out;
}

} // namespace

// Padding from paddedTo() is added while sending, so it follows the gzip stream uncompressed.
FakeResponse &FakeResponse::gzipped() {
    body = gzipOf(body, 1);
    header("Content-Encoding", "gzip");
    return *this;
}

FakeResponse FakeResponse::gzipBomb(qint64 inflatedBytes, const QByteArray &type) {
    static QMutex mutex;
    static QHash<qint64, QByteArray> made; // a bomb takes a while to pack
    constexpr qint64 kPiece = 1 << 20;
    QByteArray packed;
    {
        QMutexLocker lock(&mutex);
        packed = made.value(inflatedBytes);
        if (packed.isEmpty()) {
            // Works in whole pieces of 1 MiB, at least one: a request for 2,621,440 bytes (2.5
            // MiB) packs two.
            packed = gzipOf(QByteArray(kPiece, ' '), qMax<qint64>(1, inflatedBytes / kPiece));
            made.insert(inflatedBytes, packed);
        }
    }
    FakeResponse r = withStatus(200, packed);
    r.header("Content-Type", type);
    r.header("Content-Encoding", "gzip");
    return r;
}

FakeResponse &FakeResponse::endlessHead() {
    headWithoutEnd = true;
    return *this;
}

FakeResponse FakeResponse::raw(const QByteArray &answer) {
    FakeResponse r = withStatus(0, answer);
    r.isRaw = true;
    return r;
}

FakeResponse &FakeResponse::closingKeptConnection(const QByteArray &farewell) {
    closeKeptConnection = true;
    keptConnectionFarewell = farewell;
    return *this;
}
