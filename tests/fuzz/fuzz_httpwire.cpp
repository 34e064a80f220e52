// Arbitrary bytes as a server's answer, read by the HTTP client's wire (HttpWire) as they
// would arrive on a socket: the status line and head within their bound, interim answers,
// the framing (length, chunked, the connection's end), and a gzip or deflate body unpacked
// step by step. The first byte picks the request's method (bit 0: HEAD, else GET), whether
// the consumer takes each piece of the body at once or only after the wire paused (bit 1),
// and how the answer is split into pieces (the other bits). A malformed answer must end as
// an error, never crash, hang or hold more than its bounds.
//
// Each input is fed three times: whole, a byte at a time (so every boundary is tried), and
// in pieces of the chosen sizes. How the bytes are split must change nothing: the same head,
// the same body and the same end, at the same point.
//
// VYRO_FUZZ_WRITE_SEEDS=<folder> writes a few ordinary answers as seeds and exits.
#include "FuzzSupport.h"

#include "platform/HttpError.h"
#include "platform/HttpWire.h"

#include <cstdio>
#include <cstdlib>

#include <zlib.h>

namespace {

// What the test's consumer takes before it gives up, as a road's cap does (HttpTask).
constexpr qint64 kCap = 1 << 20;

enum Flags : uint8_t { Head = 1, Lazy = 2 };

struct Outcome {
    bool headSeen = false;
    int status = 0;
    HttpHeaderList headers;
    qint64 announced = -1;
    qint64 bodyBytes = 0;
    uLong bodyCrc = crc32(0, nullptr, 0); // of the bytes up to the cap
    bool capped = false;
    int endCode = 1; // 1: not ended
    bool endedBeforeClose = false;
};

// The pieces of `size` bytes: sizes from a small generator seeded by `seed`, mostly a few
// bytes, now and then up to a few KiB.
QList<qsizetype> piecesOf(qsizetype size, uint32_t seed) {
    QList<qsizetype> pieces;
    uint32_t state = seed * 2654435761u + 1;
    for (qsizetype at = 0; at < size;) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const qsizetype piece = (state & 7) == 0 ? 1 + (state >> 8) % 4096 : 1 + (state >> 8) % 16;
        pieces.append(qMin(piece, size - at));
        at += pieces.last();
    }
    return pieces;
}

Outcome read(uint8_t flags, const QByteArray &answer, const QList<qsizetype> &pieces) {
    HttpWire::Request request;
    request.method = flags & Head ? QByteArray("HEAD") : QByteArray("GET");
    request.url = QUrl(QStringLiteral("http://127.0.0.1/answer"));
    HttpWire wire(request, nullptr);
    Outcome outcome;
    bool closed = false;
    qint64 unread = 0;
    QObject::connect(&wire, &HttpWire::headReceived, [&](const HttpHead &head) {
        FUZZ_CHECK(!outcome.headSeen);
        FUZZ_CHECK(head.status >= 200 && head.status <= 999);
        outcome.headSeen = true;
        outcome.status = head.status;
        outcome.headers = head.headers;
        outcome.announced = head.announcedBytes;
    });
    QObject::connect(&wire, &HttpWire::bodyReceived, [&](const QByteArray &chunk) {
        FUZZ_CHECK(outcome.headSeen && outcome.endCode == 1);
        FUZZ_CHECK(!chunk.isEmpty());
        FUZZ_CHECK(!(flags & Head) && outcome.status != 204 && outcome.status != 304);
        // The wire never hands on more than its read limit beyond what was consumed, give or
        // take one step.
        FUZZ_CHECK(unread < HttpWire::kReadLimit);
        const qint64 room = kCap - outcome.bodyBytes;
        const qint64 kept = qBound<qint64>(0, room, chunk.size());
        outcome.bodyCrc =
            crc32(outcome.bodyCrc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(kept));
        outcome.bodyBytes += chunk.size();
        if (outcome.bodyBytes > kCap) {
            outcome.capped = true;
            wire.abort();
            return;
        }
        if (flags & Lazy)
            unread += chunk.size();
        else
            wire.consumed(chunk.size());
    });
    QObject::connect(&wire, &HttpWire::ended, [&](int code, const QString &) {
        FUZZ_CHECK(outcome.endCode == 1);
        FUZZ_CHECK(code == 0 || code == HttpError::kBadServerResponse ||
                   code == HttpError::kNetworkConnectionLost);
        FUZZ_CHECK(code != 0 || outcome.headSeen);
        outcome.endCode = code;
        outcome.endedBeforeClose = !closed;
    });
    // A lazy consumer takes what waits after each piece, until the wire stops giving.
    auto consume = [&] {
        while (unread > 0 && !outcome.capped) {
            const qint64 taken = unread;
            unread = 0;
            wire.consumed(taken);
        }
    };
    wire.beginFed();
    qsizetype at = 0;
    for (const qsizetype piece : pieces) {
        if (outcome.capped || outcome.endCode != 1)
            break;
        wire.feed(answer.mid(at, piece));
        at += piece;
        consume();
    }
    closed = true;
    if (!outcome.capped && outcome.endCode == 1) {
        wire.feedEnd();
        consume();
    }
    // At the server's close with everything consumed, every answer has ended.
    FUZZ_CHECK(outcome.capped || outcome.endCode != 1);
    return outcome;
}

