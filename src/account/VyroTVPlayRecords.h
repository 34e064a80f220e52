// The local play history: one record per video, oldest first and newest last, kept in
// "PlayRecords3.db" under the per-process caches folder. Every call locks the store, so
// any thread may use it; nothing reaches the file until save().
#pragma once

#include "account/KeyedEntryList.h"
#include "account/UserPlayRecordVideo.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class VyroTVPlayRecords {
public:
    using Record = std::shared_ptr<UserPlayRecordVideo>;

    static inline const QString FileName = QStringLiteral("PlayRecords3.db");
    // save() keeps this many of the newest records.
    static constexpr int Capacity = 1000;

    // The process-wide store over the file in the per-process caches folder.
    static VyroTVPlayRecords &singleton();
    // Makes CommUtils::havePlayRecords() ask this store. The client calls it at start-up:
    // the sign-in storage sits below this library and cannot reach the store itself.
    static void answerPlayRecordsQuery();
    // A store over `filePath`, loaded at once. A file that is not a list of records
    // opens as an empty store; the next save() replaces it.
    explicit VyroTVPlayRecords(const QString &filePath);
    VyroTVPlayRecords(const VyroTVPlayRecords &) = delete;
    VyroTVPlayRecords &operator=(const VyroTVPlayRecords &) = delete;

    QString filePath() const { return m_filePath; }

    // Replaces the record of the same key (wherever it stood) and appends this one.
    void addRecord(const Record &record);
    void removeRecord(const QString &key);
    bool isRecorded(const QString &key) const;
    // Positions outside 0..count()-1 change nothing.
    void removeAtIndex(int position);
    void removeObject(const Record &record);
    void removeObjectForKey(const QString &key);
    Record objectAtKey(const QString &key) const;
    int count() const;
    // The record at `position`, or null outside 0..count()-1.
    Record objectAtIndex(int position) const;
    // The records of the JSON-able fields, as a JSON array.
    QByteArray toJsonData() const;
    // The records at positions start..end-1 that exist, oldest first; `end` is a position.
    QList<Record> getObjectsByStartPos(qint64 start, qint64 end) const;
    void clear();
    // Trims to the newest Capacity records, then writes the whole list atomically.
    bool save();

private:
    QString m_filePath;
    KeyedEntryList<UserPlayRecordVideo> m_playRecords;
};
