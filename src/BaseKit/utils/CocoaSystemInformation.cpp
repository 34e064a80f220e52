/*
 * Reads the machine's identity from small system files and keeps it in the user defaults. saveUUID
 * and saveDeviceModel fetch a value through info, which picks platformUUID or productName, and
 * store it if none is stored yet; uuid and deviceModel return only what is stored and never read
 * the system files. The file paths are shared by all threads behind a mutex. The version numbers
 * are separate from this: major and patch are cut from the text of QSysInfo, while minor is a
 * constant.
 */
#include "BaseKit/utils/CocoaSystemInformation.h"

#include "BaseKit/utils/UserDefaults.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRegularExpression>
#include <QSysInfo>

#include <limits>

namespace {

// The application's own id: the machine id is never handed out as it is, only an HMAC
// of this id keyed with it (the form systemd recommends for application-specific ids).
constexpr char ApplicationId[] = "\x78\x21\xec\x21\xeb\x07\x42\x5a\x83\xff\x06\x2b\xf4\x7d\x30\x48";

// On Linux every OS-version branch takes its newest path.
constexpr qint64 FixedMinorVersion = 15;

// The mutex guards both path settings; take it for every read or change of them.
struct Sources {
    QMutex mutex;
    QStringList machineIdFiles{QStringLiteral("/etc/machine-id"),
                               QStringLiteral("/var/lib/dbus/machine-id")};
    QString productNameFile = QStringLiteral("/sys/class/dmi/id/product_name");
};

Sources &sources() {
    static Sources s;
    return s;
}

// Gives empty bytes for a file that cannot be opened. At most 4096 bytes are read, and trimming
// removes the newline that such system files end with.
QByteArray readSmallFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096).trimmed();
}

} // namespace

void CocoaSystemInformation::setIdentitySources(const QStringList &machineIdFiles,
                                                const QString &productNameFile) {
    QMutexLocker locker(&sources().mutex);
    sources().machineIdFiles = machineIdFiles;
    sources().productNameFile = productNameFile;
}

QString CocoaSystemInformation::platformUUID() {
    QStringList files;
    {
        QMutexLocker locker(&sources().mutex);
        // Works on a copy so that the lock is not held during the file reads.
        files = sources().machineIdFiles;
    }
    // Accepts exactly 32 hexadecimal digits, the 16 bytes of a machine id. An absent, empty or
    // differently formed file fails the match, and the next path in the list is tried.
    static const QRegularExpression machineIdForm(QStringLiteral("^[0-9a-fA-F]{32}$"));
    for (const QString &path : files) {
        const QByteArray id = readSmallFile(path);
        if (!machineIdForm.match(QString::fromLatin1(id)).hasMatch())
            continue;
        // The message is the application id and the key is the machine id, so the result differs
        // per machine but stays the same on each run. The explicit length 16 leaves out the
        // literal's closing null byte. SHA-256 gives 32 bytes, of which the first 16 are kept.
        QByteArray digest = QMessageAuthenticationCode::hash(
            QByteArray(ApplicationId, 16), QByteArray::fromHex(id), QCryptographicHash::Sha256);
        digest.truncate(16);
        // Keeps the low four bits and sets the high four to 4, so 0xAB becomes 0x4B.
        digest[6] = char((digest[6] & 0x0F) | 0x40); // version 4
        // Keeps the low six bits and sets the top two to binary 10, so 0xFF becomes 0xBF.
        digest[8] = char((digest[8] & 0x3F) | 0x80); // RFC 4122 variant
        return QString::fromLatin1(digest.toHex().toUpper());
    }
    return {};
}

QString CocoaSystemInformation::productName() {
    QString path;
    {
        QMutexLocker locker(&sources().mutex);
        path = sources().productNameFile;
    }
    const QString name = QString::fromUtf8(readSmallFile(path));
    // Turns an empty text into a null one, as info promises when there is no value.
    return name.isEmpty() ? QString() : name;
}

QString CocoaSystemInformation::info(const QString &key) {
    if (key == PlatformUUIDInfoKey)
        return platformUUID();
    if (key == ModelInfoKey)
        return productName();
    return {};
}

QString CocoaSystemInformation::quotedValue(const QString &output, const QString &key) {
    // The quotes are part of the search, so the key model does not match inside "model-name".
    const QString quotedKey = QLatin1Char('"') + key + QLatin1Char('"');
    const qsizetype at = output.indexOf(quotedKey);
    if (at < 0)
        return {};
    const qsizetype open = output.indexOf(QLatin1Char('"'), at + quotedKey.size());
    if (open < 0)
        return {};
    const qsizetype close = output.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return {};
    // With the key model, `"model" = <"X1">` has its opening quote at 11 and its closing quote at
    // 14, so the two characters from 12 are returned: X1.
    return output.mid(open + 1, close - open - 1);
}

QString CocoaSystemInformation::version() {
    return QSysInfo::productVersion();
}

// Parses by hand so that trailing text is tolerated: piece 1 of "12.04.1" gives 4, and a piece
// "7b" gives 7. A missing piece or one without leading digits gives 0.
qint64 CocoaSystemInformation::versionPiece(const QString &version, int index) {
    const QStringList pieces = version.split(QLatin1Char('.'));
    if (index < 0 || index >= pieces.size())
        return 0;
    // The leading decimal number, saturated to the 64-bit range.
    const QString piece = pieces[index].trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-'))
        negative = piece[i++] == u'-';
    qint64 value = 0;
    for (; i < piece.size() && piece[i].isDigit() && piece[i].unicode() < 128; ++i) {
        const int digit = piece[i].unicode() - u'0';
        // Tests before multiplying, because signed overflow is undefined. At 922337203685477580 a
        // next digit of 7 still fits, while 8 returns the limit for the sign.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min()
                            : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

qint64 CocoaSystemInformation::majorVersion() {
    return versionPiece(version(), 0);
}

qint64 CocoaSystemInformation::minorVersion() {
    return FixedMinorVersion;
}

qint64 CocoaSystemInformation::patchVersion() {
    // A version of two pieces, such as "22.04", has no piece 2 and gives 0.
    return versionPiece(version(), 2);
}

QString CocoaSystemInformation::uuid() {
    return UserDefaults::standardUserDefaults().stringForKey(UUIDDefaultsKey);
}

QString CocoaSystemInformation::deviceModel() {
    return UserDefaults::standardUserDefaults().stringForKey(DeviceModelDefaultsKey);
}

void CocoaSystemInformation::saveUUID() {
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    if (!defaults.stringForKey(UUIDDefaultsKey).isEmpty())
        return;
    const QString value = info(PlatformUUIDInfoKey).remove(QLatin1Char('-'));
    // Nothing is stored when the machine id could not be read, so a later call tries again.
    if (value.isEmpty())
        return;
    defaults.setObject(value, UUIDDefaultsKey);
    defaults.synchronize();
}

void CocoaSystemInformation::saveDeviceModel() {
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    if (!defaults.stringForKey(DeviceModelDefaultsKey).isEmpty())
        return;
    const QString value = info(ModelInfoKey);
    // As with the UUID, an empty result is not stored and the next call reads the system again.
    if (value.isEmpty())
        return;
    defaults.setObject(value, DeviceModelDefaultsKey);
    defaults.synchronize();
}
