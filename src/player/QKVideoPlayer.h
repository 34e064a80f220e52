// The playback engine of the VOD and live players: an eight-state machine over one media core
// that gets the stream URL from its track, resumes at the saved position, plays, pauses, seeks
// and stops, and reports to its delegate and its player view.
#pragma once

#include "player/QKPlayer.h"
#include "player/QKPlayerObserver.h"
#include "player/QKVideoPlayerDelegate.h"
#include "player/QKVideoPlayerTrackDelegate.h"
#include "player/QKVideoPlayerViewTemple.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QKVideoPlayerLayerView;

inline constexpr char kQKVideoPlayerItemReadyToPlay[] = "QKVideoPlayerItemReadyToPlay";
inline constexpr char kQKNotifyVideoPlayerDurationDidLoad[] = "QKNotifyVideoPlayerDurationDidLoad";
inline constexpr char kNotifyPlayerGetURL[] = "kNotifyPlayerGetURL";
// The duration notification's user info: seconds played, buffered up to, and in all.
inline constexpr char kHasNextVideoKey[] = "hasNextVideo";
inline constexpr char kScrubberValueKey[] = "scrubberValue";
inline constexpr char kLoadingTimeKey[] = "loadingTime";
inline constexpr char kDurationKey[] = "duration";

class QKVideoPlayer : public QObject, private QKPlayerObserver {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<QKPlayer>()>;
    using Completion = std::function<void()>;
    using SeekCompletion = std::function<void(bool finished)>;

    explicit QKVideoPlayer(QObject *parent = nullptr);
    explicit QKVideoPlayer(QKVideoPlayerViewTemple *view, QObject *parent = nullptr);
    // With a media core of the caller's choice (readied ahead of a click, or scripted by a
    // test); a null one is made as the two constructors above make it.
    QKVideoPlayer(QKVideoPlayerViewTemple *view, std::unique_ptr<QKPlayer> player,
                  QObject *parent = nullptr);
    ~QKVideoPlayer() override;

    // The media core every engine made from now on gets, unless it is given one; null for
    // the default, an MpvPlayer with the default options.
    static void setPlayerFactory(PlayerFactory factory);

    // Where a track's stream opens, its saved position being `saved`: five seconds before
    // it, in whole seconds, never negative (0 for a position that is not a number).
    static double startSecondsFor(std::optional<double> saved);

    QKVideoPlayerDelegate *delegate() const;
    void setDelegate(QKVideoPlayerDelegate *delegate);
    QKVideoPlayerTrackDelegate *track() const { return m_track; }
    void setTrack(QKVideoPlayerTrackDelegate *track);
    QKVideoPlayerViewTemple *activePlayerView() const { return m_view; }
    // The media core, whether or not it has a player open.
    QKPlayer *mediaPlayer() const { return m_mediaPlayer.get(); }

    void loadVideoWithTrack(QKVideoPlayerTrackDelegate *track);
    void reloadCurrentVideoTrack();
    void loadCurrentVideoTrack();
    void playVideoTrack(QKVideoPlayerTrackDelegate *track);
    void playOnAVPlayer(const QUrl &url, QKVideoPlayerLayerView *layerView,
                        QKVideoPlayerTrackDelegate *track);

    void playContent();
    void pauseContent();
    void pauseContentWithCompletionHandler(Completion completion);
    void pauseContent(bool ignored, Completion completion);
    void play();
    void pause();
    void stop();

    void seekTime(float seconds);
    void beginSeek();
    void SeekToTime(float seconds);
    void seekToTimeInSecond(float seconds, bool userAction, SeekCompletion completion);
    void scrubbingEndAtSecond(float seconds, bool userAction, SeekCompletion completion);
    float nearEndTimeHandler(float seconds) const;
    void seekToLastWatchedDuration();

    void setState(qint32 state);
    qint32 state() const { return m_state; }
    static QString playerStateDescription(qint32 state);

    double currentTime();
    bool isPlayingVideo() const;
    bool isExistPlayer() const { return m_hasPlayer; }
    bool isFinishSeek() const { return m_isFinishSeek; }
    bool scrubbing() const { return m_scrubbing; }
    double beforeSeek() const { return m_beforeSeek; }
    double previousPlaybackTime() const { return m_previousPlaybackTime; }
    float availableDuration() const;

    void clearPlayer();
    void playerTicket();
    // The rate the stream arrives at: the observed bit rate / 1000 * 0.125, that is
    // kilobytes per second; 0 without an item.
    float currentBitRateInKbps() const;
    // The item's sound fades from one volume to the other over its first `duration`
    // seconds (whole seconds) of media time.
    void fadePlayerFromVolume(double fromVolume, double toVolume, double duration);

    void handleErrorCode(qint32 code, QKVideoPlayerTrackDelegate *track, const QString &message);
    void handleErrorCode(qint32 code, QKVideoPlayerTrackDelegate *track);

    // Process-wide time-out durations in whole seconds (60 each at start).
    static void setLoadingTimeOutTime(quint64 seconds);
    static void setSeekTimeOutTime(quint64 seconds);
    static void setSuspendTimeOutTime(quint64 seconds);
    static quint64 loadingTimeOutTime();
    static quint64 seekTimeOutTime();
    static quint64 suspendTimeOutTime();

    void URLAssetTimeOut();
    void SeekTimeOut();
    void SuspendTimeOut();

    // Observation handlers, public as the platform's are.
    void periodicTimeObserver(double seconds);
    void playerItemReadyToPlay();
    void playerDidPlayToEnd();
    void playerDidFailToEnd(const QString &error);

private:
    void initialize();
    void addObservers();
    void removeObservers();
    void initializeProperties();
    void initializePlayerView();
    void setLayerHidden(bool hidden);
    void saveWatchedPosition();
    void cancelSeekHandler();
    QKPlayer::Status itemStatus() const;
    QKPlayer::Status playerStatus() const;

    void playerAssetDidLoad(const QUrl &url, double duration) override;
    void playerAssetDidFail(const QUrl &url, const QString &error) override;
    void playerItemStatusDidChange() override;
    void playerStatusDidChange() override;
    void playerBufferEmptyDidChange() override;
    void playerLikelyToKeepUpDidChange() override;
    void playerPeriodicTime(double seconds) override;
    void playerItemDidPlayToEnd() override;
    void playerItemDidFailToPlayToEnd(const QString &error) override;

    bool m_isFinishSeek = true;
    bool m_scrubbing = false;
    qint32 m_state = QKVideoPlayerStateUnknown;
    std::unique_ptr<QKPlayer> m_mediaPlayer;
    bool m_hasItem = false;
    bool m_hasPlayer = false;
    QPointer<QKVideoPlayerViewTemple> m_view;
    QPointer<QKVideoPlayerTrackDelegate> m_track;
    QKVideoPlayerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    // The asset being loaded, with the track and layer view it was opened for.
    QUrl m_assetUrl;
    QPointer<QKVideoPlayerTrackDelegate> m_assetTrack;
    QPointer<QKVideoPlayerLayerView> m_assetLayerView;
    // Counts loads, so a track's answer is taken only for the load that asked for it.
    quint64 m_loadSequence = 0;
    double m_beforeSeek = 0;
    double m_previousPlaybackTime = 0;
    double m_previousIndicatedBandwidth = 0;
    QTimer m_loadingTimer;
    QTimer m_seekTimer;
    QTimer m_suspendTimer;
};
