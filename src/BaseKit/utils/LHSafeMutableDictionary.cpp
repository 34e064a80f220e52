/*
 * Maps text keys to QVariants behind one recursive lock, so a caller holding lock() can still use
 * the other methods. Null keys and the values LHSafeMutableArray::isNull refuses are turned away
 * before the lock is taken, which keeps them out of the hash. Reads return copies.
 */
#include "BaseKit/utils/LHSafeMutableDictionary.h"

#include "BaseKit/utils/LHSafeMutableArray.h"

#include <QMutexLocker>

LHSafeMutableDictionary::LHSafeMutableDictionary(qint64 capacity) {
    if (capacity > 0 && capacity < (1 << 20))
        m_dictionary.reserve(capacity);
}

LHSafeMutableDictionary::LHSafeMutableDictionary(const QVariantList &objects,
                                                 const QStringList &keys) {
    // The longer list's surplus is ignored: three objects with two keys give at most two pairs.
    const qsizetype n = qMin(objects.size(), keys.size());
    for (qsizetype i = 0; i < n; ++i) {
        // A refused pair does not claim its key. Keys a, a with objects null, 1 store a = 1, while
        // objects 1, 2 also store a = 1 because the second pair finds the key taken.
        if (keys[i].isNull() || LHSafeMutableArray::isNull(objects[i]) ||
            m_dictionary.contains(keys[i]))
            continue;
        m_dictionary.insert(keys[i], objects[i]);
    }
}

qint64 LHSafeMutableDictionary::count() const {
    QMutexLocker locker(&m_lock);
    return m_dictionary.size();
}

QVariant LHSafeMutableDictionary::objectForKey(const QString &key) const {
    // Only a null key is turned away; an empty but non-null text is an ordinary key.
    if (key.isNull())
        return {};
    QMutexLocker locker(&m_lock);
    return m_dictionary.value(key);
}

QStringList LHSafeMutableDictionary::allKeys() const {
    QMutexLocker locker(&m_lock);
    return m_dictionary.keys();
}

void LHSafeMutableDictionary::setObject(const QVariant &object, const QString &key) {
    if (key.isNull() || LHSafeMutableArray::isNull(object))
        return;
    QMutexLocker locker(&m_lock);
    m_dictionary.insert(key, object);
}

void LHSafeMutableDictionary::removeObjectForKey(const QString &key) {
    if (key.isNull())
        return;
    QMutexLocker locker(&m_lock);
    m_dictionary.remove(key);
}

void LHSafeMutableDictionary::removeAllObjects() {
    QMutexLocker locker(&m_lock);
    m_dictionary.clear();
}
