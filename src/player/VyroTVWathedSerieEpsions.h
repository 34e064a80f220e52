// Which episodes the user has watched: a set of episode ids kept in "WatchedEpsions.db"
// under the per-process caches folder, of the same design as the resume positions. Main
// thread only.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class VyroTVWathedSerieEpsions {
public:
    static inline const QString FileName = QStringLiteral("WatchedEpsions.db");
    // save() keeps this many of the most recently marked episodes.
    static constexpr int Capacity = 1000;

    static VyroTVWathedSerieEpsions &singleton();
    // A store over `filePath`, loaded at once; an unreadable file gives an empty store.
    explicit VyroTVWathedSerieEpsions(const QString &filePath);
    VyroTVWathedSerieEpsions(const VyroTVWathedSerieEpsions &) = delete;
    VyroTVWathedSerieEpsions &operator=(const VyroTVWathedSerieEpsions &) = delete;

    QString filePath() const { return m_filePath; }

    // Marks the episode as watched (again: as the most recent one); a null id does nothing.
    // Does not write the file.
    void addWatched(const QString &episode);
    bool isWatched(const QString &episode) const { return m_watcheds.contains(episode); }
    int count() const { return int(m_watcheds.size()); }
    // Drops the oldest marks beyond Capacity, then writes the set, oldest mark first,
    // atomically. False when the file could not be written (memory keeps the marks).
    bool save();

private:
    void load();

    QString m_filePath;
    QSet<QString> m_watcheds;
    QStringList m_order; // by their last mark, oldest first
};
