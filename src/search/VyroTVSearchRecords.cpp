/*
 * Keeps the searched words, oldest first, in memory and in an archive file that is read once on
 * construction. Adding a word, clearing and removing by index write the whole list back, while
 * removeRecord changes memory only. The list is guarded by m_lock, which has to be recursive
 * because methods holding it call others that lock it again.
 */
#include "search/VyroTVSearchRecords.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/KeyedArchiver.h"

#include <QMutexLocker>
#include <QVariantList>

VyroTVSearchRecords &VyroTVSearchRecords::singleton() {
    static VyroTVSearchRecords store(DataDiskCache::processCachePathForFile(FileName));
    return store;
}

VyroTVSearchRecords::VyroTVSearchRecords(const QString &filePath) : m_filePath(filePath) {
    load();
}

void VyroTVSearchRecords::load() {
    QMutexLocker locker(&m_lock);
    m_searchRecords.clear();
    const QVariant root = KeyedArchiver::unarchiveObjectWithFile(m_filePath);
    // A file that yields no list leaves the records empty.
    if (root.typeId() != QMetaType::QVariantList)
        return;
    // Read through the same rule as addRecord, so a hand-edited or damaged list still
    // comes back without repeats and with at most Capacity words.
    for (const QVariant &entry : root.toList()) {
        if (entry.typeId() != QMetaType::QString)
            continue;
        const QString word = entry.toString();
        // The later of two equal words wins: a, b, a loads as b, a.
        m_searchRecords.removeAll(word);
        m_searchRecords.append(word);
    }
    // The oldest words stand at the front, so those go first.
    while (m_searchRecords.size() > Capacity)
        m_searchRecords.removeFirst();
}

bool VyroTVSearchRecords::save() {
    QMutexLocker locker(&m_lock);
    QVariantList root;
    for (const QString &word : std::as_const(m_searchRecords))
        root.append(word);
    return KeyedArchiver::archiveRootObject(root, m_filePath);
}

void VyroTVSearchRecords::clear() {
    QMutexLocker locker(&m_lock);
    m_searchRecords.clear();
    save();
}

bool VyroTVSearchRecords::isRecorded(const QString &word) const {
    QMutexLocker locker(&m_lock);
    return m_searchRecords.contains(word);
}

// A null word is ignored, but an empty one is recorded. A word already present moves to the end,
// so repeating a search makes it the newest without lengthening the list.
void VyroTVSearchRecords::addRecord(const QString &word) {
    if (word.isNull())
        return;
    {
        QMutexLocker locker(&m_lock);
        if (isRecorded(word))
            removeRecord(word);
        m_searchRecords.append(word);
        if (m_searchRecords.size() > Capacity)
            m_searchRecords.removeFirst();
    }
    save();
}

// The caller has to save afterwards if the file is to follow, as addRecord does.
void VyroTVSearchRecords::removeRecord(const QString &word) {
    QMutexLocker locker(&m_lock);
    m_searchRecords.removeAll(word);
}

void VyroTVSearchRecords::removeAtIndex(int index) {
    QMutexLocker locker(&m_lock);
    if (index < 0 || index >= m_searchRecords.size())
        return;
    m_searchRecords.removeAt(index);
    save();
}

QStringList VyroTVSearchRecords::getObjectsByStartPos(qint64 start, qint64 end) const {
    QMutexLocker locker(&m_lock);
    // Both ends are clamped and end is exclusive: with 5 records, -2 to 9 gives all five, and 4 to
    // 2 gives an empty list.
    const qint64 from = qMax<qint64>(start, 0);
    const qint64 to = qMin<qint64>(end, m_searchRecords.size());
    return from < to ? m_searchRecords.mid(from, to - from) : QStringList();
}

QStringList VyroTVSearchRecords::getSearchRecords() const {
    QMutexLocker locker(&m_lock);
    return m_searchRecords;
}
