// The VOD player view: the video's layer with the control bar over it. It shows what the
// engine reports on the bar (spinner, play state, times, definitions, title, next and
// panel buttons), hides the bar and, in full screen, the pointer after five quiet ticks,
// and turns the bar's buttons into control events for its owner.
#pragma once

#include "player/ControlViewDelegate.h"
#include "player/QKVideoPlayerViewTemple.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoPlayerViewDelegate.h"

#include "uikit/WeakDelegate.h"

#include <QPointer>

class VideoPlayerView : public QKVideoPlayerViewTemple, public ControlViewDelegate {
    Q_OBJECT
public:
    explicit VideoPlayerView(QWidget *parent = nullptr);
    ~VideoPlayerView() override;

    VideoPlayerViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(VideoPlayerViewDelegate *delegate) { m_delegate = delegate; }
    VideoControlView *controlView() const { return m_controlView; }

    bool isPlaying() const { return m_isPlaying; }
    bool isLocal() const { return m_isLocal; }
    bool isLoading() const { return m_isLoading; }
    float duration() const { return m_duration; }
    float loadingTime() const { return m_loadingTime; }
    float currentTime() const { return m_currentTime; }
    qint32 videoPlayerState() const { return m_videoPlayerState; }
    VideoPlayerTrack *videoPlayerTrack() const { return m_videoPlayerTrack; }

    // Engine hooks.
    void initLoadingView() override;
    void initVideoView(QKVideoPlayerTrackDelegate *track) override;
    void freshPlayerState(qint32 oldState, qint32 newState) override;
    void durationDidLoad(const Notification &notification) override;
    void hideControlsIfNecessary() override;

    // The bar's calls.
    void controlViewClickButton(qint64 tag) override;
    void controlViewSliderFinished(double seconds) override;
    void controlViewChoiceDefine(qint32 definition) override;

    // The pointer moved over the view or anything on it.
    void mouseMoved();

    // Owner calls that have nothing to do here.
    void endPlay() {}
    void setFullScreen(bool) {}

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resetCountdown() { setControlHideCountdown(0); }

    bool m_isPlaying = false;
    bool m_isLocal = false;
    bool m_isLoading = false;
    float m_duration = 0;
    float m_loadingTime = 0;
    float m_currentTime = 0;
    qint32 m_videoPlayerState = 0;
    QPointer<VideoPlayerTrack> m_videoPlayerTrack;
    WeakDelegate<VideoPlayerViewDelegate> m_delegate;
    QPointer<VideoControlView> m_controlView;
    QWidget *m_layer = nullptr;
};
