// Arbitrary bytes as a compressed body through the HTTP client's unpacking
// (HttpContentDecoder): the first byte picks the coding (gzip, deflate, br, zstd) and how the
// body is split as it arrives. Each input is unpacked whole, a byte at a time and in the chosen
// pieces, by a consumer that gives up past 1 MiB as a road's cap does; the three must agree
// (whether the body was whole, broken or cut short, and what a sound one unpacked to), each
// step must give at most its step's bytes, and the whole must stay within the target's memory
// and time limits (fuzz_contentdecoder.options).
//
// VYRO_FUZZ_WRITE_SEEDS=<folder> writes the seeds (a body in each coding, gzip of two members,
// zstd of two frames, a gzip bomb, windows larger than the client keeps) and exits.
#include "FuzzSupport.h"

#include "platform/HttpContentDecoder.h"

#include <zlib.h>

namespace {

using Coding = HttpContentDecoder::Coding;

constexpr qsizetype kCap = 1 << 20;
constexpr Coding kCodings[] = {Coding::Gzip, Coding::Deflate, Coding::Brotli, Coding::Zstd};

struct Outcome {
    QByteArray out;
    bool failed = false;
    bool whole = false;
};

// Unpacks while the consumer has room, as the transfer does.
bool drain(HttpContentDecoder &decoder, Outcome &outcome) {
    while (decoder.hasWork() && outcome.out.size() < kCap) {
        QByteArray step;
        const bool ok = decoder.step(step);
        FUZZ_CHECK(step.size() <= HttpContentDecoder::kStepBytes);
        outcome.out += step;
        if (!ok) {
            outcome.failed = true;
            return false;
        }
    }
    return true;
}

Outcome unpack(Coding coding, const QByteArray &body, qsizetype piece) {
    HttpContentDecoder decoder(coding);
    Outcome outcome;
    for (qsizetype at = 0; at < body.size(); at += piece) {
        decoder.append(body.mid(at, piece));
        if (!drain(decoder, outcome) || outcome.out.size() >= kCap)
            break;
    }
    if (!outcome.failed && outcome.out.size() < kCap) {
        decoder.endInput();
        if (drain(decoder, outcome) && outcome.out.size() < kCap)
            outcome.whole = decoder.isWhole();
    }
    outcome.out.truncate(kCap);
    return outcome;
}

QByteArray gzipOf(const QByteArray &bytes, int repeat = 1) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    QByteArray buffer(64 * 1024, '\0');
    for (int i = 0; i < repeat; ++i) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        stream.avail_in = uInt(bytes.size());
        const int flush = i + 1 == repeat ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out += buffer.left(buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

void writeSeeds(const QString &folder) {
    fuzzWriteSeed(folder, "gzip", 0, gzipOf("hello, gzip"));
    fuzzWriteSeed(folder, "gzip-two-members", 0x10, gzipOf("hello, ") + gzipOf("members"));
    fuzzWriteSeed(folder, "gzip-bomb", 0x20, gzipOf(QByteArray(1 << 20, ' '), 4));
    fuzzWriteSeed(folder, "deflate-zlib", 1, qCompress(QByteArray("hello, zlib")).mid(4));
    fuzzWriteSeed(folder, "deflate-raw", 0x11, QByteArray::fromHex("cbcf0600"));
    fuzzWriteSeed(folder, "brotli", 2, QByteArray::fromHex("0b068068656c6c6f2c2062726f746c6903"));
    fuzzWriteSeed(folder, "brotli-16mib-window", 2,
                  QByteArray::fromHex("0f068068656c6c6f2c2062726f746c6903"));
    fuzzWriteSeed(folder, "zstd-two-frames", 0x13,
                  QByteArray::fromHex("28b52ffd240739000068656c6c6f2c20cfb93e73"
                                      "28b52ffd240b5900007a737464206672616d657349e476df"));
    fuzzWriteSeed(folder, "zstd-128mib-window", 3,
                  QByteArray::fromHex("28b52ffd048859000068656c6c6f2c207a7374647896213c"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzStartUp(argc, argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const Coding coding = kCodings[data[0] & 3];
    const qsizetype piece = qsizetype(((data[0] >> 2) & 0x3f) + 1) * 7;
    const QByteArray body = fuzzPayload(data, size);
    const Outcome whole = unpack(coding, body, qMax<qsizetype>(1, body.size()));
    const Outcome bytes = unpack(coding, body, 1);
    const Outcome pieces = unpack(coding, body, piece);
    for (const Outcome *other : {&bytes, &pieces}) {
        // What a broken stream gave before its fault is no answer (and a decoder may check a
        // frame's sum before or after handing its bytes on); a fault past the cap may fall in
        // the step that reached it, or after.
        if (!whole.failed && !other->failed)
            FUZZ_CHECK(other->out == whole.out);
        if (whole.out.size() < kCap && other->out.size() < kCap) {
            FUZZ_CHECK(other->failed == whole.failed);
            FUZZ_CHECK(other->whole == whole.whole);
        }
    }
    return 0;
}
