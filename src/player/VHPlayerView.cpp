/*
 * Sets up playback around a player view: it subscribes to the notification bus, makes an engine
 * for that view and serves as the engine's delegate. A new video id stops the engine and brings up
 * the loading look, and the end of a video leads on to nextVideo. The player view has to be set
 * before awakeFromNib, because the engine takes it in its constructor.
 */
#include "player/VHPlayerView.h"

#include "player/PlaybackPreparation.h"
#include "player/QKVideoPlayer.h"
#include "player/QKVideoPlayerTrack.h"
#include "player/QKVideoPlayerViewTemple.h"

#include "BaseKit/utils/VyroReachability.h"

VHPlayerView::VHPlayerView(QWidget *parent) : QWidget(parent) {}

VHPlayerView::VHPlayerView(const QRect &frame, QKVideoPlayerViewTemple *videoView, QWidget *parent)
    : QWidget(parent) {
    setGeometry(frame);
    setVideoPlayerView(videoView);
    awakeFromNib();
}

VHPlayerView::~VHPlayerView() {
    removeObservers();
    // The engine is made with this view as its parent and so can outlive this destructor's body;
    // without a delegate it cannot call into a view that is half gone.
    if (m_videoPlayer)
        m_videoPlayer->setDelegate(nullptr);
}

void VHPlayerView::setVideoPlayerView(QKVideoPlayerViewTemple *view) {
    m_videoPlayerView = view;
    if (!view)
        return;
    view->setParent(this);
    view->setGeometry(rect());
}

void VHPlayerView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_videoPlayerView)
        m_videoPlayerView->setGeometry(rect());
}

void VHPlayerView::awakeFromNib(PlaybackPreparation *preparation) {
    addObservers();
    m_videoPlayer =
        new QKVideoPlayer(m_videoPlayerView, PlaybackPreparation::takeCoreOf(preparation), this);
    m_videoPlayer->setDelegate(this);
}

void VHPlayerView::addObservers() {
    // Dropping the old subscriptions first keeps a repeated call from handling a notification
    // twice.
    removeObservers();
    auto &bus = NotificationBus::shared();
    bus.subscribe(QString::fromLatin1(VyroReachability::kNetworkStatusChangedNotification), this,
                  [this](const Notification &n) { observeNetworkChanged(n); });
    bus.subscribe(QString::fromLatin1(kNotifyPlayerGetURL), this,
                  [this](const Notification &n) { playerGetTruthURL(n); });
}

void VHPlayerView::removeObservers() {
    NotificationBus::shared().unsubscribeAll(this);
}

void VHPlayerView::setVideoID(const QString &videoID) {
    m_videoID = videoID;
    // Tests for null, not for empty: an empty but non-null id still runs applyNet, while QString()
    // just clears the id.
    if (!videoID.isNull())
        applyNet();
}

void VHPlayerView::applyNet() {
    if (m_videoPlayer)
        m_videoPlayer->stop();
    if (m_videoPlayerView)
        m_videoPlayerView->initLoadingView();
}

void VHPlayerView::videoPlayerDidPlayToEnd(QKVideoPlayer *, QKVideoPlayerTrackDelegate *) {
    nextVideo();
}

void VHPlayerView::dropVideoPlayer() {
    QKVideoPlayer *engine = m_videoPlayer;
    // Cleared before the engine stops, so a callback during stop() finds no engine here and a
    // nested call returns at once.
    m_videoPlayer = nullptr;
    if (!engine)
        return;
    engine->stop();
    engine->setDelegate(nullptr);
    engine->deleteLater();
}
