// What the player engine needs of a playable item: the stream URL, the saved
// position and the durations it writes back while playing.
#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QKVideoPlayerTrackDelegate : public QObject {
public:
    using TruthUrlCallback = std::function<void(const QUrl &url)>;

    using QObject::QObject;
    ~QKVideoPlayerTrackDelegate() override = default;

    // Resolves the stream URL; `callback` runs on the main thread, with an empty URL
    // when none could be obtained.
    virtual void getTruthUrl(TruthUrlCallback callback) = 0;
    virtual void changeDefine(int define) = 0;
    virtual void timerFired() = 0;
    virtual bool hasNext() const = 0;
    virtual bool hasPrevious() const = 0;

    virtual bool isPlayedToEnd() const = 0;
    virtual void setIsPlayedToEnd(bool value) = 0;
    virtual bool isVideoLoadedBefore() const = 0;
    virtual void setIsVideoLoadedBefore(bool value) = 0;
    virtual bool isLiving() const = 0;
    virtual void setIsLiving(bool value) = 0;

    // Seconds; absent until somebody sets them.
    virtual std::optional<double> totalVideoDuration() const = 0;
    virtual void setTotalVideoDuration(std::optional<double> seconds) = 0;
    virtual std::optional<double> currentVideoDuration() const = 0;
    virtual void setCurrentVideoDuration(std::optional<double> seconds) = 0;
    virtual std::optional<double> lastDurationWatchedInSeconds() const = 0;
    virtual void setLastDurationWatchedInSeconds(std::optional<double> seconds) = 0;
};
