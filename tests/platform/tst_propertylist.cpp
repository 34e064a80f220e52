/*
 * Checks the property list reader against a sample holding each kind of value it is expected to
 * map, then against inputs that must fail with a message. The same sample, written under another
 * name, serves the lookup of bundled resources, whose folder comes from an environment variable
 * or, without it, from a folder beside the program. Each test writes its files into a temporary
 * folder that disappears with the test.
 */
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/TempHome.h"

namespace {

// The data entry is base64 for the bytes 0, 1 and 2, and the non-ASCII name shows that the text is
// read as UTF-8.
const char kSample[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>name</key><string>频道 one</string>
    <key>count</key><integer>42</integer>
    <key>negative</key><integer>-3</integer>
    <key>ratio</key><real>2.5</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>blob</key><data>AAEC</data>
    <key>when</key><date>2001-01-01T00:01:00Z</date>
    <key>list</key><array><string>a</string><integer>1</integer></array>
    <key>nested</key><dict><key>k</key><string>v</string></dict>
</dict>
</plist>
)";

// A failed QVERIFY here returns only from this helper: the failure is recorded, but the calling
// test goes on to its next line. The file is closed, and so flushed, when f leaves scope, which
// lets the caller read it back at once.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestPropertyList : public QObject {
    Q_OBJECT
private slots:
    void readsEveryValueKind() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Sample.plist");
        writeFile(path, kSample);
        const auto map = PropertyList::readDictionary(path);
        QVERIFY(map);
        QCOMPARE(map->value("name").toString(), QString::fromUtf8("频道 one"));
        QCOMPARE(map->value("count").toLongLong(), 42);
        QCOMPARE(map->value("negative").toLongLong(), -3);
        QCOMPARE(map->value("ratio").toDouble(), 2.5);
        // Looks at the stored type first, since toBool would also accept a string or a number.
        QCOMPARE(map->value("on").typeId(), QMetaType::Bool);
        QVERIFY(map->value("on").toBool());
        QVERIFY(!map->value("off").toBool());
        // The length is given because the first byte is zero; without it the literal would end
        // there and compare as empty.
        QCOMPARE(map->value("blob").toByteArray(), QByteArray("\x00\x01\x02", 3));
        QCOMPARE(map->value("when").toDateTime(),
                 QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC));
        QCOMPARE(map->value("list").toList(), (QVariantList{"a", qint64(1)}));
        QCOMPARE(map->value("nested").toMap().value("k").toString(), QString("v"));
    }

    void rejectsWhatIsNotADictionaryList_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        // This row and the next have the same empty content; only the exists flag tells a file
        // that is absent from one that holds nothing.
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("not a plist") << QByteArray("{\"json\": true}") << true;
        // The first 200 bytes end among the first entries, well before the dictionary is closed.
        QTest::newRow("truncated") << QByteArray(kSample).left(200) << true;
        QTest::newRow("top-level array")
            << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string>"
                          "</array></plist>")
            << true;
    }
    void rejectsWhatIsNotADictionaryList() {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath("Bad.plist");
        if (exists)
            writeFile(path, content);
        // Both halves count: no dictionary comes back, and the caller is told why.
        QString error;
        QVERIFY(!PropertyList::readDictionary(path, &error));
        QVERIFY(!error.isEmpty());
    }

    void bundleFolderFollowsTheEnvironment() {
        QTemporaryDir dir;
        writeFile(dir.filePath("NetworkConfig.plist"), kSample);
        qputenv(Bundle::kBundleDirEnv, dir.path().toUtf8());
        QCOMPARE(Bundle::resourcePath(), QDir(dir.path()).absolutePath());
        QCOMPARE(Bundle::pathForResource("NetworkConfig", "plist"),
                 dir.filePath("NetworkConfig.plist"));
        QVERIFY(Bundle::pathForResource("StatisticsConfig", "plist").isEmpty());
        QVERIFY(Bundle::pathForResource("../NetworkConfig", "plist").isEmpty());

        // Without the variable the lookup falls back to the resources folder beside the
        // executable.
        qunsetenv(Bundle::kBundleDirEnv);
        QCOMPARE(Bundle::resourcePath(), QCoreApplication::applicationDirPath() + "/resources");
    }
};

VYRO_TEST_MAIN_CORE(TestPropertyList)
#include "tst_propertylist.moc"
