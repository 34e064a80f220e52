/*
 * Keeps favourites in a keyed list that the constructor loads from disk and save() writes back, so
 * changes made after the last save are lost when the process ends. The list does the storing; the
 * code here adds the key rule, which decides both what loading accepts and what addFavorite
 * stores.
 */
#include "account/VyroTVMyFavorites.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"
#include "NetworkModel/CommUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void VyroTVMyFavorites::answerFavoritesQuery() {
    // The store is opened when the question is first asked, not at registration, and the count is
    // read anew each time.
    CommUtils::setUserFavoritesQuery([] { return singleton().count() > 0; });
}

VyroTVMyFavorites &VyroTVMyFavorites::singleton() {
    static VyroTVMyFavorites store(DataDiskCache::processCachePathForFile(FileName));
    return store;
}

namespace {
VyroTVMyFavorites::Entry favoriteFromArchived(const ArchivablePtr &element) {
    // A foreign element (one without a key) is skipped rather than losing the whole list.
    return VyroTVMyFavorites::keyOf(element).isEmpty() ? nullptr : element;
}
} // namespace

VyroTVMyFavorites::VyroTVMyFavorites(const QString &filePath)
    : m_filePath(filePath), m_favorites(&VyroTVMyFavorites::keyOf) {
    m_favorites.load(m_filePath, &favoriteFromArchived, "favourites");
}

QString VyroTVMyFavorites::keyOf(const Entry &entry) {
    // A null entry, or one that is not FavoriteKeyed, fails the cast and yields the empty key that
    // loading and addFavorite refuse.
    const auto *keyed = dynamic_cast<const FavoriteKeyed *>(entry.get());
    return keyed ? keyed->key() : QString();
}

bool VyroTVMyFavorites::save() {
    return m_favorites.save(m_filePath, Capacity);
}

void VyroTVMyFavorites::clear() {
    m_favorites.clear();
}

void VyroTVMyFavorites::addFavorite(const Entry &entry) {
    const QString key = keyOf(entry);
    // The false keeps what is there: adding a second entry with key "7" leaves the first in its
    // place.
    if (!key.isEmpty())
        m_favorites.add(key, entry, false);
}

void VyroTVMyFavorites::removeFavorite(const QString &key) {
    m_favorites.remove(key);
}

bool VyroTVMyFavorites::isFavorited(const QString &key) const {
    return m_favorites.contains(key);
}

void VyroTVMyFavorites::removeAtIndex(int position) {
    m_favorites.removeAtIndex(position);
}

void VyroTVMyFavorites::removeObject(const Entry &entry) {
    m_favorites.removeObject(entry);
}

void VyroTVMyFavorites::removeObjectForKey(const QString &key) {
    m_favorites.remove(key);
}

int VyroTVMyFavorites::count() const {
    return m_favorites.count();
}

VyroTVMyFavorites::Entry VyroTVMyFavorites::objectAtIndex(int position) const {
    return m_favorites.objectAtIndex(position);
}

VyroTVMyFavorites::Entry VyroTVMyFavorites::objectAtKey(const QString &key) const {
    return m_favorites.objectAtKey(key);
}

QByteArray VyroTVMyFavorites::toJsonData() const {
    QJsonArray array;
    // Entries that are not DynamicCodingJsonData are left out, so the array can be shorter than
    // count().
    for (const Entry &entry : m_favorites.entries())
        if (const auto mapped = std::dynamic_pointer_cast<DynamicCodingJsonData>(entry))
            array.append(QJsonObject::fromVariantMap(mapped->toDictionary()));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<VyroTVMyFavorites::Entry> VyroTVMyFavorites::getObjectsByStartPos(qint64 start,
                                                                        qint64 end) const {
    // A start of 2 and an end of 5 give positions 2, 3 and 4.
    return m_favorites.slice(start, end);
}
