// RSA keys and self-signed certificates for the sign-in encryption, made with the openssl
// tool when a test (or the demo) runs, so no key is kept in the repository; and the
// decryption of what the client encrypted with such a certificate, block by block.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct TestCertificate {
    QString pem;     // the certificate as PEM text
    QString keyPath; // its private key, a PEM file
    QString sha256;  // of the DER certificate, lower-case hex: the pin that accepts it

    bool isValid() const { return !pem.isEmpty() && !keyPath.isEmpty(); }
};

class RsaTestKeys {
public:
    static inline const QStringList Rsa1024 = {QStringLiteral("-newkey"),
                                               QStringLiteral("rsa:1024")};

    // Writes "<name>.key" and "<name>.pem" into `folder` with `keyArgs` for openssl req;
    // an invalid certificate when openssl fails.
    static TestCertificate makeCertificate(const QString &folder, const QString &name,
                                           const QStringList &keyArgs = Rsa1024);
    // For TLS on loopback: a certificate authority ("<name>.key", "<name>.pem"), and a server
    // certificate it signs for `subjectAltName` (e.g. "IP:127.0.0.1"), both RSA 2048 and
    // good for two days; invalid when openssl fails.
    static TestCertificate makeAuthority(const QString &folder, const QString &name);
    static TestCertificate makeServerCertificate(const QString &folder, const QString &name,
                                                 const TestCertificate &authority,
                                                 const QString &subjectAltName);
    // A certificate and key made earlier (by the demo script); invalid when unreadable.
    static TestCertificate load(const QString &keyPath, const QString &certificatePath);

    static QByteArray certificateDer(const QString &pem);
    // Decrypts every key-size block of `base64` (PKCS#1 v1.5) with the private key and
    // joins them; nothing when the text is not Base64, not whole blocks, or a block fails.
    static std::optional<QByteArray> decrypt(const QString &keyPath, const QString &base64);
};
