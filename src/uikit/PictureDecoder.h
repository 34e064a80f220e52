// Turns a picture's bytes from the network into an image, refusing one that would take more
// memory than a picture of the screens ever needs before any of it is decoded. Pictures
// decoded before are kept, by the digest of their bytes, up to 32 MiB of pixels.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

class PictureDecoder {
public:
    // The most a decoded picture may take, at 4 bytes a pixel (4096 x 2048).
    static constexpr qint64 kMaxDecodedBytes = 32 * 1024 * 1024;
    static constexpr qint64 kKeptDecodedBytes = 32 * 1024 * 1024;

    // The image; a null image for bytes that are no picture; nothing for a picture whose
    // size is over kMaxDecodedBytes (or cannot be told before decoding it).
    static std::optional<QImage> decode(const QByteArray &bytes);
};
