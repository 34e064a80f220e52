// Unpacks a body sent with a content coding (gzip, of one member or several; deflate, as a
// zlib stream or a raw one; br; zstd) one step at a time, so that a few bytes that unpack to
// gigabytes never sit in memory at once: the caller takes each step's output and stops
// asking while it holds enough.
#pragma once

#include <QByteArray>

#include <memory>

class HttpContentDecoder {
public:
    enum class Coding { Identity, Gzip, Deflate, Brotli, Zstd };
    // What a step gives at most.
    static constexpr qsizetype kStepBytes = 64 * 1024;

    // The coding a Content-Encoding value names; Identity for none and for one the client
    // does not take (that body passes as it came).
    static Coding codingOf(const QByteArray &contentEncoding);
    // The Accept-Encoding value for what this decoder takes.
    static QByteArray acceptedCodings();

    explicit HttpContentDecoder(Coding coding);
    ~HttpContentDecoder();
    HttpContentDecoder(const HttpContentDecoder &) = delete;
    HttpContentDecoder &operator=(const HttpContentDecoder &) = delete;

    // Bytes of the body as they came.
    void append(const QByteArray &packed);
    // Something to unpack now: input not yet taken, or output owed for input taken.
    bool hasWork() const;
    // Unpacks up to kStepBytes into `out`; false when the bytes are no stream of the coding
    // (or ask for a larger window than the client keeps): `out` then holds what unpacked
    // before the fault.
    bool step(QByteArray &out);
    // No more input comes (what is left is still to be stepped out).
    void endInput();
    // Once input ended and nothing is left to unpack: what came was whole streams (members,
    // frames), with nothing after them.
    bool isWhole() const;

private:
    struct Codec;
    std::unique_ptr<Codec> m_codec;
};
