#include "account/VyroTVPlayRecords.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "BaseKit/utils/KeyedArchiver.h"
#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/CommUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

void VyroTVPlayRecords::answerPlayRecordsQuery() {
    CommUtils::setPlayRecordsQuery([] { return singleton().count() > 0; });
}

VyroTVPlayRecords &VyroTVPlayRecords::singleton() {
    static VyroTVPlayRecords store(DataDiskCache::processCachePathForFile(FileName));
    return store;
}

VyroTVPlayRecords::VyroTVPlayRecords(const QString &filePath) : m_filePath(filePath) {
    load();
}

void VyroTVPlayRecords::load() {
    const QVariant root = KeyedArchiver::unarchiveObjectWithFile(m_filePath);
    QVariantList elements;
    if (auto safe = root.value<std::shared_ptr<LHSafeMutableArray>>())
        elements = safe->allObjects();
    else if (root.typeId() == QMetaType::QVariantList)
        elements = root.toList();
    else if (!root.isNull())
        qWarning("play records: %s is not a list of records; starting empty",
                 qPrintable(m_filePath));

    for (const QVariant &element : elements) {
        auto record =
            std::dynamic_pointer_cast<UserPlayRecordVideo>(element.value<ArchivablePtr>());
        if (!record)
            continue; // a foreign element: skip it rather than lose the whole history
        // A key met again is a newer record of the same video: the list keeps one per key.
        const QString key = record->key();
        if (Record older = m_playRecordIds.value(key))
            m_playRecords.removeOne(older);
        m_playRecordIds.insert(key, record);
        m_playRecords.append(record);
    }
}

void VyroTVPlayRecords::addRecord(const Record &record) {
    if (!record)
        return;
    QMutexLocker locker(&m_lock);
    const QString key = record->key();
    if (isRecorded(key))
        removeRecord(key);
    m_playRecordIds.insert(key, record);
    m_playRecords.append(record);
}

void VyroTVPlayRecords::removeRecord(const QString &key) {
    QMutexLocker locker(&m_lock);
    const Record record = m_playRecordIds.take(key);
    if (record)
        m_playRecords.removeOne(record);
}

bool VyroTVPlayRecords::isRecorded(const QString &key) const {
    QMutexLocker locker(&m_lock);
    return m_playRecordIds.contains(key);
}

void VyroTVPlayRecords::removeAt(qsizetype position) {
    unindex(m_playRecords.takeAt(position));
}

void VyroTVPlayRecords::unindex(const Record &record) {
    // Callers hold the records themselves and may have changed a video id since.
    const QString key = record->key();
    if (m_playRecordIds.value(key) == record)
        m_playRecordIds.remove(key);
    else
        m_playRecordIds.removeIf([&](const auto &entry) { return entry.value() == record; });
}

void VyroTVPlayRecords::removeAtIndex(int position) {
    QMutexLocker locker(&m_lock);
    if (position >= 0 && position < m_playRecords.size())
        removeAt(position);
}

void VyroTVPlayRecords::removeObject(const Record &record) {
    QMutexLocker locker(&m_lock);
    const qsizetype position = m_playRecords.indexOf(record);
    if (position >= 0)
        removeAt(position);
}

void VyroTVPlayRecords::removeObjectForKey(const QString &key) {
    removeRecord(key);
}

VyroTVPlayRecords::Record VyroTVPlayRecords::objectAtKey(const QString &key) const {
    QMutexLocker locker(&m_lock);
    return m_playRecordIds.value(key);
}

int VyroTVPlayRecords::count() const {
    QMutexLocker locker(&m_lock);
    return int(m_playRecords.size());
}

VyroTVPlayRecords::Record VyroTVPlayRecords::objectAtIndex(int position) const {
    QMutexLocker locker(&m_lock);
    if (position < 0 || position >= m_playRecords.size())
        return {};
    return m_playRecords.at(position);
}

QByteArray VyroTVPlayRecords::toJsonData() const {
    QMutexLocker locker(&m_lock);
    QJsonArray array;
    for (const Record &record : m_playRecords)
        array.append(QJsonObject::fromVariantMap(record->toDictionary()));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<VyroTVPlayRecords::Record> VyroTVPlayRecords::getObjectsByStartPos(qint64 start,
                                                                         qint64 end) const {
    QMutexLocker locker(&m_lock);
    QList<Record> slice;
    const qint32 first = qint32(start); // callers pass 32-bit positions; wider ones wrap
    if (first >= end)
        return slice;
    for (qint64 i = first; i < end; ++i) {
        if (i < 0 || i >= m_playRecords.size())
            break;
        slice.append(m_playRecords.at(i));
    }
    return slice;
}

void VyroTVPlayRecords::clear() {
    QMutexLocker locker(&m_lock);
    m_playRecords.clear();
    m_playRecordIds.clear();
}

bool VyroTVPlayRecords::save() {
    QMutexLocker locker(&m_lock);
    const qsizetype excess = m_playRecords.size() - Capacity;
    for (qsizetype i = 0; i < excess; ++i)
        unindex(m_playRecords.at(i));
    if (excess > 0)
        m_playRecords.remove(0, excess);
    QVariantList list;
    list.reserve(m_playRecords.size());
    for (const Record &record : m_playRecords)
        list.append(QVariant::fromValue(ArchivablePtr(record)));
    return KeyedArchiver::archiveRootObject(list, m_filePath);
}
