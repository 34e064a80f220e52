/*
 * Holds a list of QVariants and guards it with one recursive lock, so a thread that already holds
 * lock() can still call the other methods. Elements are filtered through isNull on the way in, by
 * the list constructors and by the methods that add or replace, so the stored list holds no empty
 * value. Reads hand out copies, which stay valid after the lock is released. Indexes are checked
 * under the same lock as the access they protect.
 */
#include "BaseKit/utils/LHSafeMutableArray.h"

#include <QMutexLocker>

LHSafeMutableArray::LHSafeMutableArray(qint64 capacity) {
    // The capacity is only a hint: zero, a negative number or 1048576 and above reserves nothing,
    // and the list still grows as needed.
    if (capacity > 0 && capacity < (1 << 20))
        m_array.reserve(capacity);
}

LHSafeMutableArray::LHSafeMutableArray(const QVariantList &elements) {
    m_array.reserve(elements.size());
    for (const QVariant &v : elements)
        if (!isNull(v))
            m_array.append(v);
}

LHSafeMutableArray::LHSafeMutableArray(QVariantList &&elements) : m_array(std::move(elements)) {
    // The list is taken over whole and then filtered in place, which gives the same result as the
    // copying constructor without copying the elements.
    m_array.removeIf(isNull);
}

LHSafeMutableArray::LHSafeMutableArray(const LHSafeMutableArray &other)
    : m_array(other.allObjects()) {}

LHSafeMutableArray &LHSafeMutableArray::operator=(const LHSafeMutableArray &other) {
    if (this != &other) {
        // The other list is copied under its own lock before this one is taken. The two locks are
        // never held together here, so a = b on one thread and b = a on another cannot block each
        // other.
        const QVariantList copy = other.allObjects();
        QMutexLocker locker(&m_lock);
        m_array = copy;
    }
    return *this;
}

bool LHSafeMutableArray::isNull(const QVariant &v) {
    // A JSON null (nullptr) is a value, as the platform's null object is; a model or list
    // pointer that points nowhere is not.
    if (!v.isValid())
        return true;
    if (v.metaType() == QMetaType::fromType<ArchivablePtr>())
        return !v.value<ArchivablePtr>();
    if (v.metaType() == QMetaType::fromType<std::shared_ptr<LHSafeMutableArray>>())
        return !v.value<std::shared_ptr<LHSafeMutableArray>>();
    return false;
}

std::shared_ptr<LHSafeMutableArray> LHSafeMutableArray::array(qint64 capacity) {
    return std::make_shared<LHSafeMutableArray>(capacity);
}

qint64 LHSafeMutableArray::count() const {
    QMutexLocker locker(&m_lock);
    return m_array.size();
}

QVariant LHSafeMutableArray::objectAtIndex(qint64 index) const {
    QMutexLocker locker(&m_lock);
    return inRange(index) ? m_array.at(index) : QVariant();
}

void LHSafeMutableArray::insertObject(const QVariant &object, qint64 index) {
    if (isNull(object))
        return;
    QMutexLocker locker(&m_lock);
    // A negative index appends too: with three elements, -1 and 7 both become 3, while 3 itself is
    // already the end.
    if (index < 0 || index > m_array.size())
        index = m_array.size();
    m_array.insert(index, object);
}

void LHSafeMutableArray::removeObjectAtIndex(qint64 index) {
    QMutexLocker locker(&m_lock);
    if (inRange(index))
        m_array.removeAt(index);
}

void LHSafeMutableArray::addObject(const QVariant &object) {
    if (isNull(object))
        return;
    QMutexLocker locker(&m_lock);
    m_array.append(object);
}

void LHSafeMutableArray::removeLastObject() {
    QMutexLocker locker(&m_lock);
    if (!m_array.isEmpty())
        m_array.removeLast();
}

void LHSafeMutableArray::replaceObjectAtIndex(qint64 index, const QVariant &object) {
    if (isNull(object))
        return;
    QMutexLocker locker(&m_lock);
    if (inRange(index))
        m_array[index] = object;
}

void LHSafeMutableArray::removeAllObjects() {
    QMutexLocker locker(&m_lock);
    m_array.clear();
}

qint64 LHSafeMutableArray::indexOfObject(const QVariant &object) const {
    if (isNull(object))
        return NotFound;
    QMutexLocker locker(&m_lock);
    const qsizetype i = m_array.indexOf(object);
    return i < 0 ? NotFound : i;
}

QVariantList LHSafeMutableArray::allObjects() const {
    QMutexLocker locker(&m_lock);
    return m_array;
}
