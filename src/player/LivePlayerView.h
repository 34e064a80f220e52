// The live player view: the video's layer with the live control bar over it. It shows
// the loading spinner and the camera's definitions and title on the bar, hides the bar
// and, in full screen, the pointer after five quiet ticks, and turns the bar's buttons
// into control events for the live screen.
#pragma once

#include "player/ControlViewDelegate.h"
#include "player/LiveControlView.h"
#include "player/QKVideoPlayerViewTemple.h"
#include "player/VideoPlayerViewDelegate.h"

#include "uikit/WeakDelegate.h"

#include <QPointer>

class LivePlayerView : public QKVideoPlayerViewTemple, public ControlViewDelegate {
    Q_OBJECT
public:
    explicit LivePlayerView(QWidget *parent = nullptr);
    ~LivePlayerView() override;

    VideoPlayerViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(VideoPlayerViewDelegate *delegate) { m_delegate = delegate; }
    LiveControlView *controlView() const { return m_controlView; }
    qint32 videoPlayerState() const { return m_videoPlayerState; }

    // Engine hooks.
    void initVideoView(QKVideoPlayerTrackDelegate *track) override;
    void freshPlayerState(qint32 oldState, qint32 newState) override;
    void hideControlsIfNecessary() override;

    // The bar's calls.
    void controlViewClickButton(qint64 tag) override;
    void controlViewChoiceDefine(qint32 definition) override;

    // The pointer moved over the view or anything on it.
    void mouseMoved();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint32 m_videoPlayerState = 0;
    QPointer<LiveControlView> m_controlView;
    WeakDelegate<VideoPlayerViewDelegate> m_delegate;
    QWidget *m_layer = nullptr;
};
