/*
 * Computes digests, Base64 and percent-escaped texts without keeping any state. For MD5, HMAC-SHA1
 * and Base64 encoding, the overload for bytes does the work and the one for texts hands it the
 * UTF-8 form. The two ways of escaping serve different inputs: URLEncodedString suits a single
 * component, as it escapes "/" and "&" too, while escapedURLString takes a whole URL and keeps its
 * delimiters and existing escapes.
 */
#include "BaseKit/utils/Encoding.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QUrl>

#include <cctype>
#include <cstring>

QString Encoding::MD5EncodedString(const QByteArray &data) {
    return QString::fromLatin1(
        QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper());
}

QString Encoding::MD5EncodedString(const QString &text) {
    return MD5EncodedString(text.toUtf8());
}

QString Encoding::MD5EncodedStringOfFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    // A read that fails partway gives a null text instead of the digest of a partial file.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

QByteArray Encoding::HMACSHA1EncodedDataWithKey(const QByteArray &data, const QString &key) {
    // The message comes first and the key second; both are byte arrays, so swapping them would
    // still compile.
    return QMessageAuthenticationCode::hash(data, key.toUtf8(), QCryptographicHash::Sha1);
}

QByteArray Encoding::HMACSHA1EncodedDataWithKey(const QString &text, const QString &key) {
    return HMACSHA1EncodedDataWithKey(text.toUtf8(), key);
}

QString Encoding::base64EncodedString(const QByteArray &data) {
    return QString::fromLatin1(data.toBase64());
}

QString Encoding::base64EncodedString(const QString &text) {
    return base64EncodedString(text.toUtf8());
}

QByteArray Encoding::base64DecodedData(const QString &text) {
    QByteArray clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Closing "=" signs are dropped as well, since fromBase64 does not need them: "QU I="
        // becomes "QUI" and decodes to "AB".
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            u == '+' || u == '/')
            clean.append(char(u));
    }
    return QByteArray::fromBase64(clean);
}

QString Encoding::URLEncodedStringWithCFStringEncoding(const QString &text, quint32 /*encoding*/) {
    // toPercentEncoding keeps exactly the letters, digits and "-._~" unescaped.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString Encoding::URLEncodedString(const QString &text) {
    return URLEncodedStringWithCFStringEncoding(text, 0);
}

QByteArray Encoding::escapedURLString(const QString &text) {
    static constexpr char kAllowed[] = "-._~:/?#[]@!$&'()*+,;=";
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Escaping goes byte by byte, so "é" becomes "%C3%A9".
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // strchr also finds the closing null of the list, so a null byte is ruled out first. A "%"
        // is kept only before two hexadecimal digits: "%2F" stays, while "100%" becomes "100%25".
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || (c != '\0' && std::strchr(kAllowed, c)) ||
                          (c == '%' && i + 2 < bytes.size() &&
                           std::isxdigit(static_cast<unsigned char>(bytes.at(i + 1))) &&
                           std::isxdigit(static_cast<unsigned char>(bytes.at(i + 2))));
        if (keep) {
            out.append(c);
        } else {
            // As a plain char, a byte from 0x80 up may be negative and would index outside kHex.
            const auto u = static_cast<unsigned char>(c);
            out.append('%').append(kHex[u >> 4]).append(kHex[u & 0xF]);
        }
    }
    return out;
}
