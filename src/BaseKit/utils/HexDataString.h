// Decodes a text of hexadecimal byte pairs ("e5af86") into a string.
#pragma once

#include <QString>
#include <QStringConverter>

#include <optional>

class HexDataString {
public:
    // Each complete pair of characters is read as strtol reads a base-16 number and its
    // low 8 bits become one byte (an odd last character is ignored); the bytes are
    // decoded with `encoding`. Nothing when they are not valid in it.
    static std::optional<QString> stringFromHexDataString(const QString &hex,
                                                          QStringConverter::Encoding encoding);
};
