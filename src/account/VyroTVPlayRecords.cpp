/*
 * Keeps watched videos in a keyed list ordered by when they were last added, loaded by the
 * constructor and written back by save(). Adding a video again moves it to the newest end, which
 * also protects it longest from the trimming in save(). Unlike the favourites, the list holds a
 * single record type, so keys and JSON fields are read without casts.
 */
#include "account/VyroTVPlayRecords.h"

#include "BaseKit/utils/DataDiskCache.h"
#include "NetworkModel/CommUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void VyroTVPlayRecords::answerPlayRecordsQuery() {
    // Registering opens nothing: the lambda reaches the singleton, and so loads the file, when the
    // question is asked.
    CommUtils::setPlayRecordsQuery([] { return singleton().count() > 0; });
}

VyroTVPlayRecords &VyroTVPlayRecords::singleton() {
    static VyroTVPlayRecords store(DataDiskCache::processCachePathForFile(FileName));
    return store;
}

namespace {
QString recordKey(const VyroTVPlayRecords::Record &record) {
    // Needs a non-null record; addRecord keeps to this by ignoring null.
    return record->key();
}
VyroTVPlayRecords::Record recordFromArchived(const ArchivablePtr &element) {
    // An element of another type becomes null here, which marks it as no play record.
    return std::dynamic_pointer_cast<UserPlayRecordVideo>(element);
}
} // namespace

VyroTVPlayRecords::VyroTVPlayRecords(const QString &filePath)
    : m_filePath(filePath), m_playRecords(&recordKey) {
    m_playRecords.load(m_filePath, &recordFromArchived, "play records");
}

void VyroTVPlayRecords::addRecord(const Record &record) {
    // The true asks for replacement: with keys 1, 2, 3 stored, adding 1 again gives 2, 3, 1.
    if (record)
        m_playRecords.add(record->key(), record, true);
}

void VyroTVPlayRecords::removeRecord(const QString &key) {
    m_playRecords.remove(key);
}

bool VyroTVPlayRecords::isRecorded(const QString &key) const {
    return m_playRecords.contains(key);
}

void VyroTVPlayRecords::removeAtIndex(int position) {
    m_playRecords.removeAtIndex(position);
}

void VyroTVPlayRecords::removeObject(const Record &record) {
    m_playRecords.removeObject(record);
}

void VyroTVPlayRecords::removeObjectForKey(const QString &key) {
    m_playRecords.remove(key);
}

VyroTVPlayRecords::Record VyroTVPlayRecords::objectAtKey(const QString &key) const {
    return m_playRecords.objectAtKey(key);
}

int VyroTVPlayRecords::count() const {
    return m_playRecords.count();
}

VyroTVPlayRecords::Record VyroTVPlayRecords::objectAtIndex(int position) const {
    return m_playRecords.objectAtIndex(position);
}

QByteArray VyroTVPlayRecords::toJsonData() const {
    QJsonArray array;
    for (const Record &record : m_playRecords.entries())
        array.append(QJsonObject::fromVariantMap(record->toDictionary()));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<VyroTVPlayRecords::Record> VyroTVPlayRecords::getObjectsByStartPos(qint64 start,
                                                                         qint64 end) const {
    return m_playRecords.slice(start, end);
}

void VyroTVPlayRecords::clear() {
    // Empties the list in memory; the file keeps its records until save() runs.
    m_playRecords.clear();
}

bool VyroTVPlayRecords::save() {
    // With 1003 records the three oldest are dropped before writing.
    return m_playRecords.save(m_filePath, Capacity);
}
