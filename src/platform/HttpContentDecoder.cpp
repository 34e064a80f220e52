/*
 * Unpacks an HTTP body through zlib, brotli or zstd behind one interface, in steps of bounded
 * output. append() queues packed bytes; while hasWork() holds, each step() lets the chosen library
 * run once, drops the input it took and hands out what came of it. The library's state lasts from
 * step to step, so a stream may be cut at any byte between two append() calls. After endInput()
 * and the last step, isWhole() tells a complete body from a truncated one.
 */
#include "platform/HttpContentDecoder.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>

namespace {

// The largest windows kept: what servers use and RFC 9659 asks of zstd decoders. A stream
// asking for more is refused rather than held in memory.
constexpr int kMaxBrotliWindowBits = 22; // 4 MiB, the encoders' default
constexpr int kMaxZstdWindowBits = 23;   // 8 MiB

// The window a brotli stream asks for, from its first byte (RFC 7932, 9.1); 0 for the large
// window extension.
int brotliWindowBits(uchar first) {
    // An even byte means 16 bits. Otherwise the next three bits decide: 0x0b has n = 5 and gives
    // 22, the largest taken, while 0x0d has n = 6 and gives 23, which begin() refuses.
    if ((first & 1) == 0)
        return 16;
    const int n = (first >> 1) & 7;
    if (n != 0)
        return 17 + n;
    // With n = 0 three higher bits count: 0x21 has m = 2 and gives 10, 0x01 has m = 0 and gives
    // 17.
    const int m = (first >> 4) & 7;
    if (m == 1)
        return 0;
    return m != 0 ? 8 + m : 17;
}

} // namespace

struct HttpContentDecoder::Codec {
    Coding coding = Coding::Identity;
    QByteArray input; // taken from the body, not yet unpacked
    // Index of the first byte not yet taken, so the rest need not be shifted forward after each
    // step.
    qsizetype offset = 0;
    bool inputEnded = false;
    bool owed = false;     // the last step filled its output: more may come of input taken
    bool streamEnd = true; // between streams (members, frames): nothing half unpacked
    bool started = false;  // a stream was begun
    bool failed = false;
    QByteArray buffer;

    // Zeroed because inflateInit2() reads the allocator fields; null ones select zlib's own
    // allocator.
    z_stream zlib{};
    bool zlibReady = false;
    BrotliDecoderState *brotli = nullptr;
    ZSTD_DStream *zstd = nullptr;

    ~Codec() {
        if (zlibReady)
            inflateEnd(&zlib);
        if (brotli)
            BrotliDecoderDestroyInstance(brotli);
        if (zstd)
            ZSTD_freeDStream(zstd);
    }

    qsizetype available() const { return input.size() - offset; }

    // Storage is dropped only when everything is taken; until then append() adds behind the bytes
    // already used.
    void consumed(qsizetype bytes) {
        offset += bytes;
        if (offset == input.size()) {
            input.clear();
            offset = 0;
        }
    }

    // Once input has ended a lone byte is let through, or it would wait forever for a second one.
    bool ready() const {
        // A "deflate" stream's kind is told from its first two bytes.
        if (coding == Coding::Deflate && !zlibReady && available() < 2 && !inputEnded)
            return false;
        return true;
    }

    bool begin() {
        started = true;
        streamEnd = false;
        switch (coding) {
        case Coding::Gzip:
        case Coding::Deflate: {
            int bits = 15 + 32; // gzip or zlib, by their header
            if (coding == Coding::Deflate) {
                // A zlib header has 8 in its low four bits and is a multiple of 31 as a big-endian
                // pair: 0x78 0x9c is 30876 = 31 * 996. A first byte of 0x4b ends in 11, so that
                // stream is taken as raw.
                const auto cmf = uchar(input[offset]);
                const auto flg = available() >= 2 ? uchar(input[offset + 1]) : 0;
                if ((cmf & 0x0f) != 8 || (cmf * 256 + flg) % 31 != 0)
                    bits = -15; // raw deflate, as some servers send it
            }
            // Reached for a further gzip member: the reset keeps the allocated state and the
            // header detection chosen for the first.
            if (zlibReady)
                return inflateReset(&zlib) == Z_OK;
            zlibReady = inflateInit2(&zlib, bits) == Z_OK;
            return zlibReady;
        }
        case Coding::Brotli: {
            const int bits = brotliWindowBits(uchar(input[offset]));
            if (bits == 0 || bits > kMaxBrotliWindowBits)
                return false;
            brotli = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
            return brotli != nullptr;
        }
        case Coding::Zstd:
            // One context serves all frames and keeps its window limit; ZSTD_decompressStream()
            // starts the next frame by itself.
            if (!zstd) {
                zstd = ZSTD_createDStream();
                if (!zstd || ZSTD_isError(ZSTD_DCtx_setParameter(zstd, ZSTD_d_windowLogMax,
                                                                 kMaxZstdWindowBits)))
                    return false;
            }
            return true;
        case Coding::Identity:
            return true;
        }
        return false;
    }

