// Which machine and which OS the client runs on: the device UUID and model (read once
// and kept in the user defaults) and the OS version numbers.
#pragma once

#include <QString>
#include <QStringList>

class CocoaSystemInformation {
public:
    static inline const QString UUIDDefaultsKey = QStringLiteral("vyrotv.mac.uuid");
    static inline const QString DeviceModelDefaultsKey = QStringLiteral("vyrotv.mac.devicemodel");
    static inline const QString PlatformUUIDInfoKey = QStringLiteral("IOPlatformUUID");
    static inline const QString ModelInfoKey = QStringLiteral("model");

    // One identity value read from the system, or a null text when the system has none:
    // "IOPlatformUUID" gives an application-specific UUID derived from the machine id,
    // "model" the product name of the machine.
    static QString info(const QString &key);
    // The quoted value that follows the quoted `key` in `output` (`"key" = "value"` or
    // `"key" = <"value">`), or a null text.
    static QString quotedValue(const QString &output, const QString &key);

    static QString version();
    static qint64 majorVersion();
    static qint64 minorVersion();
    static qint64 patchVersion();
    // The leading decimal number of piece `index` of `version` split at ".", or 0.
    static qint64 versionPiece(const QString &version, int index);

    static QString uuid();
    static QString deviceModel();
    // Read and store each value only while nothing (or an empty text) is stored.
    static void saveUUID();
    static void saveDeviceModel();

    // Where the identity is read from; tests point these at their own files.
    static void setIdentitySources(const QStringList &machineIdFiles,
                                   const QString &productNameFile);

private:
    static QString platformUUID();
    static QString productName();
};
