/*
 * Routes events between the playback view, the side panel and the main window. The playback view
 * reports through playerControlEvent(), the panel through switchVideo() and assembleDidRetract();
 * the answers are calls on m_videoView, on the main window, or ones that open and close the panel.
 * loadView() sets m_videoView and has to run before viewDidLoad() attaches the delegate.
 * m_videoView is a QPointer, null once the widget is destroyed, so calls that can come later test
 * it first.
 */
#include "player/VideoViewController.h"

#include "player/PlayerViewController.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerView.h"
#include "player/VideoView.h"

#include "browse/VideoAssembleViewController.h"
#include "uikit/MainWindowAccess.h"

QWidget *VideoViewController::loadView() {
    m_videoView = new VideoView(nullptr, preparation());
    return makeScreenView(QStringLiteral("VideoViewController"), m_videoView);
}

void VideoViewController::viewDidLoad() {
    PlayerScreenViewController::viewDidLoad();
    m_videoView->setDelegate(this);
}

QString VideoViewController::videoId() const {
    return m_videoView ? m_videoView->videoID() : QString();
}

VideoAssembleViewController *VideoViewController::videoAssembleVC() const {
    return static_cast<VideoAssembleViewController *>(assemblePanel());
}

void VideoViewController::didDisappear() {
    PlayerScreenViewController::didDisappear();
    if (m_videoView)
        m_videoView->didDisappear();
}

void VideoViewController::assembleAction() {
    if (animating())
        return;
    if (assemblePanel()) {
        removeAssembleVC();
        return;
    }
    // The bar's definition and volume views go before the panel opens; playerControlEvent() covers
    // the reverse case by closing the panel for those two events.
    if (m_videoView) {
        VideoControlView *bar = m_videoView->playerView()->controlView();
        bar->removeDefinitionView();
        bar->removeVolumeView();
    }
    loadAssembleVC();
}

std::shared_ptr<AssembleListViewController> VideoViewController::makeAssembleVC() {
    auto panel = CocoaBaseViewController::create<VideoAssembleViewController>(videoId());
    panel->setDelegate(this);
    return panel;
}

void VideoViewController::detachAssembleVC(AssembleListViewController &panel) {
    static_cast<VideoAssembleViewController &>(panel).setDelegate(nullptr);
}

// A pick in the panel leaves the panel open and the bar as it is, unlike playVideoById().
void VideoViewController::switchVideo(VideoAssembleViewController *, const QString &videoId) {
    if (m_videoView)
        m_videoView->playVideoById(videoId);
}

void VideoViewController::assembleDidRetract(VideoAssembleViewController *) {
    removeAssembleVC();
}

void VideoViewController::playerControlEvent(qint64 event, const QVariant &) {
    switch (event) {
    case PlayerScreenEventBack: {
        // Runs before the tab's switch, after which this screen may be gone; no member is touched
        // from there on.
        MainWindowAccess::shared()->backFromPlayer();
        // The tab's switch makes this screen disappear and lets it go.
        if (auto *tab = dynamic_cast<PlayerViewController *>(parentVC()))
            tab->switchDefaultViewController();
        break;
    }
    case PlayerScreenEventPanel:
        assembleAction();
        break;
    case PlayerScreenEventDefinition:
    case PlayerScreenEventVolume:
        if (assemblePanel())
            removeAssembleVC();
        break;
    case PlayerScreenEventNextVideo:
        // The step to the next video goes through the panel, so with no panel open the event does
        // nothing.
        if (VideoAssembleViewController *panel = videoAssembleVC())
            panel->switchNextByVideoId(videoId());
        break;
    default:
        break;
    }
}

void VideoViewController::playVideoById(const QString &videoId) {
    if (assemblePanel())
        removeAssembleVC();
    if (!m_videoView)
        return;
    m_videoView->playerView()->controlView()->reset();
    m_videoView->playVideoById(videoId);
}
