/*
 * Turns pairs of hex characters into bytes and decodes those in one strict step.
 */
#include "BaseKit/utils/HexDataString.h"

#include <QStringDecoder>

#include <cstdlib>

std::optional<QString> HexDataString::stringFromHexDataString(const QString &hex,
                                                              QStringConverter::Encoding encoding) {
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        // A character outside ASCII is no digit, sign or space to strtol.
        char pair[3] = {hex[i].unicode() < 0x80 ? char(hex[i].unicode()) : 'z',
                        hex[i + 1].unicode() < 0x80 ? char(hex[i + 1].unicode()) : 'z', '\0'};
        // "e5" gives the byte 0xe5; "zz" holds no digit, so strtol returns 0 and a zero byte is
        // still appended.
        bytes.append(char(std::strtol(pair, nullptr, 16) & 0xff));
    }
    // Stateless makes a sequence cut short at the end an error.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text.isNull() ? QString("") : text;
}
