// Class operations shared by the network model: the RSA encryption of the sign-in
// password with the server's certificate, and small helpers around them.
#pragma once

#include <QDateTime>
#include <QString>

#include <openssl/types.h>

#include <memory>
#include <optional>

class CommUtils {
public:
    using PublicKey = std::shared_ptr<EVP_PKEY>;

    // The public key of the first X.509 certificate in `pemText`, or null. When a
    // certificate pin is configured, only a certificate with that SHA-256 fingerprint
    // yields a key.
    static PublicKey getPublicKey(const QString &pemText);
    // The same with an explicit pin (hex SHA-256 of the DER certificate, colons and
    // letter case ignored); an empty pin accepts any certificate, a malformed one none.
    static PublicKey getPublicKey(const QString &pemText, const QString &pinnedSha256);

    // RSAES-PKCS1-v1_5 over the UTF-8 bytes in blocks of (key size - 12) bytes, the
    // cipher blocks joined and Base64-encoded without line breaks; nothing on failure.
    static std::optional<QString> RSAEncrypotoTheData(const QString &plainText,
                                                      const QString &publicKeyText);
    static std::optional<QString> RSAEncrypotoTheData(const QString &plainText,
                                                      const QString &publicKeyText,
                                                      const QString &pinnedSha256);

    // The certificate pin in force (empty: none).
    static QString rsaCertificatePin();
    static void setRsaCertificatePin(const QString &pinnedSha256);

    // "N分钟前" / "N小时前" for a moment less than a day before `now`, else the moment
    // as "yyyy-MM-dd HH:mm" in local time; exactly one hour or one day gives "".
    static QString returnUploadTime(double secondsSince1970,
                                    const QDateTime &now = QDateTime::currentDateTime());
    // The host part behind a seven-character scheme prefix ("http://"), up to the first
    // "/"; "" for a text shorter than 9 characters.
    static QString getCDN(const QString &url);
    // The machine's hardware name (the machine field of uname).
    static QString getDeviceType();
};
