// A live stream for the fake service made of a folder of MPEG-TS segments
// (MediaFixtures::liveSegments): "<prefix>index.m3u8" is a playlist without an end whose
// window of segments slides on with the time since the stream started, as a live
// channel's does, so players take it for live (no duration, no seeking);
// "<prefix>seg<N>.ts" is segment N of the endless stream, the folder's segments played
// round and round (a discontinuity marks each new round).
#pragma once

#include "FakeService.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <memory>

class FakeLiveStream {
public:
    static constexpr int kDefaultWindow = 3;

    FakeLiveStream(const QString &segmentFolder, int segmentSeconds, int window = kDefaultWindow);

    // False when the folder holds no segment.
    bool isValid() const { return !m_segments->isEmpty(); }
    int segmentCount() const { return int(m_segments->size()); }
    // Serves the playlist and the segments below `prefix` (ending in "/"); the stream's
    // time starts now.
    void install(FakeService &service, const QString &prefix) const;
    // The playlist `elapsedMs` after the stream started.
    QByteArray playlistAt(qint64 elapsedMs) const;

    static constexpr const char *kPlaylistName = "index.m3u8";

private:
    std::shared_ptr<const QList<QByteArray>> m_segments;
    int m_segmentSeconds;
    int m_window;
};
