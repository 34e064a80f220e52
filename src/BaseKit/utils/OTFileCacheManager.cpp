/*
 * Stores each blob as a file in one folder and keeps that folder within an age and a size limit. A
 * key becomes a path through pathForKey, and the read, store and remove methods work on that path.
 * Storing updates the running size m_knownSize and then calls clearCacheToMaxBytes, which deletes
 * oldest entries first through trimPass. Expiry runs when the duration is set, including at
 * construction, and when clearExpiredCache is called, not on reads or stores. No lock guards the
 * running size, so callers on several threads must serialize their calls.
 */
#include "BaseKit/utils/OTFileCacheManager.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/Encoding.h"
#include "platform/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const char *const kCacheFolderName = "OTFileCache";
// A folder-view marker file some systems leave behind; it never expires.
const char *const kFolderMarkerName = ".DS_Store";

// Hidden and system entries are listed as well, so they take part in expiry, trimming and clearing
// just as they count in folderSizeOfPath.
QFileInfoList topLevelEntries(const QString &folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System);
}

qint64 entrySize(const QFileInfo &entry) {
    // A link counts as nothing, as in folderSizeOfPath; deleting it would not free its target's
    // bytes.
    if (entry.isSymLink())
        return 0;
    if (entry.isDir())
        return OTFileCacheManager::folderSizeOfPath(entry.filePath());
    return entry.size();
}

bool removeEntry(const QFileInfo &entry) {
    // Only a real folder is removed with its contents. A link to a folder is removed as a link, so
    // nothing outside the cache is deleted.
    if (entry.isDir() && !entry.isSymLink())
        return QDir(entry.filePath()).removeRecursively();
    return QFile::remove(entry.filePath());
}

} // namespace

QString OTFileCacheManager::defaultCachePath() {
    return DataDiskCache::cachePathForKeyPath(
        QStringLiteral("%1/%2").arg(DataDiskCache::processName(), kCacheFolderName));
}

QString OTFileCacheManager::md5(const QString &text) {
    if (text.isNull())
        return {};
    return Encoding::MD5EncodedString(text);
}

OTFileCacheManager::OTFileCacheManager() : OTFileCacheManager(defaultCachePath()) {}

OTFileCacheManager::OTFileCacheManager(const QString &cachePath)
    : OTFileCacheManager(cachePath, kDefaultMaxCacheBytes, kDefaultCacheExpireDuration) {}

OTFileCacheManager::OTFileCacheManager(const QString &cachePath, qint64 maxCacheBytes,
                                       double cacheExpireDuration)
    : m_cachePath(cachePath) {
    // The folder must exist before the two setters run, since each of them sweeps it at once:
    // first by size, then by age.
    if (!m_cachePath.isEmpty())
        PrivateFiles::makeFolder(m_cachePath, DataDiskCache::cachePathForKeyPath({}));
    setMaxCacheBytes(maxCacheBytes);
    setCacheExpireDuration(cacheExpireDuration);
}

void OTFileCacheManager::setMaxCacheBytes(qint64 maxCacheBytes) {
    m_maxCacheBytes = maxCacheBytes;
    clearCacheToMaxBytes();
}

void OTFileCacheManager::setCacheExpireDuration(double seconds) {
    m_cacheExpireDuration = seconds;
    clearExpiredCache();
}

QString OTFileCacheManager::pathForKey(const QString &key) const {
    if (key.isEmpty() || m_cachePath.isEmpty())
        return {};
    return m_cachePath + '/' + md5(key);
}

bool OTFileCacheManager::cacheDataExistForKey(const QString &key) const {
    const QString path = pathForKey(key);
    return !path.isEmpty() && QFileInfo::exists(path);
}

std::optional<QByteArray> OTFileCacheManager::dataForKey(const QString &key) const {
    const QString path = pathForKey(key);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // The error is checked after reading, so a read that broke off gives nothing instead of
    // partial bytes, while an empty file still gives an empty array.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool OTFileCacheManager::storeData(const QByteArray &data, const QString &key) {
    const QString path = pathForKey(key);
    bool written = false;
    // The folder may have been cleared away under us since it was created.
    if (!path.isEmpty()) {
        const QFileInfo before(path);
        // The old size has to be taken before the write replaces the file. With 1000 bytes known,
        // storing 300 over a file of 120 gives 1000 + 300 - 120 = 1180. An unknown size (-1) is
        // left alone, and the count in clearCacheToMaxBytes then includes the new file.
        const qint64 replaced = before.isFile() && !before.isSymLink() ? before.size() : 0;
        written = PrivateFiles::writeFile(path, data);
        if (written && m_knownSize >= 0)
            m_knownSize = std::max<qint64>(0, m_knownSize + data.size() - replaced);
    }
    clearCacheToMaxBytes();
    return written;
}

