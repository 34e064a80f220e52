// The VOD screen of the player tab: it hosts the playback view, which plays, and adds
// around it the related-video panel that slides in from the right (closed again when
// the window enters or leaves full screen, when another video starts from outside it,
// and on the definition and volume buttons), the answers to the playback view's screen
// events, and keeps the display awake from its appearance until it disappears.
#pragma once

#include "player/VHPlayerView.h"
#include "player/VideoView.h"

#include "browse/VideoAssembleVCDelegate.h"
#include "uikit/CocoaBaseViewController.h"

#include <QPointer>

#include <functional>
#include <memory>

class DisplaySleepAssertion;
class QVariantAnimation;
class VideoAssembleViewController;

class VideoViewController : public CocoaBaseViewController,
                            public VHPlayerViewDelegate,
                            public VideoAssembleVCDelegate {
    Q_OBJECT
public:
    static constexpr int kSlideMilliseconds = 500;
    static constexpr int kPanelInset = 6;

    VideoViewController();
    ~VideoViewController() override;

    void didAppear(QObject *sender) override;
    void didDisappear() override;

    // Opens or closes the panel; nothing while it slides.
    void assembleAction();
    void loadAssembleVC();
    void removeAssembleVC();

    void switchVideo(VideoAssembleViewController *panel, const QString &videoId) override;
    void assembleDidRetract(VideoAssembleViewController *panel) override;
    void playerControlEvent(qint64 event, const QVariant &info) override;

    // Plays a video from outside the screen: an open panel slides out, the bar resets.
    void playVideoById(const QString &videoId);
    void windowWillEnterFullScreen();
    void windowWillExitFullScreen();

    VideoView *videoView() const { return m_videoView; }
    QString videoId() const;
    VideoAssembleViewController *videoAssembleVC() const { return m_videoAssembleVC.get(); }
    bool animating() const { return m_animating; }
    quint32 assertionSleepID() const;
    // The result of the last create or release of the display assertion (0 = success).
    qint32 sleepSuccess() const;

    // Slides take this many times their length (tests shorten them).
    static void setSlideScale(double scale);

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the panel's view to `x` over the slide's length, then runs `done`; a slide
    // under way is replaced.
    void slidePanel(int x, std::function<void()> done);
    void stopSlide();
    void dropPanel();

    QPointer<VideoView> m_videoView;
    std::shared_ptr<VideoAssembleViewController> m_videoAssembleVC;
    QPointer<QVariantAnimation> m_slide;
    bool m_animating = false;
    DisplaySleepAssertion *m_sleep = nullptr;
};
