// The VOD playback view: asks for a video's sources, hands its track to the engine, answers
// stream errors with CDN reconnects and reloads while the rules allow (then says the video
// cannot be played), moves on to the next episode at the end, and sends the VOD statistics.
#pragma once

#include "player/VHPlayerView.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoPlayerViewDelegate.h"

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "StatisticsModel/VyroStatisticsData.h"

#include <memory>
#include <optional>

class MacJsonHttpOperation;
class Video;
class VideoPlayerView;

// What the playback view asks of its screen (playerControlEvent).
enum PlayerScreenEvent : qint64 {
    PlayerScreenEventBack = 0,
    PlayerScreenEventPanel = 6,
    PlayerScreenEventDefinition = 8,
    PlayerScreenEventVolume = 9,
    PlayerScreenEventNextVideo = 10,
};

class VideoView : public VHPlayerView,
                  public VideoPlayerViewDelegate,
                  public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    static constexpr quint32 kSourceRetries = 3;
    static constexpr int kSourceRetryDelayMs = 3000;
    static constexpr int kReconnectDelayMs = 1000;
    // More excluded CDN hosts than this and a stream error is final.
    static constexpr int kMaxExcludedHosts = 2;
    // Ticks counted before a heartbeat report (one every 301 ticks).
    static constexpr qint32 kHeartbeatTicks = 300;
    static constexpr qint64 kPaidContentCode = 10022;
    static constexpr double kBufferStartLimit = 0.99;

    static constexpr const char *kAlertMessage = "播放失败";
    static constexpr const char *kAlertOk = "确定";
    static constexpr const char *kAlertBuy = "购买";
    static constexpr const char *kAlertWatchOther = "观看其他";
    static constexpr const char *kAlertIcon = "AlertIcon";

    // Its engine and player view take what `preparation` readied, when given.
    explicit VideoView(QWidget *parent = nullptr, PlaybackPreparation *preparation = nullptr);
    ~VideoView() override;

    // The source retry and CDN reconnect waits are multiplied by this (tests shorten them).
    static void setDelayScale(double scale);

    VideoPlayerView *playerView() const;

    // Starts the video (its id as decimal text): stop report of the previous one, whose
    // track and answer then go, then a new source request, track and statistics record.
    void playVideoById(const QString &videoId);
    // The screen has gone: the engine is released, the request cancelled, and every later
    // answer and error is ignored.
    void didDisappear();

    bool isPlayEnd() const { return m_isPlayEnd; }
    bool shouldPlay() const { return m_shouldPlay; }
    bool isDismissed() const { return m_isDismissed; }
    quint32 sourceReconnetNum() const { return m_sourceReconnetNum; }
    VideoPlayerTrack *currentVideoTrack() const { return m_videoTrack; }
    qint32 playerState() const { return m_playerState; }
    std::shared_ptr<Video> video() const { return m_video; }
    double seekToTime() const { return m_seekToTime; }
    bool isEndLoadingSucessfully() const { return m_isEndLoadingSucessfully; }
    qint32 heartbeat() const { return m_heartbeat; }
    const VyroStatisticsData *vyroStatisticsData() const { return m_vyroStatisticsData.get(); }

    // Player view delegate.
    void controlEvent(qint32 event) override;
    void seekTime(float seconds) override;
    void videoQualityButtonTapped(qint32 definition) override;

    // Engine delegate.
    bool shouldVideoPlayerChangeStateTo(QKVideoPlayer *, qint32 state) override;
    void videoPlayerOldState(QKVideoPlayer *, qint32 oldState, qint32 newState) override;
    void videoPlayerDidPlayFrame(QKVideoPlayer *, QKVideoPlayerTrackDelegate *, double time,
                                 double lastTime) override;
    void videoPlayerNotifyTimeOut(QKVideoPlayer *engine, QKVideoPlayerTrackDelegate *,
                                  quint64 kind) override;
    void handleErrorCode(qint32 code, QKVideoPlayerTrackDelegate *track,
                         const QString &message) override;

    // Source answer.
    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;

    void applyNet() override;
    void playVideo() override;
    void nextVideo() override;
    bool hasNextVideo() const override;
    bool isNetConnected() const;
    void startOperation();
    void cancelOperation();
    // After stream error `code` (903, 906): a reconnect 1 s later, or the notice that the
    // video cannot be played when the rules allow none.
    void reconnectCDN(VideoPlayerTrack *track, qint32 code);
    void reconnectCDNWithDelay(VideoPlayerTrack *track, qint32 code);
    void defaultErrorHandle();
    void vipErrorHandle();
    void initStatisticData();
    void setStatisticData(qint32 index, qint32 currentSecond);

private:
    // The current second of the track (its last accepted playing tick, 0 before it).
    qint32 currentSecond() const;
    qint32 totalSeconds() const;
    // Refreshes the record with the next index, then `report` sends it.
    void reportNext(void (*report)(const VyroStatisticsData &));
    void sendStopReport();
    void sendScreenEvent(qint64 event);
    // The video is given up: the player view says it cannot be played, with `code`.
    void showPlaybackFailure(qint64 code);
    // "播放失败" with the answer's message, the icon and `buttons`; the button chosen.
    long runFailureAlert(const QString &message, const QStringList &buttons);
    // The track goes: its dispatch stops, the engine lets go of it.
    void releaseTrack();
    static int scaled(int ms);

    bool m_isPlayEnd = false;
    bool m_shouldPlay = false;
    bool m_isDismissed = false;
    bool m_isNeedAuthentication = false;
    bool m_isFailedGetPlayUrl = false;
    quint32 m_sourceReconnetNum = 0;
    quint32 m_urlReconnectNum = 0;
    QPointer<VideoPlayerTrack> m_videoTrack;
    qint32 m_playerState = 0;
    std::shared_ptr<MacJsonHttpOperation> m_videoOperation;
    std::shared_ptr<Video> m_video;
    double m_seekToTime = 0;
    bool m_isEndLoadingSucessfully = false;
    qint32 m_heartbeat = 0;
    // Counts the loads asked for (a video started, a definition picked), so a delayed
    // reconnect or source retry knows whether a newer load has taken its place.
    quint64 m_loadCount = 0;
    std::unique_ptr<VyroStatisticsData> m_vyroStatisticsData;
};