bool OTFileCacheManager::removeDataForKey(const QString &key) {
    const QString path = pathForKey(key);
    // A file that was already absent counts as success, as does an empty key. The running size is
    // not lowered here; clearCacheToMaxBytes counts the folder again before it deletes anything.
    return path.isEmpty() || QFile::remove(path) || !QFileInfo::exists(path);
}

qint64 OTFileCacheManager::currentCacheSize() const {
    return folderSizeOfPath(m_cachePath);
}

qint64 OTFileCacheManager::folderSizeOfPath(const QString &folder) {
    qint64 total = 0;
    // The iterator goes into subfolders but does not follow links to folders, so the walk stays
    // inside the tree; links to files are skipped below.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            total += info.size();
    }
    return total;
}

void OTFileCacheManager::clearExpiredCache() {
    if (m_cachePath.isEmpty())
        return;
    // The cutoff lies the duration before now: 604800 seconds become -604800000 ms, seven days
    // back. Entries modified before it are expired.
    const QDateTime oldest =
        QDateTime::currentDateTimeUtc().addMSecs(qint64(-m_cacheExpireDuration * 1000));
    for (const QFileInfo &entry : topLevelEntries(m_cachePath)) {
        // The marker is spared from expiry only; trimPass and clearAllCache treat it like any
        // other entry.
        if (entry.fileName() == QLatin1String(kFolderMarkerName))
            continue;
        const QDateTime created = entry.lastModified();
        if (created.isValid() && created < oldest && removeEntry(entry))
            m_knownSize = -1; // counted again when next needed
    }
}

void OTFileCacheManager::clearCacheToMaxBytes() {
    if (m_cachePath.isEmpty())
        return;
    if (m_knownSize < 0)
        m_knownSize = currentCacheSize();
    // While the running size is within the limit the method ends without walking the folder, which
    // keeps an ordinary store cheap.
    qint64 size = m_knownSize;
    // The limit compares as an unsigned quantity: a negative one never trims.
    const auto above = [this](qint64 s) { return quint64(s) > quint64(m_maxCacheBytes); };
    if (!above(size))
        return;
    // The count may be stale (files removed or added by someone else): trimming goes by
    // the folder as it is.
    size = currentCacheSize();
    // Each pass deletes at most kEntriesPerTrimPass entries, so the loop repeats until the size
    // fits. The counter starts at zero for each pass, which lets a pass without a deletion end the
    // loop.
    while (above(size)) {
        int deleted = 0;
        size = trimPass(size, m_maxCacheBytes, &deleted);
        if (deleted == 0)
            break; // nothing could be deleted: stay above the limit until the next store
    }
    m_knownSize = size;
}

// The caller's size need not match the folder, so after a deletion the running size is marked
// unknown instead of being set to the result.
qint64 OTFileCacheManager::removeLastFileInCacheFolderWithCurrentCacheSize(qint64 currentCacheSize,
                                                                           qint64 maxCacheSize) {
    int deleted = 0;
    const qint64 size = trimPass(currentCacheSize, maxCacheSize, &deleted);
    if (deleted > 0)
        m_knownSize = -1;
    return size;
}

// Deletes the oldest top-level entries until the size fits or the pass is used up. With entries of
// 40, 30 and 50 bytes, oldest first, a size of 120 and a limit of 60, it goes to 80, then 50, and
// keeps the third. Each deletion adds to *deleted, which the caller must initialize.
qint64 OTFileCacheManager::trimPass(qint64 currentCacheSize, qint64 maxCacheSize, int *deleted) {
    struct Entry {
        QFileInfo info;
        QDateTime created;
    };
    QList<Entry> entries;
    for (const QFileInfo &info : topLevelEntries(m_cachePath)) {
        const QDateTime created = info.lastModified();
        if (created.isValid())
            entries.append({info, created});
    }
    // Only the first few places need to be in order, so the rest of the list is left unsorted.
    const qsizetype take = std::min<qsizetype>(kEntriesPerTrimPass, entries.size());
    std::partial_sort(entries.begin(), entries.begin() + take, entries.end(),
                      [](const Entry &a, const Entry &b) { return a.created < b.created; });

    qint64 size = currentCacheSize;
    for (qsizetype i = 0; i < take && quint64(size) > quint64(maxCacheSize); ++i) {
        // Measured before removal, because a folder's size is found by walking its files. The
        // bytes are taken off only if the removal succeeds.
        const qint64 bytes = entrySize(entries[i].info);
        if (removeEntry(entries[i].info)) {
            size -= bytes;
            ++*deleted;
        }
    }
    return size;
}

void OTFileCacheManager::clearAllCache() {
    if (m_cachePath.isEmpty())
        return;
    for (const QFileInfo &entry : topLevelEntries(m_cachePath))
        removeEntry(entry);
    // Some removals may have failed, so the size is marked unknown rather than zero.
    m_knownSize = -1;
}