void print(const char *name, const Outcome &o) {
    std::fprintf(stderr,
                 "%s: head %d, status %d, %d headers, announced %lld, body %lld bytes (crc %lx)%s, "
                 "end %d%s\n",
                 name, o.headSeen, o.status, int(o.headers.size()), qint64(o.announced),
                 qint64(o.bodyBytes), o.bodyCrc, o.capped ? ", capped" : "", o.endCode,
                 o.endedBeforeClose ? " before the close" : "");
}

void checkSame(const Outcome &a, const Outcome &b) {
    bool same = a.headSeen == b.headSeen && a.status == b.status && a.headers == b.headers &&
                a.announced == b.announced && a.capped == b.capped;
    // Cut where a piece passed the cap, the bodies agree up to it.
    if (same && !a.capped)
        same = a.bodyBytes == b.bodyBytes && a.bodyCrc == b.bodyCrc && a.endCode == b.endCode &&
               a.endedBeforeClose == b.endedBeforeClose;
    if (!same) {
        print("whole", a);
        print("split", b);
        fuzzFail("the same answer read alike however it is split", __FILE__, __LINE__);
    }
}

QByteArray packed(const QByteArray &body, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        fuzzFail("deflateInit2", __FILE__, __LINE__);
    QByteArray out(int(deflateBound(&stream, uLong(body.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        fuzzFail("deflate", __FILE__, __LINE__);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

void writeSeeds(const QString &folder) {
    const QByteArray json = R"({"code":0,"data":{"list":[{"id":1,"title":"A"}]}})";
    fuzzWriteSeed(folder, QStringLiteral("plain"), 0,
                  "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(json.size()) + "\r\n\r\n" + json);
    fuzzWriteSeed(folder, QStringLiteral("chunked"), 4 << 2,
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhello\r\n"
                  "7\r\n, world\r\n0\r\nX-Trailer: yes\r\n\r\n");
    const QByteArray gzipped = packed(json.repeated(20), 15 + 16);
    fuzzWriteSeed(folder, QStringLiteral("gzipped"), 9 << 2,
                  "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                      QByteArray::number(gzipped.size()) + "\r\n\r\n" + gzipped);
    const QByteArray deflated = packed(json, -15);
    fuzzWriteSeed(folder, QStringLiteral("deflate-chunked"), Lazy | 17 << 2,
                  "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nTransfer-Encoding: "
                  "chunked\r\n\r\n" +
                      QByteArray::number(deflated.size(), 16) + "\r\n" + deflated +
                      "\r\n0\r\n\r\n");
    // Unpacks to 1 MiB and more: the consumer's cap stops it.
    fuzzWriteSeed(folder, QStringLiteral("gzip-bomb"), Lazy,
                  "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" +
                      packed(QByteArray(2 << 20, ' '), 15 + 16));
    fuzzWriteSeed(folder, QStringLiteral("401"), 0,
                  "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"vyro\"\r\n"
                  "Content-Length: 4\r\n\r\nwho?");
    fuzzWriteSeed(folder, QStringLiteral("redirect"), 2 << 2,
                  "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n"
                  "Content-Length: 0\r\n\r\n");
    fuzzWriteSeed(folder, QStringLiteral("head-until-close"), Head,
                  "HTTP/1.0 200 OK\r\nX-Folded: a\r\n b\r\nContent-Length: 100\r\n\r\n");
    fuzzWriteSeed(folder, QStringLiteral("until-close"), 0, "HTTP/1.1 200\r\n\r\nto the end");
    // The framing's edges: a length listed twice, a length beside chunked (chunked holds), a
    // length after 204 (no body), chunked from HTTP/1.0 (refused).
    fuzzWriteSeed(folder, QStringLiteral("length-twice"), 3 << 2,
                  "HTTP/1.1 200 OK\r\nContent-Length: 4, 4\r\nContent-Length: 4\r\n\r\nfour");
    fuzzWriteSeed(folder, QStringLiteral("chunked-and-length"), 5 << 2,
                  "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "3\r\nabc\r\n0\r\n\r\n");
    fuzzWriteSeed(folder, QStringLiteral("no-content"), 0,
                  "HTTP/1.1 204 No Content\r\nContent-Length: 12\r\n\r\n");
    fuzzWriteSeed(folder, QStringLiteral("chunked-http10"), 0,
                  "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzStartUp(argc, argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const QByteArray answer = fuzzPayload(data, size);
    const qsizetype n = answer.size();
    const Outcome whole = read(flags, answer, {n});
    checkSame(whole, read(flags, answer, QList<qsizetype>(n, 1)));
    checkSame(whole, read(flags, answer, piecesOf(n, flags >> 2)));
    return 0;
}
