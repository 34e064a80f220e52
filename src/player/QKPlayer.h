// The media core behind the engine: one asset, item and player at a time, with the
// status, buffering and timing queries the engine makes. MpvPlayer is the real one;
// tests script their own.
#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class QKPlayerObserver;
#include "player/QKPlayerRenderer.h"

class QKPlayer : public QObject {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    using QObject::QObject;
    ~QKPlayer() override = default;

    void setObserver(QKPlayerObserver *observer) { m_observer = observer; }
    QKPlayerObserver *observer() const { return m_observer; }

    // Starts loading `url` paused, positioned at `startSeconds` (whole, non-negative).
    // Whatever was open before is dropped and reports nothing more.
    virtual void openAsset(const QUrl &url, double startSeconds) = 0;
    // Cancels the loading of the current asset.
    virtual void cancelAsset() = 0;
    // Drops the asset, item and player.
    virtual void close() = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    // 0 while paused, stalled or with nothing loaded.
    virtual double rate() const = 0;

    virtual Status itemStatus() const = 0;
    virtual QString itemErrorString() const = 0;
    virtual Status playerStatus() const = 0;
    virtual QString playerErrorString() const = 0;
    virtual bool isPlaybackBufferEmpty() const = 0;
    virtual bool isPlaybackLikelyToKeepUp() const = 0;

    // Seconds; not a number without an item.
    virtual double currentCMTime() const = 0;
    virtual double currentItemDuration() const = 0;
    // The end of the first loaded time range in seconds; 0 when nothing is loaded.
    virtual double loadedTimeRangeEnd() const = 0;
    // The rate the stream's data arrived at lately, in bits per second; 0 when unknown.
    virtual double observedBitRate() const = 0;

    // Gives the current item's sound a volume (0 to 1) that goes linearly from `from` to
    // `to` over its first `seconds` of media time and stays at `to` after. Replaces a
    // ramp set before; the next asset opens without one.
    virtual void setVolumeRamp(double from, double to, double seconds) = 0;

    // Seeks with zero tolerance to `seconds` cut to the whole second toward zero.
    // `completion` gets NO when a newer seek or a cancel supersedes this one.
    void seekToTimeInSeconds(float seconds, std::function<void(bool finished)> completion);
    virtual void cancelPendingSeeks() = 0;

    // A renderer drawing this core's video to `sink`; none when the core draws no video.
    // Call it once the core has started (it would wait for the start).
    virtual std::unique_ptr<QKPlayerRenderer> createRenderer(QKPlayerRenderer::FrameSink) {
        return nullptr;
    }
    // The core has started (a core starting aside has not yet).
    virtual bool hasStarted() const { return true; }
    // Runs `done` on the main thread once the core has started (in the next turn of the
    // event loop if it has already), unless `context` has gone by then.
    virtual void whenStarted(QObject *context, std::function<void()> done);

protected:
    virtual void seekExactly(double wholeSeconds,
                             std::function<void(bool finished)> completion) = 0;

private:
    QKPlayerObserver *m_observer = nullptr;
};
