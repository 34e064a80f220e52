/*
 * Checks how CommUtils encrypts text with the RSA key of a PEM certificate, and which certificates
 * it accepts. initTestCase makes three certificates and a service configuration that pins the
 * 1024-bit one, so calls without a pin argument fall under that pin. Cases that need another
 * certificate pass its own fingerprint as the third argument. Ciphertext is judged by decrypting
 * it with the matching private key, never against fixed bytes. Functions ending in _data fill the
 * rows that their namesakes run once per row.
 */
#include "NetworkModel/CommUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>

#include "support/RsaTestKeys.h"
#include "support/TempHome.h"

// Certificates and keys are made with the openssl tool for every run; the test
// decrypts what the client encrypted with the private key.
using Certificate = TestCertificate;

class TestRsaEncryption : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The first is the pinned one, the second is valid but not pinned, and the third holds a key
    // that is not RSA.
    Certificate m_rsa1024, m_rsa2048, m_ec;

    Certificate makeCertificate(const QString &name, const QStringList &keyArgs) {
        const Certificate c = RsaTestKeys::makeCertificate(m_dir.path(), name, keyArgs);
        // A failure here ends the whole run: QVERIFY returns without a value, so it cannot be used
        // in a function that returns a certificate.
        if (!c.isValid())
            qFatal("no certificate");
        return c;
    }

    static QByteArray certificateDer(const QString &pem) {
        return RsaTestKeys::certificateDer(pem);
    }

    // The result is empty when decryption fails, so comparing it with a filled optional checks
    // both success and content.
    static std::optional<QByteArray> decrypt(const Certificate &c, const QString &base64) {
        return RsaTestKeys::decrypt(c.keyPath, base64);
    }

