// Base of the VOD and live tracks: plain storage for everything the engine reads and
// writes, with empty URL resolution, definition change and tick.
#pragma once

#include "player/QKVideoPlayerTrackDelegate.h"

#include <memory>

class QKVideoPlayerTrack : public QKVideoPlayerTrackDelegate {
public:
    explicit QKVideoPlayerTrack(QObject *parent = nullptr);
    // Behaves as the plain constructor: the URL is not kept.
    explicit QKVideoPlayerTrack(const QUrl &streamURL, QObject *parent = nullptr);

    // A new track of the same class with the URL, durations and flags copied; the
    // video id and the heartbeat counter start afresh.
    std::unique_ptr<QKVideoPlayerTrack> copy() const;

    void getTruthUrl(TruthUrlCallback callback) override;
    virtual void setWatchTime(double seconds);
    void changeDefine(int define) override;
    void timerFired() override;

    bool hasNext() const override { return m_hasNext; }
    void setHasNext(bool value) { m_hasNext = value; }
    bool hasPrevious() const override { return m_hasPrevious; }
    void setHasPrevious(bool value) { m_hasPrevious = value; }
    bool isPlayedToEnd() const override { return m_isPlayedToEnd; }
    void setIsPlayedToEnd(bool value) override { m_isPlayedToEnd = value; }
    bool isReplay() const { return m_isReplay; }
    void setIsReplay(bool value) { m_isReplay = value; }
    bool isLiving() const override { return m_isLiving; }
    void setIsLiving(bool value) override { m_isLiving = value; }
    bool isVideoLoadedBefore() const override { return m_isVideoLoadedBefore; }
    void setIsVideoLoadedBefore(bool value) override { m_isVideoLoadedBefore = value; }

    std::optional<double> totalVideoDuration() const override { return m_totalVideoDuration; }
    void setTotalVideoDuration(std::optional<double> s) override { m_totalVideoDuration = s; }
    std::optional<double> currentVideoDuration() const override { return m_currentVideoDuration; }
    void setCurrentVideoDuration(std::optional<double> s) override { m_currentVideoDuration = s; }
    std::optional<double> lastDurationWatchedInSeconds() const override {
        return m_lastDurationWatchedInSeconds;
    }
    void setLastDurationWatchedInSeconds(std::optional<double> s) override {
        m_lastDurationWatchedInSeconds = s;
    }

    QString videoID() const { return m_videoID; }
    void setVideoID(const QString &id) { m_videoID = id; }
    quint64 heartBeatCount() const { return m_heartBeatCount; }
    void setHeartBeatCount(quint64 count) { m_heartBeatCount = count; }
    QUrl streamURL() const { return m_streamURL; }
    void setStreamURL(const QUrl &url) { m_streamURL = url; }
    // The stream URL's absolute string as it goes over the wire (percent-encoded), the form
    // every report and statistics record carries; empty without a stream URL.
    QString streamURLText() const { return m_streamURL.toString(QUrl::FullyEncoded); }

protected:
    // The empty instance `copy` fills; subclasses return their own class.
    virtual std::unique_ptr<QKVideoPlayerTrack> newInstance() const;

private:
    std::optional<double> m_totalVideoDuration;
    std::optional<double> m_lastDurationWatchedInSeconds;
    std::optional<double> m_currentVideoDuration;
    QString m_videoID;
    bool m_hasNext = false;
    bool m_hasPrevious = false;
    bool m_isPlayedToEnd = false;
    bool m_isReplay = false;
    bool m_isLiving = false;
    bool m_isVideoLoadedBefore = false;
    quint64 m_heartBeatCount = 0;
    QUrl m_streamURL;
};
