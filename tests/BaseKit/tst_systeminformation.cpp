/*
 * Exercises the machine identity lookups, the version parsing and the settings store, using source
 * files written into a temporary folder. A machine id or product name goes from its source file
 * through saveUUID() or saveDeviceModel() into UserDefaults, and uuid() and deviceModel() give
 * back what was stored. init() points the lookups at the temporary paths and removes both stored
 * values and files, so a slot starts with nothing known and writes just the sources it needs. The
 * quotedValue() and versionPiece() cases work on plain strings and need none of this.
 */
#include "BaseKit/utils/CocoaSystemInformation.h"
#include "BaseKit/utils/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/TempHome.h"

namespace {
// Replaces the file's former content. QVERIFY returns from this helper alone, so after a failed
// open the slot is marked failed but its caller runs on. Closing happens when f goes out of scope,
// which puts the bytes on disk before the lookup under test reads them.
void writeSystemFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so versionNumbers() can try several paths without
// asking whether each exists.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestSystemInformation : public QObject {
    Q_OBJECT
    QTemporaryDir m_sources;
    // Both paths lie in m_sources, which QTemporaryDir deletes along with the test object. The
    // files exist only once a slot has written them.
    QString machineId() const { return m_sources.filePath("machine-id"); }
    QString product() const { return m_sources.filePath("product_name"); }

private slots:
    // Runs before each slot. Stored values outlive a slot and saveUUID() keeps a value it finds,
    // so without the removal one slot's identity would show up in the next.
    void init() {
        CocoaSystemInformation::setIdentitySources({machineId()}, product());
        UserDefaults &d = UserDefaults::standardUserDefaults();
        d.removeObjectForKey(CocoaSystemInformation::UUIDDefaultsKey);
        d.removeObjectForKey(CocoaSystemInformation::DeviceModelDefaultsKey);
        d.synchronize();
        QFile::remove(machineId());
        QFile::remove(product());
    }

