// The VOD player view: the video's layer with the VOD control bar over it. It shows what
// the engine reports on the bar (spinner, play state, times, definitions, title, next and
// panel buttons) and turns the bar's buttons into control events for its owner.
#pragma once

#include "player/ControlledPlayerView.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerTrack.h"

class VideoPlayerView : public ControlledPlayerView {
    Q_OBJECT
public:
    explicit VideoPlayerView(QWidget *parent = nullptr);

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

    // The bar's calls.
    void controlViewClickButton(qint64 tag) override;
    void controlViewSliderFinished(double seconds) override;

    // Owner calls that have nothing to do here.
    void endPlay() {}
    void setFullScreen(bool) {}

private:
    bool m_isPlaying = false;
    bool m_isLocal = false;
    bool m_isLoading = false;
    float m_duration = 0;
    float m_loadingTime = 0;
    float m_currentTime = 0;
    qint32 m_videoPlayerState = 0;
    QPointer<VideoPlayerTrack> m_videoPlayerTrack;
    QPointer<VideoControlView> m_controlView;
};
