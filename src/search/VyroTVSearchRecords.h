// The search history: the last three searched words, oldest first.
#pragma once

#include <QStringList>

#include <optional>

class VyroTVSearchRecords {
public:
    static VyroTVSearchRecords *singleton();

    // Appends the word (moving it to the end when already there), keeping three.
    void addRecord(const QString &word);
    // The words, oldest first, or nothing when the history is empty.
    std::optional<QStringList> getSearchRecords() const;
    void clear() { m_records.clear(); }

private:
    QStringList m_records;
};