    // The library gets fresh pointers into `input` on each call, since append() may have moved its
    // storage in between.
    bool step(QByteArray &out) {
        if (buffer.isEmpty())
            buffer.resize(kStepBytes);
        if (streamEnd) {
            // Another member or frame follows the last; a brotli or deflate stream is one.
            if (started && coding != Coding::Gzip && coding != Coding::Zstd)
                return false;
            if (!begin())
                return false;
        }
        // Noted before consumed() changes it: the bytes taken and the check for a stalled step are
        // both worked out from it.
        const qsizetype before = available();
        size_t produced = 0;
        bool ok = true;
        switch (coding) {
        case Coding::Gzip:
        case Coding::Deflate: {
            zlib.next_in = reinterpret_cast<Bytef *>(input.data() + offset);
            zlib.avail_in = uInt(available());
            zlib.next_out = reinterpret_cast<Bytef *>(buffer.data());
            zlib.avail_out = uInt(kStepBytes);
            const int result = inflate(&zlib, Z_NO_FLUSH);
            produced = size_t(kStepBytes) - zlib.avail_out;
            // With 1000 bytes before and 300 left in avail_in, 700 were taken. inflate() stops at
            // the end of a member, so the start of the next one stays in `input`.
            consumed(before - qsizetype(zlib.avail_in));
            // A full buffer may leave output inside zlib with no input left; `owed` keeps
            // hasWork() true so that it is fetched.
            owed = zlib.avail_out == 0 && result == Z_OK;
            if (result == Z_STREAM_END) {
                streamEnd = true;
                owed = false;
            }
            // Z_BUF_ERROR only means no progress was possible, as when an owed step finds nothing
            // more to give. Other results, a preset dictionary being asked for among them, are
            // faults.
            ok = result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR;
            break;
        }
        case Coding::Brotli: {
            size_t inLeft = size_t(before);
            const auto *in = reinterpret_cast<const uint8_t *>(input.constData() + offset);
            size_t outLeft = size_t(kStepBytes);
            auto *outNext = reinterpret_cast<uint8_t *>(buffer.data());
            const BrotliDecoderResult result =
                BrotliDecoderDecompressStream(brotli, &inLeft, &in, &outLeft, &outNext, nullptr);
            produced = size_t(kStepBytes) - outLeft;
            consumed(before - qsizetype(inLeft));
            owed = result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
            if (result == BROTLI_DECODER_RESULT_SUCCESS)
                streamEnd = true;
            ok = result != BROTLI_DECODER_RESULT_ERROR;
            break;
        }
        case Coding::Zstd: {
            ZSTD_inBuffer in{input.constData() + offset, size_t(before), 0};
            ZSTD_outBuffer outBuffer{buffer.data(), size_t(kStepBytes), 0};
            const size_t result = ZSTD_decompressStream(zstd, &outBuffer, &in);
            produced = outBuffer.pos;
            consumed(qsizetype(in.pos));
            ok = !ZSTD_isError(result);
            owed = ok && outBuffer.pos == outBuffer.size;
            // 0: a frame is whole and flushed; the next bytes, if any, begin another.
            streamEnd = ok && result == 0;
            break;
        }
        case Coding::Identity:
            // A body of 100000 bytes passes in steps of 65536 and 34464. The copy must come before
            // consumed(), which may clear `input`.
            produced = size_t(qMin(before, kStepBytes));
            std::memcpy(buffer.data(), input.constData() + offset, produced);
            consumed(qsizetype(produced));
            break;
        }
        // Set before the fault is judged, so the caller also gets what unpacked ahead of it.
        out = buffer.left(qsizetype(produced));
        // A step that takes nothing and gives nothing would never end.
        if (ok && produced == 0 && available() == before && before > 0 && !streamEnd)
            ok = false;
        // A fault found here sticks: hasWork() turns false and later steps fail without entering
        // the library again.
        failed = !ok;
        return ok;
    }
};

// The value is compared whole, ignoring case and outer spaces: " GZIP " is Gzip, but a list such
// as "gzip, br" matches nothing and gives Identity.
HttpContentDecoder::Coding HttpContentDecoder::codingOf(const QByteArray &contentEncoding) {
    const QByteArray coding = contentEncoding.trimmed().toLower();
    if (coding == "gzip" || coding == "x-gzip")
        return Coding::Gzip;
    if (coding == "deflate")
        return Coding::Deflate;
    if (coding == "br")
        return Coding::Brotli;
    if (coding == "zstd")
        return Coding::Zstd;
    return Coding::Identity;
}

// Keep in step with codingOf(): a coding offered here but unknown there would reach the caller
// still packed.
QByteArray HttpContentDecoder::acceptedCodings() {
    return QByteArrayLiteral("gzip, deflate, br, zstd");
}

HttpContentDecoder::HttpContentDecoder(Coding coding) : m_codec(std::make_unique<Codec>()) {
    m_codec->coding = coding;
}

// Defined here because unique_ptr needs the complete Codec to delete it.
HttpContentDecoder::~HttpContentDecoder() = default;

void HttpContentDecoder::append(const QByteArray &packed) {
    if (!m_codec->inputEnded)
        m_codec->input += packed;
}

bool HttpContentDecoder::hasWork() const {
    const Codec &c = *m_codec;
    if (c.failed)
        return false;
    return c.owed || (c.available() > 0 && c.ready());
}

// True with an empty `out` is no end of the body, only that nothing could be unpacked yet.
bool HttpContentDecoder::step(QByteArray &out) {
    out.clear();
    if (m_codec->failed)
        return false;
    if (!hasWork())
        return true;
    return m_codec->step(out);
}

void HttpContentDecoder::endInput() {
    m_codec->inputEnded = true;
}

// A gzip body cut short has all its input taken but `streamEnd` false, so it is not whole; an
// empty body is, as `streamEnd` starts true. Identity has no end mark, hence its exception.
bool HttpContentDecoder::isWhole() const {
    const Codec &c = *m_codec;
    return !c.failed && c.inputEnded && c.available() == 0 && !c.owed &&
           (c.streamEnd || c.coding == Coding::Identity);
}
