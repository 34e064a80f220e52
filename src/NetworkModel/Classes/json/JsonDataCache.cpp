/*
 * Keeps objects under a key in a memory map and in archive files, with the memory asked first.
 * Loading falls back to the file and fills the map from it. Saving archives the object, puts it in
 * the map and then writes the file. The change test compares archive bytes with the file, not with
 * the map, so it depends on what is on disk. One recursive lock guards the map and the key files'
 * reads and writes, and is held across test and save when both must be one step.
 */
#include "NetworkModel/Classes/json/JsonDataCache.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/FileSizeUtils.h"
#include "BaseKit/utils/KeyedArchiver.h"
#include "NetworkModel/NetworkModel.h"
#include "platform/LogFacility.h"
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char kUrlKeyPrefix[] = "http";
constexpr char kSaveException[] = "*** save json object exception = %1";
constexpr char kSaved[] = "save json object to file %1";
constexpr char kLoadStart[] = "%1 start.key = %2";
constexpr char kLoadEnd[] = "%1 end.key = %2";
constexpr char kLoadException[] = "*** load json object exception = %1";
constexpr char kCompareException[] = "*** compare json object exception = %1";
constexpr char kLoadName[] = "-[JsonDataCache loadFromDiskWithKey:]";
constexpr qint64 kCleanAgeSeconds = 604800;

QByteArray readFile(const QString &path) {
    QFile f(path);
    // A missing or unreadable file gives the same empty result as an empty path; callers treat
    // that as nothing stored.
    return (!path.isEmpty() && f.open(QIODevice::ReadOnly)) ? f.readAll() : QByteArray();
}

// The archive the change test compares with the key's file; empty for no object or one that
// cannot be archived (logged).
QByteArray comparableArchive(const QVariant &object, LogChannel &log) {
    if (!object.isValid() || object.isNull())
        return {};
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(object);
    if (archive.isEmpty())
        log.error(QString::fromLatin1(kCompareException)
                      .arg(QStringLiteral("the object cannot be archived")));
    return archive;
}

} // namespace

JsonDataCache &JsonDataCache::singleton() {
    static JsonDataCache cache(DataDiskCache::processName() + QLatin1Char('/') +
                               QLatin1String(kFolderName));
    return cache;
}

JsonDataCache::JsonDataCache(const QString &name) : m_name(name) {
    initDirectory(name);
}

void JsonDataCache::initDirectory(const QString &name) {
    // An empty path leaves the cache working from memory alone: no key then gets a file name.
    m_cachePath = DataDiskCache::cachePathForKeyPath(name);
    if (!m_cachePath.isEmpty())
        PrivateFiles::makeFolder(m_cachePath, DataDiskCache::cachePathForKeyPath({}));
}

LogChannel &JsonDataCache::log() const {
    return LogFacility::channel(QString::fromLatin1(NetworkModel::kLogChannel));
}

QString JsonDataCache::cachePathForKey(const QString &key) const {
    if (key.isEmpty() || m_cachePath.isEmpty())
        return {};
    QString name = QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex());
    if (key.startsWith(QLatin1String(kUrlKeyPrefix)))
        name += QLatin1Char('.') + QCoreApplication::applicationVersion();
    return QDir(m_cachePath).filePath(name);
}

bool JsonDataCache::saveData(const QVariant &object, const QString &key) {
    // An empty but non-null key passes: its object is kept in memory only, because it has no path.
    if (!object.isValid() || object.isNull() || key.isNull())
        return false;
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(object);
    store(object, key, archive);
    // Tells whether the object could be archived, not whether the file was written.
    return !archive.isEmpty();
}

void JsonDataCache::store(const QVariant &object, const QString &key, const QByteArray &archive,
                          const std::function<void()> &beforeWrite) {
    const QString path = cachePathForKey(key);
    QMutexLocker lock(&m_lock);
    // Comes before the archive test, so an object that cannot be archived is still served from
    // memory until that is cleared.
    m_memCache.insert(key, object);
    // Runs with the lock held. The callback may call back into the cache on this thread, but other
    // threads wait for it, so it should be short.
    if (beforeWrite)
        beforeWrite();
    if (archive.isEmpty()) {
        lock.unlock();
        log().error(QString::fromLatin1(kSaveException)
                        .arg(QStringLiteral("the object cannot be archived")));
        return;
    }
    if (!path.isEmpty())
        PrivateFiles::writeFile(path, archive); // a failed write shows as a missing file next run
    lock.unlock();
    log().debug(QString::fromLatin1(kSaved).arg(path));
}

