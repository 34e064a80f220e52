// The live screen of the player tab, screen and playback controller in one: it owns its live
// player view's engine, plays a camera's live track (reloading after stream errors while the
// track allows), sends the live statistics, and keeps the display awake while shown.
#pragma once

#include "player/LivePlayerTrack.h"
#include "player/LivePlayerView.h"
#include "player/PlayerScreenViewController.h"
#include "player/QKVideoPlayerDelegate.h"
#include "player/VideoPlayerViewDelegate.h"

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "StatisticsModel/VyroStatisticsLiveData.h"
#include "browse/LiveAssembleVCDelegate.h"

#include <QPointer>

#include <memory>

class Live;
class LiveAssembleViewController;
class MacJsonHttpOperation;
class QKVideoPlayer;

class LiveViewController : public PlayerScreenViewController,
                           public QKVideoPlayerDelegate,
                           public VideoPlayerViewDelegate,
                           public LiveAssembleVCDelegate,
                           public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    // Ticks counted before a heartbeat (one every 61st tick).
    static constexpr qint64 kHeartbeatTicks = 60;

    LiveViewController();
    ~LiveViewController() override;

    void didDisappear() override;

    // Plays a live channel's camera from outside the screen: an open panel slides out,
    // the bar resets.
    void playLiveById(qint64 liveId, qint64 cameraId);
    // Ends the camera playing (stop event, engine stopped, its track released) and asks for
    // the next one.
    void interiorLiveById(qint64 liveId, qint64 cameraId);
    void startOperation();
    void cancelOperation();
    // Plays an accepted answer; the camera panel opens by itself when the channel has one.
    void process(std::shared_ptr<Live> answer);

    // Opens or closes the camera panel: only when no slide runs and the channel has cameras.
    void assembleAction();

    // Camera panel.
    void switchVideo(LiveAssembleViewController *panel, qint64 liveId, qint64 cameraId) override;
    void assembleDidRetract(LiveAssembleViewController *panel) override;

    // Player view.
    void controlEvent(qint32 event) override;
    void videoQualityButtonTapped(qint32 definition) override;

    // Engine.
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

    void initStatisticData();
    void setStatisticData();

    qint64 liveId() const { return m_liveId; }
    qint64 cameraId() const { return m_cameraId; }
    std::shared_ptr<Live> live() const { return m_live; }
    QKVideoPlayer *livePlayer() const { return m_livePlayer; }
    LivePlayerTrack *liveTrack() const { return m_liveTrack; }
    LivePlayerView *livePlayerView() const { return m_livePlayerView; }
    LiveAssembleViewController *liveAssembleVC() const;
    const VyroStatisticsLiveData *vyroStatisticsLiveData() const {
        return m_vyroStatisticsLiveData.get();
    }
    bool isEndLoadingSucessfully() const { return m_isEndLoadingSucessfully; }
    qint64 heartbeat() const { return m_heartbeat; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    std::shared_ptr<AssembleListViewController> makeAssembleVC() override;
    void detachAssembleVC(AssembleListViewController &panel) override;

private:
    bool haveList() const;
    // The track goes: its dispatch stops, the engine lets go of it.
    void releaseTrack();
    void sendStopEvent();
    // The camera is given up: the player view says it cannot be played, with `code`.
    void showPlaybackFailure(qint64 code);

    std::shared_ptr<MacJsonHttpOperation> m_liveOperation;
    std::shared_ptr<Live> m_live;
    qint64 m_liveId = 0;
    qint64 m_cameraId = 0;
    QPointer<QKVideoPlayer> m_livePlayer;
    QPointer<LivePlayerTrack> m_liveTrack;
    std::unique_ptr<VyroStatisticsLiveData> m_vyroStatisticsLiveData;
    bool m_isEndLoadingSucessfully = false;
    qint64 m_heartbeat = 0;
    // Set by didDisappear: from then on answers, completions and engine reports are dropped.
    bool m_isDismissed = false;
    QPointer<LivePlayerView> m_livePlayerView;
};
