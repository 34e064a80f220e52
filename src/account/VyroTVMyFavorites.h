// The local favourites: entries kept oldest first in "Favorites3.db" under the
// per-process caches folder, one per key, built like the play history. Every call locks
// the store, so any thread may use it; nothing reaches the file until save().
#pragma once

#include "account/KeyedEntryList.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// What the store asks of an entry besides being archivable: the key it is kept under.
class FavoriteKeyed {
public:
    virtual ~FavoriteKeyed() = default;
    virtual QString key() const = 0;
};

class VyroTVMyFavorites {
public:
    using Entry = ArchivablePtr;

    static inline const QString FileName = QStringLiteral("Favorites3.db");
    // save() keeps this many of the newest entries.
    static constexpr int Capacity = 1000;

    static VyroTVMyFavorites &singleton();
    // Makes CommUtils::haveUserFavorites() ask this store (called at start-up, like the
    // play history's question).
    static void answerFavoritesQuery();
    // A store over `filePath`, loaded at once. A file that is not a list of keyed entries
    // opens as an empty store; the next save() replaces it.
    explicit VyroTVMyFavorites(const QString &filePath);
    VyroTVMyFavorites(const VyroTVMyFavorites &) = delete;
    VyroTVMyFavorites &operator=(const VyroTVMyFavorites &) = delete;

    QString filePath() const { return m_filePath; }

    // The entry's key, or an empty text for an entry that has none.
    static QString keyOf(const Entry &entry);

    // Trims to the newest Capacity entries, then writes the whole list atomically.
    bool save();
    void clear();
    // Appends the entry unless its key is kept already: an existing entry stays where it
    // is and is not replaced. An entry without a key is refused.
    void addFavorite(const Entry &entry);
    void removeFavorite(const QString &key);
    bool isFavorited(const QString &key) const;
    // Positions outside 0..count()-1 change nothing.
    void removeAtIndex(int position);
    void removeObject(const Entry &entry);
    void removeObjectForKey(const QString &key);
    int count() const;
    // The entry at `position`, or null outside 0..count()-1.
    Entry objectAtIndex(int position) const;
    Entry objectAtKey(const QString &key) const;
    // The entries of class T or a subclass of it, in list order.
    template <class T> QList<Entry> getDataWithType() const {
        QList<Entry> found;
        for (const Entry &entry : m_favorites.entries())
            if (std::dynamic_pointer_cast<T>(entry))
                found.append(entry);
        return found;
    }
    // The mapped entries' fields as a JSON array.
    QByteArray toJsonData() const;
    // The entries at positions start..end-1 that exist, oldest first; `end` is a position.
    QList<Entry> getObjectsByStartPos(qint64 start, qint64 end) const;

private:
    QString m_filePath;
    KeyedEntryList<Archivable> m_favorites;
};
