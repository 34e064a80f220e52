// Base of a playback view: owns one engine for its player view, is the engine's delegate,
// and reports to its screen through VHPlayerViewDelegate.
#pragma once

#include "player/QKVideoPlayer.h"
#include "player/QKVideoPlayerDelegate.h"
#include "player/QKVideoPlayerTrack.h"

#include "platform/NotificationBus.h"
#include "uikit/WeakDelegate.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

class PlaybackPreparation;

class VHPlayerViewDelegate {
public:
    virtual ~VHPlayerViewDelegate() = default;
    // A screen event of the playback view; `info` is always null.
    virtual void playerControlEvent(qint64 event, const QVariant &info) = 0;
};

class VHPlayerView : public QWidget, public QKVideoPlayerDelegate {
    Q_OBJECT
public:
    explicit VHPlayerView(QWidget *parent = nullptr);
    // A playback view made in code around `videoView`, which comes to fill it.
    VHPlayerView(const QRect &frame, QKVideoPlayerViewTemple *videoView, QWidget *parent = nullptr);
    ~VHPlayerView() override;

    QString videoID() const { return m_videoID; }
    // Stores the id; a non-null id then runs applyNet.
    void setVideoID(const QString &videoID);
    VHPlayerViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(VHPlayerViewDelegate *delegate) { m_delegate = delegate; }
    QKVideoPlayer *videoPlayer() const { return m_videoPlayer; }
    QKVideoPlayerViewTemple *videoPlayerView() const { return m_videoPlayerView; }
    bool existADLayer() const { return m_existADLayer; }
    QKVideoPlayerTrack *videoTrack() const { return m_baseVideoTrack; }

    void addObservers();
    void removeObservers();

    // The engine stops and the player view shows its loading look.
    virtual void applyNet();

    virtual void playVideo() {}
    virtual void nextVideo() {}
    virtual bool hasNextVideo() const { return true; }
    virtual bool nonWifiPlayEnable() const { return true; }

    void ResignActive() {}
    void BecomeActive() {}
    void EnterBackground() {}
    void EnterForeground() {}
    void enable() {}

    // Engine delegate: start and state changes are allowed; the end moves to the next video.
    bool shouldVideoPlayerChangeStateTo(QKVideoPlayer *, qint32) override { return true; }
    bool shouldVideoPlayerStartVideo(QKVideoPlayer *, QKVideoPlayerTrackDelegate *) override {
        return true;
    }
    void videoPlayerDidPlayToEnd(QKVideoPlayer *, QKVideoPlayerTrackDelegate *) override;

protected:
    // The player view this playback view shows: placed as its child, filling it, before
    // awakeFromNib makes the engine for it.
    void setVideoPlayerView(QKVideoPlayerViewTemple *view);
    // Subscriptions, then the engine for the player view with this view as its delegate,
    // on what `preparation` readied when there is one.
    void awakeFromNib(PlaybackPreparation *preparation = nullptr);
    // Stops the engine, cuts it off and lets it go (from the event loop, as a callback may
    // be on its stack).
    void dropVideoPlayer();
    void resizeEvent(QResizeEvent *event) override;

private:
    void observeNetworkChanged(const Notification &) {}
    void playerGetTruthURL(const Notification &) {}

    QString m_videoID;
    WeakDelegate<VHPlayerViewDelegate> m_delegate;
    QPointer<QKVideoPlayer> m_videoPlayer;
    bool m_existADLayer = false;
    QPointer<QKVideoPlayerTrack> m_baseVideoTrack;
    QPointer<QKVideoPlayerViewTemple> m_videoPlayerView;
};
