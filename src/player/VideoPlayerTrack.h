// The playable item of one on-demand video: chooses the definition among the answer's sources,
// obtains the stream URL by CDN dispatch, reports to the CDN, and at every save of the engine
// stores the resume position and a play record.
#pragma once

#include "player/SourcePlayerTrack.h"

#include <QMutex>
#include <QStringList>

class VideoAuthentication;

class VideoPlayerTrack : public SourcePlayerTrack {
public:
    // Reports: to the node of the service's own CDN, or to the CDN-statistics endpoint.
    static constexpr const char *kNodeHeartbeatPath = "/heartbeat.do?";
    static constexpr const char *kNodeOfflinePath = "/offline.do?";
    static constexpr const char *kStartPath = "/play/start.do?url=";
    static constexpr const char *kHeartbeatPath = "/play/heartbeat.do?url=";
    static constexpr const char *kOfflinePath = "/play/offline.do?url=";
    // Engine ticks between two heartbeats.
    static constexpr quint64 kHeartbeatTicks = 60;
    // Resends of failed reports, counted across every report of the process.
    static constexpr int kReportResends = 3;
    static constexpr const char *kPlayRecordOrigin = "mac";

    explicit VideoPlayerTrack(QObject *parent = nullptr);
    // Sends the offline report.
    ~VideoPlayerTrack() override;

    std::shared_ptr<VideoAuthentication> videoObject() const { return m_videoObject; }
    // Takes the answer: the video id, the resume position, then the source of the
    // chosen definition.
    void setVideoObject(const std::shared_ptr<VideoAuthentication> &object);
    std::shared_ptr<VideoSource> currentVideoSource() const { return currentSource(); }
    void setCurrentVideoSource(const std::shared_ptr<VideoSource> &source) {
        setCurrentSource(source);
    }
    QString nodeip() const { return m_nodeip; }
    void setNodeip(const QString &host) { m_nodeip = host; }
    QString uuid() const { return m_uuid; }
    void setUuid(const QString &pair) { m_uuid = pair; }
    bool isOtherCDN() const { return m_isOtherCDN; }
    void setIsOtherCDN(bool other) { m_isOtherCDN = other; }

    // Number of excluded CDN hosts.
    int getRetryNum() const;
    // Also stores the resume position and a play record (not while living, nor before
    // anything has played).
    void setLastDurationWatchedInSeconds(std::optional<double> seconds) override;
    // Also forgets the excluded hosts.
    void changeDefine(int define) override;
    // The stored resume position becomes the saved position the engine starts at.
    void videoLoadedBefore();
    // Excludes the host of the current stream URL from the next dispatches.
    bool writeToCDN();
    bool writeCDNIP(const QUrl &url);
    // `text` with "&svrip=" and the excluded hosts, when there are any; null for null.
    QString retryCDN(const QString &text) const;
    void clearCDNList();
    // Every 60th engine tick sends the heartbeat.
    void timerFired() override;

    void startHeartCDN();
    void holdHeartCDN();
    void offlineHeartCDN();
    // Sends one report (GET) from the main thread; failures are resent while the
    // process-wide resend count allows.
    static void sendMsg(const QString &url);

protected:
    std::unique_ptr<QKVideoPlayerTrack> newInstance() const override;
    ModelValue answerSources() const override;
    ModelValue answerDomains() const override;
    CDNRouteDispatch::Input dispatchInput() const override;
    void applyDispatchResult(const CDNRouteDispatch::Result &result) override;
    void dispatchDidEnd() override;

private:
    void sendNodeReport(const char *path);
    void sendStatisticsReport(const char *path);

    std::shared_ptr<VideoAuthentication> m_videoObject;
    QString m_nodeip;
    QString m_uuid;
    bool m_isOtherCDN = false;
    mutable QMutex m_retryCDNUrlListLock;
    QStringList m_retryCDNUrlList;
};
