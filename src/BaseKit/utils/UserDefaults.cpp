/*
 * Keeps the application's settings in a per-user INI file through one shared QSettings object. The
 * typed readers convert what objectForKey returns and the typed writers go through setObject;
 * those two take m_mutex, so the typed methods do not lock it themselves. The constructor prepares
 * the file's permissions before any value is written. Call synchronize to push changes to the file
 * at once and learn whether that worked.
 */
#include "BaseKit/utils/UserDefaults.h"

#include "platform/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString SettingsOrganization = QStringLiteral("VyroTV");
const QString SettingsApplication = QStringLiteral("VyroTV");
} // namespace

UserDefaults &UserDefaults::standardUserDefaults() {
    // Built on first use; the language makes this initialization run once even when several
    // threads arrive together.
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             SettingsOrganization, SettingsApplication)) {
    // The file holds the user name: its folder is the user's alone, and the file is made
    // (empty) with the user's rights alone before the first write, which keeps them.
    const QString path = m_settings->fileName();
    if (PrivateFiles::makeFolder(QFileInfo(path).path())) {
        QFile file(path);
        // NewOnly makes the open fail if the file has appeared since the check, so existing
        // settings are not truncated.
        if (!file.exists())
            file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        PrivateFiles::narrowFile(path);
    }
}

QVariant UserDefaults::objectForKey(const QString &key) const {
    QMutexLocker locker(&m_mutex);
    return m_settings->value(key);
}

QString UserDefaults::stringForKey(const QString &key) const {
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return {};
    return v.toString();
}

qint64 UserDefaults::integerForKey(const QString &key) const {
    // A missing key or text that is not a number gives 0, so callers cannot tell these from a
    // stored 0.
    return objectForKey(key).toLongLong();
}

bool UserDefaults::boolForKey(const QString &key) const {
    const QVariant v = objectForKey(key);
    // Values read back from an INI file arrive as text, and QVariant's own conversion would take
    // any text but empty, "0" and "false" as true. Here " Yes ", "true" and "1" are true, while
    // "no", "off" and "0" are false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("yes") || s.toLongLong() != 0;
    }
    return v.toBool();
}

void UserDefaults::setObject(const QVariant &value, const QString &key) {
    QMutexLocker locker(&m_mutex);
    // An invalid value deletes the key, so a later read finds nothing instead of a stored empty
    // value.
    if (!value.isValid())
        m_settings->remove(key);
    else
        m_settings->setValue(key, value);
}

void UserDefaults::setInteger(qint64 value, const QString &key) {
    setObject(QVariant::fromValue(value), key);
}

void UserDefaults::setBool(bool value, const QString &key) {
    setObject(value, key);
}

void UserDefaults::removeObjectForKey(const QString &key) {
    QMutexLocker locker(&m_mutex);
    m_settings->remove(key);
}

bool UserDefaults::synchronize() {
    QMutexLocker locker(&m_mutex);
    // Besides writing pending changes, sync takes in changes other processes made to the file. The
    // status is read under the same lock, so no other call on this object comes between.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString UserDefaults::filePath() const {
    QMutexLocker locker(&m_mutex);
    return m_settings->fileName();
}
