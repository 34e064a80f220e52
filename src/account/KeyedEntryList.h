// The storage both local stores keep (the play history, the favourites): shared entries in
// a list, oldest first, with an index by key, behind one lock so that any thread may use
// it, loaded from and saved to one keyed-archive file. Nothing reaches the file until save().
#pragma once

#include "BaseKit/utils/Archivable.h"
#include "BaseKit/utils/KeyedArchiver.h"
#include "BaseKit/utils/LHSafeMutableArray.h"

#include <QHash>
#include <QList>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <memory>

template <class T> class KeyedEntryList {
public:
    using Entry = std::shared_ptr<T>;
    // The key an entry is kept under.
    using KeyOf = QString (*)(const Entry &entry);
    // An element read from the file as an entry of the list, or null for one to skip.
    using FromArchived = Entry (*)(const ArchivablePtr &element);

    explicit KeyedEntryList(KeyOf keyOf) : m_keyOf(keyOf) {}

    // Held by the store around reads of several entries.
    QRecursiveMutex &lock() const { return m_lock; }

    // Appends `entry` under `key`. With `replace`, an entry kept under the key goes first;
    // without, a key kept already keeps its entry where it is and nothing is added.
    void add(const QString &key, const Entry &entry, bool replace) {
        QMutexLocker locker(&m_lock);
        if (m_index.contains(key)) {
            if (!replace)
                return;
            remove(key);
        }
        m_index.insert(key, entry);
        m_entries.append(entry);
    }
    void remove(const QString &key) {
        QMutexLocker locker(&m_lock);
        if (const Entry entry = m_index.take(key))
            m_entries.removeOne(entry);
    }
    bool contains(const QString &key) const {
        QMutexLocker locker(&m_lock);
        return m_index.contains(key);
    }
    // Positions outside 0..count()-1 change nothing.
    void removeAtIndex(int position) {
        QMutexLocker locker(&m_lock);
        if (position >= 0 && position < m_entries.size())
            removeAt(position);
    }
    void removeObject(const Entry &entry) {
        QMutexLocker locker(&m_lock);
        const qsizetype position = m_entries.indexOf(entry);
        if (position >= 0)
            removeAt(position);
    }
    Entry objectAtKey(const QString &key) const {
        QMutexLocker locker(&m_lock);
        return m_index.value(key);
    }
    // The entry at `position`, or null outside 0..count()-1.
    Entry objectAtIndex(int position) const {
        QMutexLocker locker(&m_lock);
        if (position < 0 || position >= m_entries.size())
            return {};
        return m_entries.at(position);
    }
    int count() const {
        QMutexLocker locker(&m_lock);
        return int(m_entries.size());
    }
    QList<Entry> entries() const {
        QMutexLocker locker(&m_lock);
        return m_entries;
    }
    // The entries at positions start..end-1 that exist, oldest first; `end` is a position.
    QList<Entry> slice(qint64 start, qint64 end) const {
        QMutexLocker locker(&m_lock);
        QList<Entry> found;
        const qint32 first = qint32(start); // callers pass 32-bit positions; wider ones wrap
        for (qint64 i = first; i < end; ++i) {
            if (i < 0 || i >= m_entries.size())
                break;
            found.append(m_entries.at(i));
        }
        return found;
    }
    void clear() {
        QMutexLocker locker(&m_lock);
        m_entries.clear();
        m_index.clear();
    }

    // Reads the list kept in `path`. A file that is not a list opens as an empty list (with
    // a warning naming `what`), elements that are not entries are skipped rather than losing
    // the whole list, and a key met again is a newer entry of the same key.
    void load(const QString &path, FromArchived fromArchived, const char *what) {
        const QVariant root = KeyedArchiver::unarchiveObjectWithFile(path);
        QVariantList elements;
        if (auto safe = root.value<std::shared_ptr<LHSafeMutableArray>>())
            elements = safe->allObjects();
        else if (root.typeId() == QMetaType::QVariantList)
            elements = root.toList();
        else if (!root.isNull())
            qWarning("%s: %s is not a list; starting empty", what, qPrintable(path));
        QMutexLocker locker(&m_lock);
        for (const QVariant &element : elements)
            if (const Entry entry = fromArchived(element.value<ArchivablePtr>()))
                add(m_keyOf(entry), entry, true);
    }
    // Keeps the newest `capacity` entries, then writes the whole list to `path` atomically.
    bool save(const QString &path, int capacity) {
        QMutexLocker locker(&m_lock);
        const qsizetype excess = m_entries.size() - capacity;
        for (qsizetype i = 0; i < excess; ++i)
            unindex(m_entries.at(i));
        if (excess > 0)
            m_entries.remove(0, excess);
        QVariantList list;
        list.reserve(m_entries.size());
        for (const Entry &entry : std::as_const(m_entries))
            list.append(QVariant::fromValue(ArchivablePtr(entry)));
        return KeyedArchiver::archiveRootObject(list, path);
    }

private:
    void removeAt(qsizetype position) { unindex(m_entries.takeAt(position)); }
    void unindex(const Entry &entry) {
        // Callers hold the entries themselves and may have changed what their key reads.
        const QString key = m_keyOf(entry);
        if (m_index.value(key) == entry)
            m_index.remove(key);
        else
            m_index.removeIf([&](const auto &item) { return item.value() == entry; });
    }

    mutable QRecursiveMutex m_lock;
    KeyOf m_keyOf;
    QList<Entry> m_entries;
    QHash<QString, Entry> m_index;
};
