// Where the user stopped each video, in seconds, so the next playback resumes there.
// Kept in "Watched.db" under the per-process caches folder; main thread only.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class VyroTVWatchedStartTimes {
public:
    static inline const QString FileName = QStringLiteral("Watched.db");
    // save() keeps the positions of this many most recently written videos.
    static constexpr int Capacity = 1000;

    static VyroTVWatchedStartTimes &singleton();
    // A store over `filePath`, loaded at once; an unreadable file gives an empty store.
    explicit VyroTVWatchedStartTimes(const QString &filePath);
    VyroTVWatchedStartTimes(const VyroTVWatchedStartTimes &) = delete;
    VyroTVWatchedStartTimes &operator=(const VyroTVWatchedStartTimes &) = delete;

    QString filePath() const { return m_filePath; }

    // Replaces the video's position and makes it the newest write; a null id does nothing.
    void setWatched(const QString &videoId, double seconds);
    // 0 when the video has no position.
    double startTimeForVideoId(const QString &videoId) const;
    int count() const { return int(m_watcheds.size()); }
    // Drops the oldest writes beyond Capacity, then writes the positions, oldest write
    // first, atomically. False when the file could not be written (memory keeps them).
    bool save();

private:
    void load();

    QString m_filePath;
    QHash<QString, double> m_watcheds;
    QStringList m_order; // ids by their last write, oldest first
};
