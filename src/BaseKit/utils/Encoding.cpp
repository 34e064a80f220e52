#include "BaseKit/utils/Encoding.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QUrl>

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
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

QByteArray Encoding::HMACSHA1EncodedDataWithKey(const QByteArray &data, const QString &key) {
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