private slots:
    // Qt Test runs this once, before the other slots, and skips them if it fails.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_rsa1024 = makeCertificate("rsa1024", {"-newkey", "rsa:1024"});
        m_rsa2048 = makeCertificate("rsa2048", {"-newkey", "rsa:2048"});
        m_ec = makeCertificate("ec", {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"});

        // The deployment pins the 1024-bit certificate, as the demo service does.
        QDir(m_dir.path()).mkpath("bundle");
        QFile plist(m_dir.filePath("bundle/ServiceConfig.plist"));
        QVERIFY(plist.open(QIODevice::WriteOnly));
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<plist version=\"1.0\"><dict><key>rsaCertificateSha256</key><string>" +
                    m_rsa1024.sha256.toLatin1() + "</string></dict></plist>\n");
        // Closing flushes the buffered text, so the list is complete on disk before CommUtils
        // reads it.
        plist.close();
        // The variable points at the folder, not at the list, and must be set before the first
        // test asks for the pin.
        qputenv("VYROTV_BUNDLE_DIR", m_dir.filePath("bundle").toLocal8Bit());
    }

    void configuredPinFromServiceConfig() {
        QCOMPARE(CommUtils::rsaCertificatePin(), m_rsa1024.sha256);
        QVERIFY(CommUtils::RSAEncrypotoTheData("pw", m_rsa1024.pem));
        // The 2048-bit certificate is well formed, so its refusal here comes from the pin alone.
        QCOMPARE(CommUtils::RSAEncrypotoTheData("pw", m_rsa2048.pem), std::nullopt);
        QVERIFY(!CommUtils::getPublicKey(m_rsa2048.pem));
    }

    // Blocks of the key size less 12 bytes; every block decrypts with the private key.
    void encryptsInBlocks_data() {
        // The column types must be the ones QFETCH names below, as Qt Test does not convert
        // between them.
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("blocks");
        QTest::newRow("empty text, no block") << 1024 << QString("") << 0;
        QTest::newRow("1024: one byte") << 1024 << QString("p") << 1;
        // 1024 bits are 128 bytes, less 12 leaves 116 for text; one byte more starts a second
        // block.
        QTest::newRow("1024: 116 bytes fill one block") << 1024 << QString(116, 'a') << 1;
        QTest::newRow("1024: 117 bytes need two") << 1024 << QString(117, 'a') << 2;
        // The character takes three bytes in UTF-8, so 39 of them make 117 bytes, one over the
        // limit, though 39 characters would fit easily.
        QTest::newRow("1024: UTF-8 bytes counted, not characters")
            << 1024 << QString(39, QChar(0x5BC6)) << 2;
        QTest::newRow("2048: 244 bytes fill one block") << 2048 << QString(244, 'b') << 1;
        QTest::newRow("2048: 245 bytes need two") << 2048 << QString(245, 'b') << 2;
        // 2048 bits are 256 bytes, less 12 leaves 244: four blocks hold 976 bytes and the last 24
        // need a fifth.
        QTest::newRow("2048: 1000 bytes") << 2048 << QString(1000, 'c') << 5;
    }
    void encryptsInBlocks() {
        QFETCH(int, bits);
        QFETCH(QString, plain);
        QFETCH(int, blocks);
        const Certificate &c = bits == 1024 ? m_rsa1024 : m_rsa2048;
        // The certificate's own fingerprint is passed because the configured pin would refuse the
        // 2048-bit rows.
        const auto result = CommUtils::RSAEncrypotoTheData(plain, c.pem, c.sha256);
        QVERIFY(result.has_value());
        // The base64 text must be one unbroken line, however many blocks it covers.
        QVERIFY(!result->contains('\n') && !result->contains('\r'));
        const int cipherBytes = blocks * bits / 8;
        // Base64 writes 4 characters for each 3 bytes or part of them: 128 bytes give 130 / 3 = 43
        // groups, 172 characters. With no block the size is 0, yet the result must still have a
        // value.
        QCOMPARE(result->size(),
                 (cipherBytes + 2) / 3 * 4); // 172 for one 1024-bit block, 344 for two
        QCOMPARE(decrypt(c, *result), std::optional<QByteArray>(plain.toUtf8()));
    }

    void paddingIsRandom() {
        const auto a = CommUtils::RSAEncrypotoTheData("secret", m_rsa1024.pem);
        const auto b = CommUtils::RSAEncrypotoTheData("secret", m_rsa1024.pem);
        QVERIFY(a && b);
        // Equal text under an equal key must still give different output, which is why the tests
        // decrypt instead of comparing ciphertext.
        QVERIFY(*a != *b);
        QCOMPARE(decrypt(m_rsa1024, *b), std::optional<QByteArray>("secret"));
    }

    // The certificate body may be wrapped, on one line, in CRLF text or surrounded by
    // other text; each gives the same key.
    void readsCertificateLayouts_data() {
        QTest::addColumn<QString>("pem");
        const QString body = QString::fromLatin1(certificateDer(m_rsa1024.pem).toBase64());
        QTest::newRow("64-character lines") << m_rsa1024.pem;
        QTest::newRow("one line") << "-----BEGIN CERTIFICATE-----" + body +
                                         "-----END CERTIFICATE-----";
        // replace() changes the string it is called on, so it works on a copy and leaves the
        // shared certificate as it was.
        QTest::newRow("CRLF and indentation") << QString(m_rsa1024.pem).replace("\n", "\r\n  ");
        // The first certificate must win: the expected key is the 1024-bit one, and the configured
        // pin would refuse the second.
        QTest::newRow("text around, second certificate after")
            << "publicKey:\n" + m_rsa1024.pem + "trailer\n" + m_rsa2048.pem;
    }
    void readsCertificateLayouts() {
        QFETCH(QString, pem);
        const auto expected = CommUtils::getPublicKey(m_rsa1024.pem);
        const auto key = CommUtils::getPublicKey(pem);
        QVERIFY(expected && key);
        // EVP_PKEY_eq returns 1 only for equal keys; 0 and negative values mean different or not
        // comparable, so a plain truth test would not do.
        QCOMPARE(EVP_PKEY_eq(expected.get(), key.get()), 1);
    }

    void badCertificateGivesNothing_data() {
        QTest::addColumn<QString>("pem");
        const QString pem = m_rsa1024.pem;
        const qsizetype endAt = pem.indexOf("-----END");
        QTest::newRow("empty") << QString();
        QTest::newRow("begin marker only") << pem.left(endAt);
        // Cutting after the first line break removes the begin line and keeps the body and the end
        // line.
        QTest::newRow("end marker only") << pem.mid(pem.indexOf('\n') + 1);
        QTest::newRow("end before begin") << "-----END CERTIFICATE-----\n" + pem.left(endAt);
        // Half of the text before the end marker is kept and a proper end line added, so the
        // markers are in order but the certificate data stops early.
        QTest::newRow("truncated body") << pem.left(endAt / 2) + "\n-----END CERTIFICATE-----\n";
        QTest::newRow("not a certificate")
            << "-----BEGIN CERTIFICATE-----\nSGVsbG8sIHdvcmxkIQ==\n-----END CERTIFICATE-----\n";
        QTest::newRow("private key, not certificate") << [&] {
            QFile f(m_rsa1024.keyPath);
            return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
        }();
    }
    void badCertificateGivesNothing() {
        QFETCH(QString, pem);
        QVERIFY(!CommUtils::getPublicKey(pem));
        QCOMPARE(CommUtils::RSAEncrypotoTheData("x", pem), std::nullopt);
        // Empty text needs no block, but the certificate is still checked: a bad one gives no
        // value, where a good one gives an empty string.
        QCOMPARE(CommUtils::RSAEncrypotoTheData("", pem), std::nullopt);
    }

    void nonRsaKeyGivesNothing() {
        // The key itself is readable under its own pin, so the refusal on the next line comes from
        // encryption needing RSA.
        QVERIFY(CommUtils::getPublicKey(m_ec.pem, m_ec.sha256));
        QCOMPARE(CommUtils::RSAEncrypotoTheData("x", m_ec.pem, m_ec.sha256), std::nullopt);
    }

    // With a pin only the pinned certificate is used; without one any certificate is.
    void certificatePin_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("accepted");
        const QString fp = m_rsa1024.sha256;
        QString colons;
        // Rewrites the fingerprint in pairs of digits, so "ab12" becomes "AB:12"; no colon goes
        // before the first pair.
        for (int i = 0; i < fp.size(); i += 2)
            colons += (i ? ":" : "") + fp.mid(i, 2).toUpper();
        QTest::newRow("no pin") << QString() << true;
        QTest::newRow("matching") << fp << true;
        QTest::newRow("matching, colons and upper case") << colons << true;
        QTest::newRow("another certificate's") << m_rsa2048.sha256 << false;
        QTest::newRow("malformed") << QString("not-a-fingerprint") << false;
        // These are 62 of the 64 digits and they match as far as they go, so a matching prefix
        // must not be enough.
        QTest::newRow("too short") << fp.left(62) << false;
    }
    void certificatePin() {
        QFETCH(QString, pin);
        QFETCH(bool, accepted);
        QCOMPARE(bool(CommUtils::getPublicKey(m_rsa1024.pem, pin)), accepted);
        const auto result = CommUtils::RSAEncrypotoTheData("pw", m_rsa1024.pem, pin);
        QCOMPARE(result.has_value(), accepted);
        if (accepted)
            QCOMPARE(decrypt(m_rsa1024, *result), std::optional<QByteArray>("pw"));

        // The configured pin is what the two-argument forms use.
        CommUtils::setRsaCertificatePin(pin);
        QCOMPARE(CommUtils::RSAEncrypotoTheData("pw", m_rsa1024.pem).has_value(), accepted);
        // The pin is held by CommUtils, not by this object, so it is cleared here to keep it from
        // outlasting the row.
        CommUtils::setRsaCertificatePin(std::nullopt);
    }
};

VYRO_TEST_MAIN_CORE(TestRsaEncryption)
#include "tst_rsaencryption.moc"
