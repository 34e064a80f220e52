/*
 * Makes keys and certificates by running the openssl program in a given folder, and decrypts with
 * a private key through the OpenSSL library. Each maker ends in load, which reads the certificate
 * back and computes its fingerprint. For a server certificate, makeAuthority comes first, as its
 * key file and PEM text do the signing. Failures give a default TestCertificate or an empty
 * optional.
 */
#include "RsaTestKeys.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

// keyArgs chooses the key to make, such as -newkey rsa:2048; -nodes leaves it without a
// passphrase, so nothing has to be asked for.
TestCertificate RsaTestKeys::makeCertificate(const QString &folder, const QString &name,
                                             const QStringList &keyArgs) {
    const QString key = QDir(folder).filePath(name + ".key");
    const QString cert = QDir(folder).filePath(name + ".pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  QStringList{"req", "-x509", "-nodes", "-days", "2", "-subj", "/CN=vyrotv-test"} +
                      keyArgs + QStringList{"-keyout", key, "-out", cert});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        qWarning("openssl req failed: %s", openssl.readAllStandardError().constData());
        return {};
    }
    return load(key, cert);
}

namespace {
bool runOpenssl(const QStringList &arguments) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        qWarning("openssl %s failed: %s", qPrintable(arguments.value(0)),
                 openssl.readAllStandardError().constData());
        return false;
    }
    return true;
}
} // namespace

// Self-signed, and marked CA:TRUE with the right to sign certificates, without which a verifier
// would reject it as an issuer.
TestCertificate RsaTestKeys::makeAuthority(const QString &folder, const QString &name) {
    const QString key = QDir(folder).filePath(name + ".key");
    const QString cert = QDir(folder).filePath(name + ".pem");
    if (!runOpenssl({"req", "-x509", "-nodes", "-days", "2", "-subj", "/CN=" + name, "-newkey",
                     "rsa:2048", "-keyout", key, "-out", cert, "-addext",
                     "basicConstraints=critical,CA:TRUE", "-addext",
                     "keyUsage=critical,keyCertSign,cRLSign"}))
        return {};
    return load(key, cert);
}

// Makes a key and a signing request, then has the authority sign the request. subjectAltName is in
// OpenSSL's own form, such as DNS:localhost, and is what clients match the host name against.
TestCertificate RsaTestKeys::makeServerCertificate(const QString &folder, const QString &name,
                                                   const TestCertificate &authority,
                                                   const QString &subjectAltName) {
    const QDir dir(folder);
    const QString key = dir.filePath(name + ".key");
    const QString request = dir.filePath(name + ".csr");
    const QString cert = dir.filePath(name + ".pem");
    const QString authorityPem = dir.filePath(name + "-authority.pem");
    const QString extensions = dir.filePath(name + ".ext");
    QFile authorityFile(authorityPem), extensionsFile(extensions);
    if (!authorityFile.open(QIODevice::WriteOnly) ||
        authorityFile.write(authority.pem.toLatin1()) < 0 ||
        !extensionsFile.open(QIODevice::WriteOnly) ||
        extensionsFile.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                             "subjectAltName=" +
                             subjectAltName.toLatin1() + "\n") < 0)
        return {};
    // Closing flushes the buffered text, which the openssl process is about to read.
    authorityFile.close();
    extensionsFile.close();
    // The request must exist before it is signed, and || stops at the first step that fails. The
    // millisecond clock as serial tells apart certificates made at different times by one
    // authority.
    if (!runOpenssl({"req", "-new", "-nodes", "-subj", "/CN=" + name, "-newkey", "rsa:2048",
                     "-keyout", key, "-out", request}) ||
        !runOpenssl({"x509", "-req", "-days", "2", "-in", request, "-CA", authorityPem, "-CAkey",
                     authority.keyPath, "-set_serial",
                     QString::number(QDateTime::currentMSecsSinceEpoch()), "-extfile", extensions,
                     "-out", cert}))
        return {};
    return load(key, cert);
}

// The key is only checked to exist, while the certificate is read; if either file is missing the
// result is a default one.
TestCertificate RsaTestKeys::load(const QString &keyPath, const QString &certificatePath) {
    QFile file(certificatePath);
    if (!QFile::exists(keyPath) || !file.open(QIODevice::ReadOnly))
        return {};
    TestCertificate c;
    c.pem = QString::fromLatin1(file.readAll());
    c.keyPath = keyPath;
    // The fingerprint is taken over the DER bytes, so line breaks or text around the PEM block do
    // not alter it.
    c.sha256 = QString::fromLatin1(
        QCryptographicHash::hash(certificateDer(c.pem), QCryptographicHash::Sha256).toHex());
    return c;
}

// Takes the first certificate of a PEM text, up to its own END line; without a BEGIN line the
// result is empty.
QByteArray RsaTestKeys::certificateDer(const QString &pem) {
    QString body = pem.section(QStringLiteral("-----BEGIN CERTIFICATE-----"), 1)
                       .section(QStringLiteral("-----END CERTIFICATE-----"), 0, 0);
    return QByteArray::fromBase64(body.remove(QLatin1Char('\n')).toLatin1());
}

// Undoes RSA encryption done in blocks: the cipher text is split by key size and the plain pieces
// are joined. Empty input gives an empty array, not an empty optional.
std::optional<QByteArray> RsaTestKeys::decrypt(const QString &keyPath, const QString &base64) {
    FILE *f = fopen(keyPath.toLocal8Bit().constData(), "r");
    if (!f)
        return std::nullopt;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_PrivateKey(f, nullptr, nullptr, nullptr), &EVP_PKEY_free);
    fclose(f);
    if (!key)
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const int b = EVP_PKEY_get_size(key.get());
    // A 2048-bit key has 256-byte blocks, so 512 bytes are two blocks and 500 are refused.
    if (!decoded || b <= 0 || (*decoded).size() % b != 0)
        return std::nullopt;
    const QByteArray &cipher = *decoded;
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr), &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        return std::nullopt;
    QByteArray plain;
    for (qsizetype off = 0; off < cipher.size(); off += b) {
        QByteArray out(b, 0);
        // Goes in as the room in out and comes back as the plain length, so it is set anew for
        // each block.
        size_t len = size_t(b);
        if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(cipher.constData() + off),
                             size_t(b)) <= 0)
            return std::nullopt;
        plain.append(out.left(qsizetype(len)));
    }
    return plain;
}
