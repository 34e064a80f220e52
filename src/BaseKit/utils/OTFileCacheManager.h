// A folder of byte blobs keyed by text (in practice URLs), one file per key named by the
// key's upper-case MD5, bounded by total size and by age. A file's modification time is its
// creation date: entries are only ever replaced whole and reads leave it.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class OTFileCacheManager {
public:
    static constexpr qint64 kDefaultMaxCacheBytes = 200000000;
    static constexpr double kDefaultCacheExpireDuration = 604800; // seven days
    static constexpr int kEntriesPerTrimPass = 5;

    // "<caches folder>/<process>/OTFileCache"; empty when there is no caches folder.
    static QString defaultCachePath();
    // 32 upper-case hex digits of the MD5 of the UTF-8 bytes; null for a null text.
    static QString md5(const QString &text);

    OTFileCacheManager();
    explicit OTFileCacheManager(const QString &cachePath);
    // Creates the folder, then trims it to the size limit and removes expired files.
    OTFileCacheManager(const QString &cachePath, qint64 maxCacheBytes, double cacheExpireDuration);

    QString cachePath() const { return m_cachePath; }
    qint64 maxCacheBytes() const { return m_maxCacheBytes; }
    void setMaxCacheBytes(qint64 maxCacheBytes);
    double cacheExpireDuration() const { return m_cacheExpireDuration; }
    void setCacheExpireDuration(double seconds);

    // A key that is null or empty names no file: nothing exists or is stored under it.
    QString pathForKey(const QString &key) const;
    bool cacheDataExistForKey(const QString &key) const;
    // The stored bytes, or nothing when the file is missing or unreadable.
    std::optional<QByteArray> dataForKey(const QString &key) const;
    // Replaces the key's file atomically, then trims the folder when the running size is
    // over the limit; answers whether the write succeeded (trimming may remove the new file
    // at once when it is too big).
    bool storeData(const QByteArray &data, const QString &key);
    // Removes the key's file; answers whether none is left.
    bool removeDataForKey(const QString &key);

    // The folder's size, counted file by file now.
    qint64 currentCacheSize() const;
    static qint64 folderSizeOfPath(const QString &folder);
    void clearExpiredCache();
    void clearCacheToMaxBytes();
    // One trimming pass over the oldest entries; answers the new running size.
    qint64 removeLastFileInCacheFolderWithCurrentCacheSize(qint64 currentCacheSize,
                                                           qint64 maxCacheSize);
    void clearAllCache();

private:
    qint64 trimPass(qint64 currentCacheSize, qint64 maxCacheSize, int *deleted);

    // The folder's bytes as last counted and kept up since (each store adds what it wrote and
    // takes off what it replaced); -1 until counted. Trimming counts again, which also catches
    // files removed behind the manager's back.
    qint64 m_knownSize = -1;

    QString m_cachePath;
    qint64 m_maxCacheBytes = kDefaultMaxCacheBytes;
    double m_cacheExpireDuration = kDefaultCacheExpireDuration;
};