QVariant JsonDataCache::loadFromDiskWithKey(const QString &key) {
    log().debug(QString::fromLatin1(kLoadStart).arg(QLatin1String(kLoadName), key));
    QVariant result;
    {
        // Held for the lookup only; unarchiving further down runs unlocked, so a large file does
        // not hold up other keys.
        QMutexLocker lock(&m_lock);
        result = m_memCache.value(key);
    }
    if (!result.isValid()) {
        QByteArray bytes;
        {
            QMutexLocker lock(&m_lock);
            bytes = readFile(cachePathForKey(key));
        }
        if (!bytes.isEmpty()) {
            result = KeyedArchiver::unarchiveObjectWithData(bytes);
            // The unreadable file stays in place and nothing enters the memory, so the next load
            // of this key reads it again.
            if (!result.isValid() || result.isNull()) {
                log().error(QString::fromLatin1(kLoadException)
                                .arg(QStringLiteral("the file is not an archive")));
                return {};
            }
            QMutexLocker lock(&m_lock);
            // Another thread may have stored the key meanwhile: every caller gets one object.
            const auto it = m_memCache.constFind(key);
            if (it != m_memCache.cend())
                result = it.value();
            else
                m_memCache.insert(key, result);
        }
    }
    log().debug(QString::fromLatin1(kLoadEnd).arg(QLatin1String(kLoadName), key));
    return result;
}

bool JsonDataCache::needUpdateCacheWithData(const QVariant &object, const QString &key) {
    // An object that is null or cannot be archived counts as no change.
    const QByteArray archive = comparableArchive(object, log());
    return !archive.isEmpty() && differsFromFile(archive, key);
}

bool JsonDataCache::saveDataIfChanged(const QVariant &object, const QString &key,
                                      const std::function<void()> &beforeWrite,
                                      const SaveGuard &guard) {
    const QByteArray archive = comparableArchive(object, log());
    if (archive.isEmpty())
        return false;
    // Taken before the comparison so that no other save can slip in between it and the write.
    // Archiving is done earlier, outside the lock.
    QMutexLocker lock(&m_lock); // recursive: store() takes it again
    if (!differsFromFile(archive, key))
        return false;
    // A null key has no file, so it counts as changed, but nothing is stored and neither `guard`
    // nor `beforeWrite` is called.
    if (key.isNull())
        return true;
    // Passed to `guard` while the cache is locked, so a lock taken by the guard comes second. Code
    // already holding that lock must not call into the cache from another thread, or the two could
    // wait for each other.
    const auto save = [&] { store(object, key, archive, beforeWrite); };
    // Asked only now, after the change test: a cancel during the test still counts.
    if (guard)
        return guard(save);
    save();
    return true;
}

bool JsonDataCache::differsFromFile(const QByteArray &archive, const QString &key) const {
    QMutexLocker lock(&m_lock);
    const QString path = cachePathForKey(key);
    // No file means changed, even when the memory holds an equal object, as after clearDisk().
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    return readFile(path) != archive;
}

// Deletes the file only; an object already in memory is still returned by later loads.
void JsonDataCache::removeFromDiskWithKey(const QString &key) {
    QMutexLocker lock(&m_lock);
    const QString path = cachePathForKey(key);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
}

void JsonDataCache::clear() {
    clearMemory();
    clearDisk();
}

void JsonDataCache::clearMemory() {
    QMutexLocker lock(&m_lock);
    m_memCache.clear();
}

void JsonDataCache::clearDisk() {
    if (m_cachePath.isEmpty())
        return;
    QDir(m_cachePath).removeRecursively();
    // Made again at once so that later saves have a folder to write into.
    PrivateFiles::makeFolder(m_cachePath, DataDiskCache::cachePathForKeyPath({}));
}

// Acts on the shared instance; a cache built with another folder name is not touched.
void JsonDataCache::clean() {
    singleton().clearMemory();
    singleton().clearDisk();
}

qint64 JsonDataCache::cacheSize() const {
    return FileSizeUtils::folderSizeAtPath(m_cachePath);
}

void JsonDataCache::cleanDisk() {
    if (m_cachePath.isEmpty())
        return;
    // 604800 seconds are 7 × 86400. An entry changed exactly at the limit counts as expired.
    // Objects in memory are not affected by this pass.
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-kCleanAgeSeconds);
    QStringList expired;
    QDirIterator it(m_cachePath, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().lastModified() <= limit)
            expired << it.filePath();
    }
    // Deepest first, so a folder is emptied before it is looked at.
    std::sort(expired.begin(), expired.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // Paths were collected first, so nothing is deleted while the iterator is still walking the
    // tree. A folder's path is shorter than those inside it, so sorting by length puts the
    // contents first.
    for (const QString &path : std::as_const(expired)) {
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}
