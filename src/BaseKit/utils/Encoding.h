// Digests and encodings of texts and bytes: upper-case hexadecimal MD5 (also streamed
// from a file), HMAC-SHA1, Base64 and URL escaping. A text is taken as its UTF-8 bytes.
#pragma once

#include <QByteArray>
#include <QString>

class Encoding {
public:
    // 32 upper-case hexadecimal digits.
    static QString MD5EncodedString(const QByteArray &data);
    static QString MD5EncodedString(const QString &text);
    // The MD5 of a file's contents, read in blocks; a null text when the file cannot be read.
    static QString MD5EncodedStringOfFile(const QString &path);

    // The raw 20-byte digest, keyed with the key's UTF-8 bytes.
    static QByteArray HMACSHA1EncodedDataWithKey(const QByteArray &data, const QString &key);
    static QByteArray HMACSHA1EncodedDataWithKey(const QString &text, const QString &key);

    // Standard alphabet, closing "=", no line breaks.
    static QString base64EncodedString(const QByteArray &data);
    static QString base64EncodedString(const QString &text);
    // Skips every character outside the Base64 alphabet.
    static QByteArray base64DecodedData(const QString &text);

    // Percent-escapes the UTF-8 bytes of every character but ASCII letters, digits and
    // "-", ".", "_", "~", with upper-case hexadecimal digits. The encoding number is ignored.
    static QString URLEncodedStringWithCFStringEncoding(const QString &text, quint32 encoding);
    static QString URLEncodedString(const QString &text);
    // A URL text made fit to send: the UTF-8 bytes of every character a URL cannot hold
    // (anything but ASCII letters, digits and "-._~:/?#[]@!$&'()*+,;=") are escaped, and
    // so is a "%" that starts no %XX escape. Escapes already present are kept, so an
    // escaped URL comes back unchanged.
    static QByteArray escapedURLString(const QString &text);
};
