// A track that plays a fixed URL and a delegate that notes when the engine first plays:
// what the playback benchmarks drive the engine with. Header-only, as it needs the player
// library that every benchmark program links and the shared bench support does not.
#pragma once

#include "player/QKVideoPlayer.h"
#include "player/QKVideoPlayerTrack.h"

#include <QElapsedTimer>
#include <QUrl>

namespace bench {

class UrlTrack : public QKVideoPlayerTrack {
public:
    QUrl url;
    void getTruthUrl(TruthUrlCallback callback) override { callback(url); }
};

// Milliseconds from `clock`'s start to the first Playing state; -1 until then.
class PlayingWatch : public QKVideoPlayerDelegate {
public:
    QElapsedTimer clock;
    double playingAt = -1;
    void videoPlayerOldState(QKVideoPlayer *, qint32, qint32 newState) override {
        if (newState == QKVideoPlayerStatePlaying && playingAt < 0)
            playingAt = clock.nsecsElapsed() / 1e6;
    }
};

} // namespace bench
