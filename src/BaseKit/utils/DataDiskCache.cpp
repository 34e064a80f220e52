/*
 * Stores each entry as a file of its own, with no index in memory, so every lookup goes to the
 * disk. cacheWithKeyPath and documentWithKeyPath differ only in the base folder and both end in
 * registered, which hands out one shared object per key path. The methods for URLs escape the URL
 * into a file name and pass it to the methods for keys. The mutex covers the registry alone; file
 * access in a cache object takes no lock.
 */
#include "BaseKit/utils/DataDiskCache.h"

#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

namespace {

// An empty folder gives a null text, which carries "no base folder" up to the callers. An empty
// component gives the folder itself, and a slash is added only where it is missing: "/a" and "/a/"
// with "b" both give "/a/b".
QString joinPath(const QString &folder, const QString &component) {
    if (folder.isEmpty())
        return {};
    if (component.isEmpty())
        return folder;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + component;
    return folder + QLatin1Char('/') + component;
}

// Holds a strong reference to each cache, so an object stays alive after its callers drop theirs.
// The mutex guards the map.
struct CacheRegistry {
    QMutex mutex;
    QHash<QString, std::shared_ptr<DataDiskCache>> caches;
};

CacheRegistry &cacheRegistry() {
    static CacheRegistry r;
    return r;
}

} // namespace

QString DataDiskCache::cachePathForKeyPath(const QString &keyPath) {
    return joinPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                    keyPath);
}

QString DataDiskCache::documentPathForKeyPath(const QString &keyPath) {
    return joinPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), keyPath);
}

QString DataDiskCache::processName() {
    return QCoreApplication::applicationName();
}

QString DataDiskCache::processCachePath() {
    return cachePathForKeyPath(processName());
}

QString DataDiskCache::processCachePathForFile(const QString &fileName) {
    return cachePathForKeyPath(processName() + QLatin1Char('/') + fileName);
}

bool DataDiskCache::createFolderForFile(const QString &filePath) {
    if (filePath.isEmpty())
        return false;
    return PrivateFiles::makeFolder(QFileInfo(filePath).absolutePath());
}

std::shared_ptr<DataDiskCache> DataDiskCache::registered(const QString &keyPath,
                                                         const QString &path) {
    CacheRegistry &r = cacheRegistry();
    // Held until the new cache is inserted, so two threads asking for the same key path get the
    // same object.
    QMutexLocker locker(&r.mutex);
    // The lookup uses the key path alone and `path` matters only on the first request. If
    // documentWithKeyPath("x") came first, cacheWithKeyPath("x") returns that cache in the
    // documents folder.
    if (auto found = r.caches.value(keyPath))
        return found;
    if (path.isEmpty())
        return nullptr;
    const QFileInfo info(path);
    // A plain file in the folder's place gives null. Failures are not registered, so a later
    // request tries again.
    if (info.exists() && !info.isDir())
        return nullptr;
    if (!PrivateFiles::makeFolder(path))
        return nullptr;
    auto cache = std::make_shared<DataDiskCache>(path);
    r.caches.insert(keyPath, cache);
    return cache;
}

std::shared_ptr<DataDiskCache> DataDiskCache::cacheWithKeyPath(const QString &keyPath) {
    return registered(keyPath, cachePathForKeyPath(keyPath));
}

std::shared_ptr<DataDiskCache> DataDiskCache::documentWithKeyPath(const QString &keyPath) {
    return registered(keyPath, documentPathForKeyPath(keyPath));
}

QString DataDiskCache::escapeKey(const QString &key) {
    QString escaped = key;
    return escaped.replace(QLatin1Char('/'), QLatin1Char('_'));
}

QString DataDiskCache::pathForKey(const QString &key) const {
    return joinPath(m_path, key);
}

QString DataDiskCache::pathForUrl(const QString &url) const {
    return pathForKey(escapeKey(url));
}

QByteArray DataDiskCache::dataForKey(const QString &key) const {
    const QString path = pathForKey(key);
    // An empty key yields the cache folder itself, which this test turns away along with any
    // subfolder of that name.
    if (QFileInfo(path).isDir())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool DataDiskCache::cacheData(const QString &key, const QByteArray &data, bool /*overwrite*/) {
    const QString path = pathForKey(key);
    if (QFileInfo(path).isDir())
        return false;
    return PrivateFiles::writeFile(path, data);
}

QByteArray DataDiskCache::cacheForUrl(const QString &url) const {
    return dataForKey(escapeKey(url));
}

bool DataDiskCache::cacheDataForUrl(const QString &url, const QByteArray &data, bool overwrite) {
    return cacheData(escapeKey(url), data, overwrite);
}

bool DataDiskCache::removeCacheForKey(const QString &key) {
    const QString path = pathForKey(key);
    const QFileInfo info(path);
    // exists follows links and is false for a link whose target is gone. The extra test lets such
    // a link go on to be removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    // Only a real folder is refused; for a link to a folder, the link itself is removed.
    if (info.isDir() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

bool DataDiskCache::removeCacheForUrl(const QString &url) {
    return removeCacheForKey(escapeKey(url));
}

QStringList DataDiskCache::getFilenamelistFromDirPath(const QString &dirPath) {
    QStringList paths;
    const QDir dir(dirPath);
    // Lists dot files too, but does not descend into subfolders, so clearCacheWithExpiredTime
    // leaves their contents alone.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries)
        paths << entry.absoluteFilePath();
    return paths;
}

QDateTime DataDiskCache::getModificationDateOfFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return info.lastModified();
}

void DataDiskCache::clearCacheWithExpiredTime(double seconds) {
    // Taken once, so that all files are measured against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &file : getFilenamelistFromDirPath(m_path)) {
        const QDateTime modified = getModificationDateOfFile(file);
        if (!modified.isValid())
            continue;
        const double age = double(now.msecsTo(modified)) / 1000.0; // negative for the past
        // Ages of past files are negative, so the limit must be too: with -86400, a file two days
        // old (-172800) is deleted and one an hour old (-3600) stays. A limit of 0 deletes every
        // file modified before now.
        if (age < seconds)
            QFile::remove(file);
    }
}

void DataDiskCache::moveFile(const QString &keyPath) {
    const QString from = cachePathForKeyPath(keyPath);
    const QString to = documentPathForKeyPath(keyPath);
    if (from.isEmpty() || to.isEmpty())
        return;
    // The rename does not create folders, so the target's parent must exist first.
    createFolderForFile(to);
    // An existing target is not overwritten; the rename then fails and the source stays where it
    // is.
    QDir().rename(from, to);
}
