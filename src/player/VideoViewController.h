// The VOD screen of the player tab: it hosts the playback view, which plays, and adds
// around it the related-video panel that slides in from the right (closed again when
// the window enters or leaves full screen, when another video starts from outside it,
// and on the definition and volume buttons), the answers to the playback view's screen
// events, and keeps the display awake from its appearance until it disappears.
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

    // Opens or closes the panel; nothing while it slides.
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
