// Paths under the user's caches and documents folders, and a small keyed file cache
// (one folder per key path, one file per key).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class DataDiskCache {
public:
    // The caches folder ($XDG_CACHE_HOME or ~/.cache) joined with `keyPath`; creates
    // nothing. A null text when there is no caches folder.
    static QString cachePathForKeyPath(const QString &keyPath);
    static QString documentPathForKeyPath(const QString &keyPath);

    // The process name that names the per-process folder (the application name).
    static QString processName();
    // The per-process folder under the caches folder, and a store file inside it.
    static QString processCachePath();
    static QString processCachePathForFile(const QString &fileName);
    // Creates the folder that will hold `filePath`; true when it exists afterwards.
    static bool createFolderForFile(const QString &filePath);

    // The cache registered for `keyPath`, created (with its folder) on first request;
    // null when the folder cannot be made. Both registries are one.
    static std::shared_ptr<DataDiskCache> cacheWithKeyPath(const QString &keyPath);
    static std::shared_ptr<DataDiskCache> documentWithKeyPath(const QString &keyPath);

    explicit DataDiskCache(const QString &path) : m_path(path) {}
    QString path() const { return m_path; }

    static QString escapeKey(const QString &key);
    QString pathForKey(const QString &key) const;
    QString pathForUrl(const QString &url) const;

    // The file's bytes, or null bytes when there is no plain file.
    QByteArray dataForKey(const QString &key) const;
    // Replaces the file's contents atomically (whatever `overwrite` says: a shorter
    // write never leaves the old tail behind); a folder in the way is left alone.
    bool cacheData(const QString &key, const QByteArray &data, bool overwrite);
    QByteArray cacheForUrl(const QString &url) const;
    bool cacheDataForUrl(const QString &url, const QByteArray &data, bool overwrite);
    // True when nothing is left at the key's path (a folder there is not removed: false).
    bool removeCacheForKey(const QString &key);
    bool removeCacheForUrl(const QString &url);

    static QStringList getFilenamelistFromDirPath(const QString &dirPath);
    static QDateTime getModificationDateOfFile(const QString &path);
    // Deletes every plain file whose (modification time - now) in seconds is below `seconds`.
    void clearCacheWithExpiredTime(double seconds);
    static void moveFile(const QString &keyPath);

private:
    static std::shared_ptr<DataDiskCache> registered(const QString &keyPath, const QString &path);
    QString m_path;
};
