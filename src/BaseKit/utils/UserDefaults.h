// The user defaults: one INI file under the XDG config folder (QSettings), shared by the
// whole process and safe to use from any thread. Keys are stored exactly as given.
#pragma once

#include <QMutex>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

class UserDefaults {
public:
    static UserDefaults &standardUserDefaults();

    // A null QVariant when the key is absent.
    QVariant objectForKey(const QString &key) const;
    // A null text when the key is absent.
    QString stringForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;

    // A null value removes the key.
    void setObject(const QVariant &value, const QString &key);
    void setInteger(qint64 value, const QString &key);
    void setBool(bool value, const QString &key);
    void removeObjectForKey(const QString &key);

    // Writes pending changes to disk; false when the file could not be written.
    bool synchronize();

    // The settings file.
    QString filePath() const;

private:
    UserDefaults();
    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
