// The answer cache: mapped API answers by key, in memory and as one keyed-archive file per
// key under "<process>/JSONCache" in the Caches folder, so a screen can show the last answer
// at once and an unchanged answer is not delivered twice. Safe to use from any thread.
#pragma once

#include <QHash>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <functional>

class LogChannel;

class JsonDataCache {
public:
    static constexpr const char *kFolderName = "JSONCache";

    static JsonDataCache &singleton();
    // `name` is the folder's path relative to the Caches folder.
    explicit JsonDataCache(const QString &name);

    QString cachePath() const { return m_cachePath; }
    // Lower-case MD5 of the key; keys starting with "http" get ".<app version>" after it.
    QString cachePathForKey(const QString &key) const;

    bool saveData(const QVariant &object, const QString &key);
    QVariant loadFromDiskWithKey(const QString &key);
    // True when the object's archive differs from the key's file, or there is no file.
    bool needUpdateCacheWithData(const QVariant &object, const QString &key);
    // Runs the save it is given unless its caller was cancelled, holding a cancel off
    // meanwhile (BaseOperation::saveUnlessCancelled); answers whether it ran.
    using SaveGuard = std::function<bool(const std::function<void()> &save)>;

    // needUpdateCacheWithData, then saveData when it answered true, as one step under the
    // cache's lock (two callers with one answer for a key: one sees a change), archiving the
    // object once for both. Returns what needUpdateCacheWithData answered. When it saves,
    // `beforeWrite` runs once the memory holds the object and before the file is written
    // (so the answer can be handed on without waiting for the disk); the cache stays locked
    // until the file is written. The save (memory and file) runs through `guard` when one
    // is given: when the guard does not run it (its caller was cancelled, before the save
    // began), nothing is saved and the answer is false.
    bool saveDataIfChanged(const QVariant &object, const QString &key,
                           const std::function<void()> &beforeWrite = {},
                           const SaveGuard &guard = {});

    void removeFromDiskWithKey(const QString &key);
    void clear();
    void clearMemory();
    void clearDisk();
    static void clean();
    qint64 cacheSize() const;
    // Deletes every entry not changed for 7 days.
    void cleanDisk();

private:
    void initDirectory(const QString &name);
    void store(const QVariant &object, const QString &key, const QByteArray &archive,
               const std::function<void()> &beforeWrite = {});
    bool differsFromFile(const QByteArray &archive, const QString &key) const;
    LogChannel &log() const;

    QString m_cachePath;
    QString m_name;
    QHash<QString, QVariant> m_memCache;
    mutable QRecursiveMutex m_lock;
};
