/*
 * Checks digests, Base64 and percent escaping against fixed expected texts, and the overloads
 * against each other. Tests with a "_data" partner run once for each row it adds, fetching the
 * columns by name. The two escaping tests cover different rules: one escapes a single component,
 * reserved characters included, while the other repairs a whole URL and keeps its separators and
 * existing escapes.
 */
#include "BaseKit/utils/Encoding.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <QTest>

#include "support/TempHome.h"

class TestEncoding : public QObject {
    Q_OBJECT
private slots:
    void md5IsUpperCaseHex_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << ""
                               << "D41D8CD98F00B204E9800998ECF8427E";
        QTest::newRow("abc") << "abc"
                             << "900150983CD24FB0D6963F7D28E17F72";
        // The empty digest means that no fixed value is compared; the row still checks that text
        // and bytes agree, and the length and case.
        QTest::newRow("utf-8") << QString::fromUtf8("视频") << "";
    }
    void md5IsUpperCaseHex() {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        const QString fromText = Encoding::MD5EncodedString(text);
        // The text form must hash the UTF-8 bytes of the text, not its UTF-16 units.
        QCOMPARE(fromText, Encoding::MD5EncodedString(text.toUtf8()));
        if (!digest.isEmpty())
            QCOMPARE(fromText, digest);
        // MD5 has 16 bytes, each written as two digits.
        QCOMPARE(fromText.size(), 32);
        QCOMPARE(fromText, fromText.toUpper());
    }

    void fileMd5IsStreamedAndMatchesBytes() {
        QTemporaryFile file;
        QVERIFY(file.open());
        // The 17 extra bytes keep the length off any round block size, so a last, partly filled
        // read must be handled too.
        QByteArray big(3 * 1024 * 1024 + 17, '\0');
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 31);
        file.write(big);
        // The digest opens the file by name, so bytes still in this object's buffer would be
        // missing from it.
        file.flush();
        QCOMPARE(Encoding::MD5EncodedStringOfFile(file.fileName()),
                 Encoding::MD5EncodedString(big));
        QVERIFY(Encoding::MD5EncodedStringOfFile(file.fileName() + ".missing").isNull());
    }

    void hmacSha1() {
        const QByteArray mac = Encoding::HMACSHA1EncodedDataWithKey(
            QString("The quick brown fox jumps over the lazy dog"), "key");
        // The result is the raw 20-byte code, not its hexadecimal text.
        QCOMPARE(mac.size(), 20);
        QCOMPARE(mac.toHex(), QByteArray("de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9"));
    }

    void base64() {
        // Sixteen bytes are five groups of three and one byte over, hence the two "=" at the end.
        QCOMPARE(Encoding::base64EncodedString(QString("any carnal pleas")),
                 QString("YW55IGNhcm5hbCBwbGVhcw=="));
        // Line breaks, spaces and other foreign characters are skipped.
        QCOMPARE(Encoding::base64DecodedData("YW55 IGNh\r\ncm5h*bCBw\tbGVhcw=="),
                 QByteArray("any carnal pleas"));
        // The explicit length keeps the leading zero byte, at which a plain C string would end.
        const QByteArray binary("\x00\xff\xfe\x10", 4);
        QCOMPARE(Encoding::base64DecodedData(Encoding::base64EncodedString(binary)), binary);
    }

    void urlEscaping_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("unreserved") << "aZ09-._~"
                                    << "aZ09-._~";
        QTest::newRow("reserved") << "a b=c&d/e?f:g#h+i,j;k@l!m$n'o(p)q*r\"s<t>u%v\nw\tx"
                                  << "a%20b%3Dc%26d%2Fe%3Ff%3Ag%23h%2Bi%2Cj%3Bk%40l%21m%24n%27o%"
                                     "28p%29q%2Ar%22s%3Ct%3Eu%25v%0Aw%09x";
        // Escaping works on UTF-8 bytes: "é" takes two escapes, U+FFFC three.
        QTest::newRow("non-ascii") << QString::fromUtf8("é\u00a0\ufffc") << "%C3%A9%C2%A0%EF%BF%BC";
    }
    void urlEscaping() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(Encoding::URLEncodedString(text), escaped);
        // The variant that takes an encoding number must give the same text for this number.
        QCOMPARE(Encoding::URLEncodedStringWithCFStringEncoding(text, 0x0600), escaped);
    }

    void urlTextEscapingKeepsEscapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("a URL as it stands")
            << "http://h:8/p/a.m3u8?k=v&x=[1]~!$'()*+,;=:@/?#f"
            << QByteArray("http://h:8/p/a.m3u8?k=v&x=[1]~!$'()*+,;=:@/?#f");
        QTest::newRow("escapes kept") << "http://h/a%2Fb?q=%E4%B8%AD%26&r=%25"
                                      << QByteArray("http://h/a%2Fb?q=%E4%B8%AD%26&r=%25");
        // A percent sign stays only when two hexadecimal digits follow. The ones before "&",
        // before "zz" and before a lone "4" at the end each become "%25".
        QTest::newRow("stray percent signs")
            << "http://h/?a=100%&b=%zz&c=%4" << QByteArray("http://h/?a=100%25&b=%25zz&c=%254");
        QTest::newRow("what a URL cannot hold")
            << QString::fromUtf8("http://h/中 文?a=\"<>\\^`{|}\n")
            << QByteArray("http://h/%E4%B8%AD%20%E6%96%87?a=%22%3C%3E%5C%5E%60%7B%7C%7D%0A");
    }
    void urlTextEscapingKeepsEscapes() {
        QFETCH(QString, text);
        QFETCH(QByteArray, escaped);
        // The result must be a fixed point: the escapes just added are themselves valid, so a
        // second pass has to leave them alone. Being pure ASCII, it survives the Latin-1
        // conversion below.
        QCOMPARE(Encoding::escapedURLString(text), escaped);
        // Escaping twice changes nothing more.
        QCOMPARE(Encoding::escapedURLString(QString::fromLatin1(escaped)), escaped);
    }
};

VYRO_TEST_MAIN_CORE(TestEncoding)
#include "tst_encoding.moc"
