#include "player/VideoViewController.h"

#include "player/PlayerViewController.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerView.h"
#include "player/VideoView.h"

#include "browse/VideoAssembleViewController.h"
#include "platform/DisplaySleepAssertion.h"
#include "platform/NotificationBus.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/VyrotvMacMethod.h"

#include <QEvent>
#include <QVariantAnimation>

#include <cmath>

namespace {
double &slideScale() {
    static double scale = 1.0;
    return scale;
}
} // namespace

void VideoViewController::setSlideScale(double scale) {
    slideScale() = scale;
}

VideoViewController::VideoViewController() : m_sleep(new DisplaySleepAssertion(this)) {}

VideoViewController::~VideoViewController() {
    NotificationBus::shared().unsubscribeAll(this);
    stopSlide();
}

QWidget *VideoViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("VideoViewController"));
    view->resize(1280, 640);
    m_videoView = new VideoView(view);
    m_videoView->setGeometry(view->rect());
    return view;
}

void VideoViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    QWidget *screen = view();
    VyrotvMacMethod::setBackgroundColor(screen, Qt::black);
    // The playback view fills the screen.
    screen->installEventFilter(this);
    m_videoView->setDelegate(this);
    NotificationBus &bus = NotificationBus::shared();
    bus.subscribe(QString::fromLatin1(MainWindowAccess::kWillEnterFullScreen), this,
                  [this](const Notification &) { windowWillEnterFullScreen(); });
    bus.subscribe(QString::fromLatin1(MainWindowAccess::kWillExitFullScreen), this,
                  [this](const Notification &) { windowWillExitFullScreen(); });
}

bool VideoViewController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && m_videoView && watched == m_videoView->parentWidget())
        m_videoView->setGeometry(m_videoView->parentWidget()->rect());
    return CocoaBaseViewController::eventFilter(watched, event);
}

QString VideoViewController::videoId() const {
    return m_videoView ? m_videoView->videoID() : QString();
}

quint32 VideoViewController::assertionSleepID() const {
    return m_sleep->assertionID();
}

qint32 VideoViewController::sleepSuccess() const {
    return m_sleep->resultCode();
}

void VideoViewController::didAppear(QObject *sender) {
    CocoaBaseViewController::didAppear(sender);
    m_sleep->create(QString::fromLatin1(DisplaySleepAssertion::kPlayReason));
}

void VideoViewController::didDisappear() {
    CocoaBaseViewController::didDisappear();
    // A failed assertion is never released; one still on its way is, when it arrives.
    if (m_sleep->resultCode() != DisplaySleepAssertion::kFailed)
        m_sleep->release();
    if (m_videoAssembleVC) {
        stopSlide();
        dropPanel();
    }
    if (m_videoView)
        m_videoView->didDisappear();
}

void VideoViewController::assembleAction() {
    if (m_animating)
        return;
    if (m_videoAssembleVC) {
        removeAssembleVC();
        return;
    }
    if (m_videoView) {
        VideoControlView *bar = m_videoView->playerView()->controlView();
        bar->removeDefinitionView();
        bar->removeVolumeView();
    }
    loadAssembleVC();
}

void VideoViewController::loadAssembleVC() {
    QWidget *screen = view();
    if (!screen || m_videoAssembleVC)
        return;
    auto panel = CocoaBaseViewController::create<VideoAssembleViewController>(videoId());
    QWidget *panelView = panel->view();
    panelView->setParent(screen);
    panelView->move(screen->width(), (screen->height() - panelView->height()) / 2);
    panel->setDelegate(this);
    panelView->show();
    panelView->raise();
    m_videoAssembleVC = panel;
    m_animating = true;
    std::weak_ptr<VideoAssembleViewController> weak = panel;
    slidePanel(screen->width() - panelView->width() - kPanelInset, [this, weak] {
        m_animating = false;
        if (const auto shown = weak.lock(); shown && shown == m_videoAssembleVC)
            shown->didAppear(nullptr);
    });
}

void VideoViewController::removeAssembleVC() {
    QWidget *screen = view();
    if (!screen || !m_videoAssembleVC)
        return;
    m_animating = true;
    std::weak_ptr<VideoAssembleViewController> weak = m_videoAssembleVC;
    slidePanel(screen->width(), [this, weak] {
        m_animating = false;
        if (const auto shown = weak.lock(); shown && shown == m_videoAssembleVC)
            dropPanel();
    });
}

void VideoViewController::dropPanel() {
    const auto panel = std::exchange(m_videoAssembleVC, nullptr);
    m_animating = false;
    if (!panel)
        return;
    panel->didDisappear();
    panel->setDelegate(nullptr);
    if (QWidget *panelView = panel->view()) {
        panelView->hide();
        panelView->setParent(nullptr);
    }
}

void VideoViewController::slidePanel(int x, std::function<void()> done) {
    stopSlide();
    QWidget *panelView = m_videoAssembleVC ? m_videoAssembleVC->view() : nullptr;
    if (!panelView)
        return;
    auto *slide = new QVariantAnimation(this);
    slide->setStartValue(panelView->pos());
    slide->setEndValue(QPoint(x, panelView->y()));
    slide->setDuration(int(std::lround(kSlideMilliseconds * slideScale())));
    QPointer<QWidget> target(panelView);
    connect(slide, &QVariantAnimation::valueChanged, slide, [target](const QVariant &value) {
        if (target)
            target->move(value.toPoint());
    });
    connect(slide, &QVariantAnimation::finished, this, [this, slide, done = std::move(done)] {
        slide->deleteLater();
        if (m_slide == slide)
            m_slide = nullptr;
        done();
    });
    m_slide = slide;
    slide->start();
}

void VideoViewController::stopSlide() {
    if (QVariantAnimation *slide = m_slide) {
        m_slide = nullptr;
        // Stopped without its completion: the slide that replaces it has its own.
        slide->disconnect(this);
        slide->stop();
        slide->deleteLater();
    }
}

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
        if (m_videoAssembleVC)
            removeAssembleVC();
        break;
    case PlayerScreenEventNextVideo:
        if (m_videoAssembleVC)
            m_videoAssembleVC->switchNextByVideoId(videoId());
        break;
    default:
        break;
    }
}

void VideoViewController::playVideoById(const QString &videoId) {
    if (m_videoAssembleVC)
        removeAssembleVC();
    if (!m_videoView)
        return;
    m_videoView->playerView()->controlView()->reset();
    m_videoView->playVideoById(videoId);
}

void VideoViewController::windowWillEnterFullScreen() {
    if (m_videoAssembleVC)
        removeAssembleVC();
}

void VideoViewController::windowWillExitFullScreen() {
    if (m_videoAssembleVC)
        removeAssembleVC();
}
