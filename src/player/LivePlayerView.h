// The live player view: the video's layer with the live control bar over it. It shows the
// loading spinner and the camera's definitions and title on the bar and turns the bar's
// buttons into control events for the live screen.
#pragma once

#include "player/ControlledPlayerView.h"
#include "player/LiveControlView.h"

class LivePlayerView : public ControlledPlayerView {
    Q_OBJECT
public:
    explicit LivePlayerView(QWidget *parent = nullptr);

    LiveControlView *controlView() const { return m_controlView; }
    qint32 videoPlayerState() const { return m_videoPlayerState; }

    // Engine hooks.
    void initVideoView(QKVideoPlayerTrackDelegate *track) override;
    void freshPlayerState(qint32 oldState, qint32 newState) override;

    // The bar's calls.
    void controlViewClickButton(qint64 tag) override;

private:
    qint32 m_videoPlayerState = 0;
    QPointer<LiveControlView> m_controlView;
};
