// The search history: the last three searched words, oldest first, kept in
// "SearchRecords.db" under the per-process caches folder and rewritten after every
// change. Every call locks the store, so any thread may use it.
#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

class VyroTVSearchRecords {
public:
    static inline const QString FileName = QStringLiteral("SearchRecords.db");
    static constexpr int Capacity = 3;

    static VyroTVSearchRecords &singleton();
    // A store over `filePath`, loaded at once; an unreadable file gives an empty history.
    explicit VyroTVSearchRecords(const QString &filePath);
    VyroTVSearchRecords(const VyroTVSearchRecords &) = delete;
    VyroTVSearchRecords &operator=(const VyroTVSearchRecords &) = delete;

    QString filePath() const { return m_filePath; }

    void load();
    // Writes the list atomically; false when nothing was written.
    bool save();
    void clear();
    bool isRecorded(const QString &word) const;
    // Moves a repeated word to the newest end, keeps the newest Capacity words, saves.
    // A null word is ignored.
    void addRecord(const QString &word);
    // Removes every entry equal to the word, without saving.
    void removeRecord(const QString &word);
    // Removes the entry at `index` and saves; an index outside the list changes nothing.
    void removeAtIndex(int index);
    // Entries from `start` up to, not including, `end`, cut at the end of the list.
    QStringList getObjectsByStartPos(qint64 start, qint64 end) const;
    // The history, oldest first (empty when there is none).
    QStringList getSearchRecords() const;

private:
    mutable QRecursiveMutex m_lock;
    QString m_filePath;
    QStringList m_searchRecords;
};
