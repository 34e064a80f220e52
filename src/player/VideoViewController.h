// The VOD screen of the player tab: hosts the playback view, adds the related-video panel that
// slides in from the right, answers the playback view's screen events, and keeps the display
// awake from its appearance until it disappears.
#pragma once

#include "player/VHPlayerView.h"
#include "player/VideoView.h"

#include "player/PlayerScreenViewController.h"

#include "browse/VideoAssembleVCDelegate.h"

#include <QPointer>

class VideoAssembleViewController;

class VideoViewController : public PlayerScreenViewController,
                            public VHPlayerViewDelegate,
                            public VideoAssembleVCDelegate {
    Q_OBJECT
public:
    void didDisappear() override;

    // Opens or closes the panel; nothing while it slides. Full screen in or out, a video
    // started from outside, and the definition and volume buttons close it too.
    void assembleAction();

    void switchVideo(VideoAssembleViewController *panel, const QString &videoId) override;
    void assembleDidRetract(VideoAssembleViewController *panel) override;
    void playerControlEvent(qint64 event, const QVariant &info) override;

    // Plays a video from outside the screen: an open panel slides out, the bar resets.
    void playVideoById(const QString &videoId);

    VideoView *videoView() const { return m_videoView; }
    QString videoId() const;
    VideoAssembleViewController *videoAssembleVC() const;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    std::shared_ptr<AssembleListViewController> makeAssembleVC() override;
    void detachAssembleVC(AssembleListViewController &panel) override;

private:
    QPointer<VideoView> m_videoView;
};