    // The key counts only when it stands in quotes itself, and the value is the next quoted text
    // after it. Misses are expected as QString(), but QCOMPARE holds null and empty strings equal,
    // so these rows do not tell the two apart.
    void quotedValueExtractor_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString registry =
            "  \"model\" = <\"MacBookPro11,1\">\n"
            "  \"IOPlatformUUID\" = \"564D1A2B-0C3D-4E5F-8A9B-0C1D2E3F4A5B\"\n";
        QTest::newRow("uuid") << registry << "IOPlatformUUID"
                              << "564D1A2B-0C3D-4E5F-8A9B-0C1D2E3F4A5B";
        // Characters between the key and the opening quote are skipped, here the "= <" before the
        // model.
        QTest::newRow("bracketed") << registry << "model"
                                   << "MacBookPro11,1";
        QTest::newRow("no key") << registry << "serial" << QString();
        QTest::newRow("no opening quote") << "\"k\" = 5"
                                          << "k" << QString();
        QTest::newRow("no closing quote") << "\"k\" = \"open"
                                          << "k" << QString();
        QTest::newRow("unquoted key text") << "k = \"v\""
                                           << "k" << QString();
    }
    void quotedValueExtractor() {
        QFETCH(QString, output);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(CocoaSystemInformation::quotedValue(output, key), value);
    }

    // The OS version is the distribution's own, as its os-release file gives it (read here
    // on its own); whatever it is, every OS-version branch takes its newest path.
    void versionNumbers() {
        QString versionId;
        for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
            // "VERSION_ID=" has 11 characters, so mid(11) is the value; os-release allows it in
            // double, single or no quotes. The second path is tried only if the first yields no
            // version.
            for (const QByteArray &line : readFile(path).split('\n'))
                if (line.startsWith("VERSION_ID="))
                    versionId = QString::fromUtf8(line.mid(11)).remove('"').remove('\'');
            if (!versionId.isEmpty())
                break;
        }
        // A distribution may leave VERSION_ID out, and then there is nothing to compare with.
        // QSKIP leaves the whole slot, including the table below.
        if (versionId.isEmpty())
            QSKIP("this system names no version in os-release");
        QCOMPARE(CocoaSystemInformation::version(), versionId);
        QCOMPARE(CocoaSystemInformation::majorVersion(), versionId.section('.', 0, 0).toLongLong());
        QVERIFY(CocoaSystemInformation::minorVersion() > 10); // the highest branch is "above 10"

        // A piece is the number at the start of its dotted part: leading blanks are skipped and
        // reading stops at the first non-digit, so " 7b.x.3rc" gives 7, 0 and 3. Missing or
        // non-numeric parts give 0, and a number too large for qint64 stays at its maximum instead
        // of wrapping.
        const struct {
            const char *version;
            qint64 major, minor, patch;
        } cases[] = {{"10.9.5", 10, 9, 5},
                     {"10.10", 10, 10, 0},
                     {"11.2", 11, 2, 0},
                     {"12", 12, 0, 0},
                     {" 7b.x.3rc", 7, 0, 3},
                     {"", 0, 0, 0},
                     {"99999999999999999999.1", 9223372036854775807LL, 1, 0}};
        for (const auto &c : cases) {
            QCOMPARE(CocoaSystemInformation::versionPiece(c.version, 0), c.major);
            QCOMPARE(CocoaSystemInformation::versionPiece(c.version, 1), c.minor);
            QCOMPARE(CocoaSystemInformation::versionPiece(c.version, 2), c.patch);
        }
    }

    void uuidIsDerivedSavedOnceAndReadBack() {
        writeSystemFile(machineId(), "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
        const QString derived =
            CocoaSystemInformation::info(CocoaSystemInformation::PlatformUUIDInfoKey);
        // The same machine gives the same identity in every version of the client (the
        // service knows the machine by it); the machine id itself is never handed out.
        QCOMPARE(derived, QString("5D5C153671974E32BBDDAE36A9CA9DA7"));
        // info() only computes the identity; nothing is stored until saveUUID() runs.
        QVERIFY(CocoaSystemInformation::uuid().isNull());

        CocoaSystemInformation::saveUUID();
        QCOMPARE(CocoaSystemInformation::uuid(), derived);
        // Written to the settings file under the exact key, for the next launch.
        const QByteArray ini = readFile(UserDefaults::standardUserDefaults().filePath());
        // The file is read straight after the save, so saveUUID() must have written through to
        // disk and not just to memory. On failure the file's content is printed.
        QVERIFY2(ini.contains("vyrotv.mac.uuid=" + derived.toLatin1()), ini.constData());

        // Later launches read what is stored and never the source again.
        writeSystemFile(machineId(), "00000000000000000000000000000001\n");
        // The source would now give another identity, so an unchanged uuid() shows that the save
        // kept the stored one.
        CocoaSystemInformation::saveUUID();
        QCOMPARE(CocoaSystemInformation::uuid(), derived);

        // An empty stored value is read and stored again.
        UserDefaults::standardUserDefaults().setObject(QString(""),
                                                       CocoaSystemInformation::UUIDDefaultsKey);
        // Empty counts as not stored, so this save goes back to the source. That holds the second
        // machine id by now, hence a value other than the first one.
        CocoaSystemInformation::saveUUID();
        QVERIFY(!CocoaSystemInformation::uuid().isEmpty());
        QVERIFY(CocoaSystemInformation::uuid() != derived);
    }

    // The line break that ends the source file is trimmed, while the blanks inside the name stay.
    void deviceModelIsStoredUnchanged() {
        writeSystemFile(product(), "ThinkPad X1 Carbon Gen 9\n");
        CocoaSystemInformation::saveDeviceModel();
        QCOMPARE(CocoaSystemInformation::deviceModel(), QString("ThinkPad X1 Carbon Gen 9"));
        QVERIFY(readFile(UserDefaults::standardUserDefaults().filePath())
                    .contains("vyrotv.mac.devicemodel="));
    }

    void absentSourcesStoreNothing() {
        // Text that is not a machine id is treated like a missing file. The product file is really
        // missing, since init() removed it.
        writeSystemFile(machineId(), "not a machine id");
        CocoaSystemInformation::saveUUID();
        CocoaSystemInformation::saveDeviceModel();
        QVERIFY(CocoaSystemInformation::uuid().isNull());
        QVERIFY(CocoaSystemInformation::deviceModel().isNull());
        // An invalid QVariant shows that no entry was made at all, not even an empty one that a
        // later read would find.
        QVERIFY(!UserDefaults::standardUserDefaults()
                     .objectForKey(CocoaSystemInformation::UUIDDefaultsKey)
                     .isValid());
        QVERIFY(CocoaSystemInformation::info("serial").isNull());
    }

    void userDefaultsKeepTypesReadably() {
        UserDefaults &d = UserDefaults::standardUserDefaults();
        // The settings file has to lie under XDG_CONFIG_HOME, so redirecting that variable
        // redirects the writes below as well.
        QVERIFY(d.filePath().startsWith(QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"))));
        d.setInteger(42, "NoShowNoticeVersion");
        d.setBool(true, "zelk_define_flag");
        d.setObject(QString("0123abc"), "installer.dmg");
        QVERIFY(d.synchronize());
        QCOMPARE(d.integerForKey("NoShowNoticeVersion"), 42);
        QVERIFY(d.boolForKey("zelk_define_flag"));
        QCOMPARE(d.stringForKey("installer.dmg"), QString("0123abc"));
        // Storing an invalid QVariant clears the entry: the text read afterwards is null, not the
        // former value.
        d.setObject(QVariant(), "installer.dmg");
        QVERIFY(d.stringForKey("installer.dmg").isNull());
        QVERIFY(!d.boolForKey("missing"));
    }
};

VYRO_TEST_MAIN_CORE(TestSystemInformation)
#include "tst_systeminformation.moc"
