#include "account/VyroTVMyFavorites.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/KeyedArchiver.h"
#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"
#include "NetworkModel/CommUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void VyroTVMyFavorites::answerFavoritesQuery() {
    CommUtils::setUserFavoritesQuery([] { return singleton().count() > 0; });
}

VyroTVMyFavorites &VyroTVMyFavorites::singleton() {
    static VyroTVMyFavorites store(DataDiskCache::processCachePathForFile(FileName));
    return store;
}

VyroTVMyFavorites::VyroTVMyFavorites(const QString &filePath) : m_filePath(filePath) {
    load();
}

QString VyroTVMyFavorites::keyOf(const Entry &entry) {
    const auto *keyed = dynamic_cast<const FavoriteKeyed *>(entry.get());
    return keyed ? keyed->key() : QString();
}

void VyroTVMyFavorites::load() {
    const QVariant root = KeyedArchiver::unarchiveObjectWithFile(m_filePath);
    QVariantList elements;
    if (auto safe = root.value<std::shared_ptr<LHSafeMutableArray>>())
        elements = safe->allObjects();
    else if (root.typeId() == QMetaType::QVariantList)
        elements = root.toList();
    else if (!root.isNull())
        qWarning("favourites: %s is not a list of entries; starting empty", qPrintable(m_filePath));

    for (const QVariant &element : elements) {
        const Entry entry = element.value<ArchivablePtr>();
        const QString key = keyOf(entry);
        if (key.isEmpty())
            continue; // a foreign element: skip it rather than lose the whole list
        if (Entry older = m_favoritesIds.value(key))
            m_favorites.removeOne(older);
        m_favoritesIds.insert(key, entry);
        m_favorites.append(entry);
    }
}

bool VyroTVMyFavorites::save() {
    QMutexLocker locker(&m_lock);
    const qsizetype excess = m_favorites.size() - Capacity;
    for (qsizetype i = 0; i < excess; ++i)
        unindex(m_favorites.at(i));
    if (excess > 0)
        m_favorites.remove(0, excess);
    QVariantList list;
    list.reserve(m_favorites.size());
    for (const Entry &entry : std::as_const(m_favorites))
        list.append(QVariant::fromValue(entry));
    return KeyedArchiver::archiveRootObject(list, m_filePath);
}

void VyroTVMyFavorites::clear() {
    QMutexLocker locker(&m_lock);
    m_favorites.clear();
    m_favoritesIds.clear();
}

void VyroTVMyFavorites::addFavorite(const Entry &entry) {
    const QString key = keyOf(entry);
    if (key.isEmpty())
        return;
    QMutexLocker locker(&m_lock);
    if (isFavorited(key))
        return;
    m_favoritesIds.insert(key, entry);
    m_favorites.append(entry);
}

void VyroTVMyFavorites::removeFavorite(const QString &key) {
    QMutexLocker locker(&m_lock);
    if (const Entry entry = m_favoritesIds.take(key))
        m_favorites.removeOne(entry);
}

bool VyroTVMyFavorites::isFavorited(const QString &key) const {
    QMutexLocker locker(&m_lock);
    return m_favoritesIds.contains(key);
}

void VyroTVMyFavorites::removeAt(qsizetype position) {
    unindex(m_favorites.takeAt(position));
}

void VyroTVMyFavorites::unindex(const Entry &entry) {
    // Callers hold the entries themselves and may have changed what their key reads.
    const QString key = keyOf(entry);
    if (m_favoritesIds.value(key) == entry)
        m_favoritesIds.remove(key);
    else
        m_favoritesIds.removeIf([&](const auto &item) { return item.value() == entry; });
}

void VyroTVMyFavorites::removeAtIndex(int position) {
    QMutexLocker locker(&m_lock);
    if (position >= 0 && position < m_favorites.size())
        removeAt(position);
}

void VyroTVMyFavorites::removeObject(const Entry &entry) {
    QMutexLocker locker(&m_lock);
    const qsizetype position = m_favorites.indexOf(entry);
    if (position >= 0)
        removeAt(position);
}

void VyroTVMyFavorites::removeObjectForKey(const QString &key) {
    removeFavorite(key);
}

int VyroTVMyFavorites::count() const {
    QMutexLocker locker(&m_lock);
    return int(m_favorites.size());
}

VyroTVMyFavorites::Entry VyroTVMyFavorites::objectAtIndex(int position) const {
    QMutexLocker locker(&m_lock);
    if (position < 0 || position >= m_favorites.size())
        return {};
    return m_favorites.at(position);
}

VyroTVMyFavorites::Entry VyroTVMyFavorites::objectAtKey(const QString &key) const {
    QMutexLocker locker(&m_lock);
    return m_favoritesIds.value(key);
}

QByteArray VyroTVMyFavorites::toJsonData() const {
    QMutexLocker locker(&m_lock);
    QJsonArray array;
    for (const Entry &entry : m_favorites)
        if (const auto mapped = std::dynamic_pointer_cast<DynamicCodingJsonData>(entry))
            array.append(QJsonObject::fromVariantMap(mapped->toDictionary()));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<VyroTVMyFavorites::Entry> VyroTVMyFavorites::getObjectsByStartPos(qint64 start,
                                                                        qint64 end) const {
    QMutexLocker locker(&m_lock);
    QList<Entry> slice;
    const qint32 first = qint32(start); // callers pass 32-bit positions; wider ones wrap
    for (qint64 i = first; i < end; ++i) {
        if (i < 0 || i >= m_favorites.size())
            break;
        slice.append(m_favorites.at(i));
    }
    return slice;
}
