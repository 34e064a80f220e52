/*
 * Remembers episode ids by pairing a set for lookups with a list ordered by last mark. Both hold
 * the same ids, and load() rebuilds them by passing the file's strings through addWatched(),
 * skipping entries of another type.
 */
#include "player/VyroTVWathedSerieEpsions.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/KeyedArchiver.h"

#include <QVariantList>

VyroTVWathedSerieEpsions &VyroTVWathedSerieEpsions::singleton() {
    static VyroTVWathedSerieEpsions store(DataDiskCache::processCachePathForFile(FileName));
    return store;
}

VyroTVWathedSerieEpsions::VyroTVWathedSerieEpsions(const QString &filePath) : m_filePath(filePath) {
    load();
}

void VyroTVWathedSerieEpsions::load() {
    const QVariant root = KeyedArchiver::unarchiveObjectWithFile(m_filePath);
    if (root.typeId() != QMetaType::QVariantList)
        return;
    for (const QVariant &entry : root.toList())
        if (entry.typeId() == QMetaType::QString)
            addWatched(entry.toString());
}

void VyroTVWathedSerieEpsions::addWatched(const QString &episode) {
    if (episode.isNull())
        return;
    // Marking again moves the episode to the newest end instead of adding a second entry to the
    // list.
    if (m_watcheds.contains(episode))
        m_order.removeOne(episode);
    m_watcheds.insert(episode);
    m_order.append(episode);
}

bool VyroTVWathedSerieEpsions::save() {
    // With 1001 marks, the first in m_order goes and the later 1000 are written.
    while (m_order.size() > Capacity)
        m_watcheds.remove(m_order.takeFirst());
    QVariantList root;
    root.reserve(m_order.size());
    for (const QString &episode : std::as_const(m_order))
        root.append(episode);
    return KeyedArchiver::archiveRootObject(root, m_filePath);
}
