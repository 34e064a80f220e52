// A media core the test drives by hand: it logs every command the engine gives it and
// reports loading, status, buffering, ticks and ends when the test says so.
#pragma once

#include "player/QKPlayer.h"
#include "player/QKPlayerObserver.h"

#include <QStringList>

#include <cmath>
#include <limits>

// Commands from the engine only change the fields below and write a log line; nothing is reported
// back until a scripted method calls the observer, which must be set by then. The exception is a
// pending seek, whose completion is answered with false when another seek replaces it or it is
// cancelled.
class ScriptedPlayer : public QKPlayer {
public:
    explicit ScriptedPlayer(QStringList *log) : m_log(log) {}

    // What the core reports when asked.
    Status item = Status::Unknown;
    // Kept apart from the item's status, so a test can have one fail or get ready without the
    // other.
    Status player = Status::Unknown;
    QString itemError = QStringLiteral("item broke");
    QString playerError = QStringLiteral("player broke");
    bool bufferEmpty = false;
    bool likelyToKeepUp = false;
    // NaN stands for a position or duration not known yet. It compares unequal even to itself, so
    // test it with std::isnan.
    double time = std::numeric_limits<double>::quiet_NaN();
    double duration = std::numeric_limits<double>::quiet_NaN();
    double buffered = 0;
    bool playing = false;

    QUrl openedUrl;
    // Minus one, here and in lastSeek, means that no such command has come yet.
    double openedStart = -1;
    int openCount = 0;
    double lastSeek = -1;
    std::function<void(bool)> seekCompletion;

    void openAsset(const QUrl &url, double start) override {
        openedUrl = url;
        openedStart = start;
        ++openCount;
        log(QStringLiteral("open %1").arg(start));
    }
    void cancelAsset() override { log(QStringLiteral("cancel")); }
    void close() override {
        playing = false;
        // Both statuses fall back, so a reopened core must be made ready again. Time, duration,
        // buffer and a pending seek are left as they were.
        item = player = Status::Unknown;
        log(QStringLiteral("close"));
    }
    void play() override {
        playing = true;
        log(QStringLiteral("play"));
    }
    void pause() override {
        playing = false;
        log(QStringLiteral("pause"));
    }
    // Follows the last play, pause or close, whether or not the item is ready.
    double rate() const override { return playing ? 1 : 0; }
    Status itemStatus() const override { return item; }
    QString itemErrorString() const override { return itemError; }
    Status playerStatus() const override { return player; }
    QString playerErrorString() const override { return playerError; }
    bool isPlaybackBufferEmpty() const override { return bufferEmpty; }
    bool isPlaybackLikelyToKeepUp() const override { return likelyToKeepUp; }
    double currentCMTime() const override { return time; }
    double currentItemDuration() const override { return duration; }
    double loadedTimeRangeEnd() const override { return buffered; }
    double observedBitRate() const override { return 0; }
    void setVolumeRamp(double, double, double) override {}
    void cancelPendingSeeks() override {
        log(QStringLiteral("cancelSeeks"));
        // The completion is taken out before it is called, so one that starts a new seek from
        // inside does not have its own completion wiped.
        if (auto c = std::exchange(seekCompletion, nullptr))
            c(false);
    }

    // Scripted reports.
    void loaded(double assetDuration) { loadedAs(openedUrl, assetDuration); }
    // Passing an address other than the opened one imitates a late report for an earlier asset.
    // The duration is stored first, so the observer can already ask for it.
    void loadedAs(const QUrl &url, double assetDuration) {
        duration = assetDuration;
        observer()->playerAssetDidLoad(url, assetDuration);
    }
    // The item reports first; during that callback the player still has its former status, so the
    // observer sees the half-ready step too.
    void ready() {
        item = Status::ReadyToPlay;
        observer()->playerItemStatusDidChange();
        player = Status::ReadyToPlay;
        observer()->playerStatusDidChange();
    }
    void finishSeek(bool finished) {
        if (auto c = std::exchange(seekCompletion, nullptr))
            c(finished);
    }

protected:
    // With seeks to 10 and then 20, the first completion gets false once the second is stored, and
    // finishSeek(true) answers the second. The reported time does not move; the test sets it.
    void seekExactly(double seconds, std::function<void(bool)> completion) override {
        lastSeek = seconds;
        log(QStringLiteral("seek %1").arg(seconds));
        if (auto c = std::exchange(seekCompletion, std::move(completion)))
            c(false);
    }

private:
    void log(const QString &line) {
        // A null log is allowed and simply records nothing.
        if (m_log)
            m_log->append(line);
    }
    QStringList *m_log;
};
