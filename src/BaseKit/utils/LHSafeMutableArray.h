// The list type of the model layer: every operation runs under one recursive lock, an
// out-of-range read gives a null value and null elements are refused.
#pragma once

#include <QList>
#include <QMetaType>
#include <QRecursiveMutex>
#include <QVariant>

#include "BaseKit/utils/Archivable.h"

#include <limits>
#include <memory>

class LHSafeMutableArray {
public:
    // The index that means "not found"; never below count(), so objectAtIndex() of it is null.
    static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

    LHSafeMutableArray() = default;
    explicit LHSafeMutableArray(qint64 capacity);
    explicit LHSafeMutableArray(const QVariantList &elements);
    explicit LHSafeMutableArray(QVariantList &&elements);
    // Copies the other list's elements, read under its lock.
    LHSafeMutableArray(const LHSafeMutableArray &other);
    LHSafeMutableArray &operator=(const LHSafeMutableArray &other);

    static std::shared_ptr<LHSafeMutableArray> array(qint64 capacity = 0);

    qint64 count() const;
    // The element at `index`, or a null QVariant when the index is out of range.
    QVariant objectAtIndex(qint64 index) const;
    // The element at `index` as a T (for model objects held as shared pointers), or null.
    template <class T> std::shared_ptr<T> objectAt(qint64 index) const;

    // An index above count() appends; a null object is ignored.
    void insertObject(const QVariant &object, qint64 index);
    void removeObjectAtIndex(qint64 index);
    void addObject(const QVariant &object);
    void removeLastObject();
    void replaceObjectAtIndex(qint64 index, const QVariant &object);
    void removeAllObjects();
    // The first index whose element equals `object`, or NotFound.
    qint64 indexOfObject(const QVariant &object) const;
    bool containsObject(const QVariant &object) const { return indexOfObject(object) != NotFound; }

    // A snapshot of the elements, taken under the lock (for iteration).
    QVariantList allObjects() const;

    // Brackets a sequence of operations that must see no change from other threads.
    void lock() const { m_lock.lock(); }
    void unlock() const { m_lock.unlock(); }

    // What the safe collections refuse as an element or value: no value at all, or a model
    // object or nested list pointer that points nowhere.
    static bool isNull(const QVariant &v);

private:
    bool inRange(qint64 index) const { return index >= 0 && index < m_array.size(); }

    QList<QVariant> m_array;
    mutable QRecursiveMutex m_lock;
};

Q_DECLARE_TYPEINFO(std::shared_ptr<LHSafeMutableArray>, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(std::shared_ptr<LHSafeMutableArray>)

template <class T> std::shared_ptr<T> LHSafeMutableArray::objectAt(qint64 index) const {
    const QVariant v = objectAtIndex(index);
    if constexpr (std::is_base_of_v<Archivable, T>)
        return std::dynamic_pointer_cast<T>(v.value<ArchivablePtr>());
    else
        return v.value<std::shared_ptr<T>>();
}
