/*
 * Keeps a position for each video id in memory and on disk. m_watcheds answers lookups, while
 * m_order holds the same ids by age so that save() knows which to drop; a change to one must be
 * made to the other. load() replays the file through setWatched(), which rebuilds both. Changes
 * reach the disk only when save() is called.
 */
#include "player/VyroTVWatchedStartTimes.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/KeyedArchiver.h"

#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace {
// A finite number of seconds, or nothing.
bool readSeconds(const QVariant &value, double *seconds) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    const int type = value.typeId();
    if (!ok || !std::isfinite(v) ||
        (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int &&
         type != QMetaType::ULongLong))
        return false;
    *seconds = v;
    return true;
}
} // namespace

VyroTVWatchedStartTimes &VyroTVWatchedStartTimes::singleton() {
    static VyroTVWatchedStartTimes store(DataDiskCache::processCachePathForFile(FileName));
    return store;
}

VyroTVWatchedStartTimes::VyroTVWatchedStartTimes(const QString &filePath) : m_filePath(filePath) {
    load();
}

void VyroTVWatchedStartTimes::load() {
    const QVariant root = KeyedArchiver::unarchiveObjectWithFile(m_filePath);
    double seconds = 0;
    if (root.typeId() == QMetaType::QVariantList) {
        // Our form: [id, seconds] pairs, oldest write first.
        for (const QVariant &entry : root.toList()) {
            const QVariantList pair = entry.toList();
            // A malformed pair is skipped alone, and the rest of the list still loads.
            if (entry.typeId() != QMetaType::QVariantList || pair.size() != 2 ||
                pair.at(0).typeId() != QMetaType::QString || !readSeconds(pair.at(1), &seconds))
                continue;
            setWatched(pair.at(0).toString(), seconds);
        }
    } else if (root.typeId() == QMetaType::QVariantMap) {
        // A plain dictionary has no write order: take its key order.
        const QVariantMap map = root.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (readSeconds(it.value(), &seconds))
                setWatched(it.key(), seconds);
    }
}

void VyroTVWatchedStartTimes::setWatched(const QString &videoId, double seconds) {
    if (videoId.isNull())
        return;
    // A known id leaves its old place first, so m_order holds it once: writing a, b, a gives b, a.
    if (m_watcheds.contains(videoId))
        m_order.removeOne(videoId);
    m_watcheds.insert(videoId, seconds);
    m_order.append(videoId);
}

double VyroTVWatchedStartTimes::startTimeForVideoId(const QString &videoId) const {
    return m_watcheds.value(videoId, 0.0);
}

bool VyroTVWatchedStartTimes::save() {
    // The limit applies only here, so count() can pass Capacity between saves; with 1002 ids the
    // two oldest leave both containers.
    while (m_order.size() > Capacity)
        m_watcheds.remove(m_order.takeFirst());
    QVariantList root;
    root.reserve(m_order.size());
    for (const QString &id : std::as_const(m_order))
        root.append(QVariant(QVariantList{id, m_watcheds.value(id)}));
    return KeyedArchiver::archiveRootObject(root, m_filePath);
}
