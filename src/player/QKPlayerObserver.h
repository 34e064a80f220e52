// What a media core reports to the engine that drives it. Every call arrives on the
// main thread.
#pragma once

#include <QString>
#include <QUrl>

class QKPlayerObserver {
public:
    virtual ~QKPlayerObserver() = default;

    // The asset opened with `QKPlayer::openAsset` has loaded: `url` is what the core
    // reports it loaded; `duration` is in seconds, 0 for a stream without a fixed
    // duration (a live stream).
    virtual void playerAssetDidLoad(const QUrl &url, double duration) = 0;
    // The asset failed before it loaded.
    virtual void playerAssetDidFail(const QUrl &url, const QString &error) = 0;
    virtual void playerItemStatusDidChange() = 0;
    virtual void playerStatusDidChange() = 0;
    virtual void playerBufferEmptyDidChange() = 0;
    virtual void playerLikelyToKeepUpDidChange() = 0;
    // The periodic time observer: the item's position in seconds.
    virtual void playerPeriodicTime(double seconds) = 0;
    virtual void playerItemDidPlayToEnd() = 0;
    virtual void playerItemDidFailToPlayToEnd(const QString &error) = 0;
};
