// The keyed twin of LHSafeMutableArray: text keys, every operation under one recursive
// lock, null keys and values refused.
#pragma once

#include <QHash>
#include <QRecursiveMutex>
#include <QStringList>
#include <QVariant>

class LHSafeMutableDictionary {
public:
    LHSafeMutableDictionary() = default;
    explicit LHSafeMutableDictionary(qint64 capacity);
    // Pairs in list order; when a key repeats, its first pair stays.
    LHSafeMutableDictionary(const QVariantList &objects, const QStringList &keys);

    qint64 count() const;
    // The value for `key`, or null (also for a null key).
    QVariant objectForKey(const QString &key) const;
    // A snapshot of the keys; hold lock() around it and its use when others may change the
    // dictionary.
    QStringList allKeys() const;
    void setObject(const QVariant &object, const QString &key);
    void removeObjectForKey(const QString &key);
    void removeAllObjects();

    void lock() const { m_lock.lock(); }
    void unlock() const { m_lock.unlock(); }

private:
    mutable QRecursiveMutex m_lock;
    QHash<QString, QVariant> m_dictionary;
};
