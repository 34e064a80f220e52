/*
 * Shows the screen's list panel and closes it again, and ties the display's sleep assertion to the
 * screen's appearance and disappearance. loadAssembleVC parks a new panel beyond the right edge
 * and slides it in; removeAssembleVC slides it out and drops it when the slide ends, while
 * didDisappear drops it at once. Both slides go through slidePanel, which replaces one under way.
 * m_panel stays set until dropPanel, so no second panel can be made while the first is still
 * leaving, and a finished slide acts only on the panel it was started for.
 */
#include "player/PlayerScreenViewController.h"

#include "browse/AssembleListViewController.h"
#include "platform/DisplaySleepAssertion.h"
#include "platform/NotificationBus.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/VyrotvMacMethod.h"

#include <QVariantAnimation>

#include <cmath>

namespace {
// One value for all screens; slidePanel reads it as a slide starts, so a change leaves a running
// slide alone.
double &slideScale() {
    static double scale = 1.0;
    return scale;
}
} // namespace

void PlayerScreenViewController::setSlideScale(double scale) {
    slideScale() = scale;
}

PlayerScreenViewController::PlayerScreenViewController()
    : m_sleep(new DisplaySleepAssertion(this)) {}

// The subscriptions and a running slide's completion capture this, so both are cut before the
// object goes.
PlayerScreenViewController::~PlayerScreenViewController() {
    NotificationBus::shared().unsubscribeAll(this);
    stopSlide();
}

// The content gets the view's full rectangle before its mask is set: the mask keeps the margins it
// finds, here none, when the view is later resized.
QWidget *PlayerScreenViewController::makeScreenView(const QString &name, QWidget *content) {
    auto *view = new QWidget;
    view->setObjectName(name);
    view->resize(1280, 640);
    VyrotvMacMethod::setBackgroundColor(view, Qt::black);
    content->setParent(view);
    content->setGeometry(view->rect());
    AutoresizingMask::setAutoresizingMask(content, AutoresizingMask::WidthSizable |
                                                       AutoresizingMask::HeightSizable);
    return view;
}

void PlayerScreenViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    NotificationBus &bus = NotificationBus::shared();
    bus.subscribe(QString::fromLatin1(MainWindowAccess::kWillEnterFullScreen), this,
                  [this](const Notification &) { windowWillEnterFullScreen(); });
    bus.subscribe(QString::fromLatin1(MainWindowAccess::kWillExitFullScreen), this,
                  [this](const Notification &) { windowWillExitFullScreen(); });
}

quint32 PlayerScreenViewController::assertionSleepID() const {
    return m_sleep->assertionID();
}

qint32 PlayerScreenViewController::sleepSuccess() const {
    return m_sleep->resultCode();
}

void PlayerScreenViewController::didAppear(QObject *sender) {
    CocoaBaseViewController::didAppear(sender);
    m_sleep->create(QString::fromLatin1(DisplaySleepAssertion::kPlayReason));
}

void PlayerScreenViewController::didDisappear() {
    CocoaBaseViewController::didDisappear();
    // A failed assertion is never released; one still on its way is, when it arrives.
    if (m_sleep->resultCode() != DisplaySleepAssertion::kFailed)
        m_sleep->release();
    if (m_panel) {
        // The slide goes first, so its completion cannot run for a panel that has already been
        // dropped.
        stopSlide();
        dropPanel();
    }
}

void PlayerScreenViewController::loadAssembleVC() {
    QWidget *screen = view();
    if (!screen || m_panel)
        return;
    auto panel = makeAssembleVC();
    if (!panel)
        return;
    QWidget *panelView = panel->view();
    panelView->setParent(screen);
    // Just out of sight: on a 1280 by 640 screen, a panel 400 high starts at x 1280, y 120.
    panelView->move(screen->width(), (screen->height() - panelView->height()) / 2);
    // A resized window keeps the panel at its distance from the right edge, centred.
    AutoresizingMask::setAutoresizingMask(panelView, AutoresizingMask::MinXMargin |
                                                         AutoresizingMask::MinYMargin |
                                                         AutoresizingMask::MaxYMargin);
    panelView->show();
    panelView->raise();
    m_panel = panel;
    m_animating = true;
    // A weak reference keeps the completion from prolonging the panel's life; comparing it with
    // m_panel also rejects a panel that has been replaced since.
    std::weak_ptr<AssembleListViewController> weak = panel;
    // A panel 300 wide ends 306 points from the right edge: at x 974 on a 1280-point screen, with
    // 6 points left free.
    slidePanel(panelView->width() + kPanelInset, [this, weak] {
        m_animating = false;
        if (const auto shown = weak.lock(); shown && shown == m_panel)
            shown->didAppear(nullptr);
    });
}

void PlayerScreenViewController::removeAssembleVC() {
    QWidget *screen = view();
    if (!screen || !m_panel)
        return;
    m_animating = true;
    std::weak_ptr<AssembleListViewController> weak = m_panel;
    slidePanel(0, [this, weak] {
        m_animating = false;
        if (const auto shown = weak.lock(); shown && shown == m_panel)
            dropPanel();
    });
}

// m_panel is emptied before the panel hears anything, so a call back into this screen finds no
// panel and cannot drop it twice. The local reference keeps it alive until its view is out of the
// tree.
void PlayerScreenViewController::dropPanel() {
    const auto panel = std::exchange(m_panel, nullptr);
    m_animating = false;
    if (!panel)
        return;
    panel->didDisappear();
    detachAssembleVC(*panel);
    if (QWidget *panelView = panel->view()) {
        panelView->hide();
        panelView->setParent(nullptr);
    }
}

void PlayerScreenViewController::slidePanel(int fromRightEdge, std::function<void()> done) {
    stopSlide();
    QWidget *screen = view();
    QWidget *panelView = m_panel ? m_panel->view() : nullptr;
    if (!screen || !panelView)
        return;
    // The slide moves the panel's distance from the right edge, so a window resized
    // meanwhile still ends it at its place.
    auto *slide = new QVariantAnimation(this);
    // Starts from where the panel stands, so a slide that reverses another goes on without a jump,
    // though it takes the full duration again.
    slide->setStartValue(screen->width() - panelView->x());
    slide->setEndValue(fromRightEdge);
    slide->setDuration(int(std::lround(kSlideMilliseconds * slideScale())));
    // Either widget can be deleted while the slide runs; the step then does nothing.
    QPointer<QWidget> target(panelView);
    QPointer<QWidget> edge(screen);
    connect(slide, &QVariantAnimation::valueChanged, slide, [target, edge](const QVariant &value) {
        if (target && edge)
            target->move(edge->width() - value.toInt(), target->y());
    });
    // Connected with this as context, which is what lets stopSlide cut the completion by
    // disconnecting this. m_slide is cleared before done runs, so done may start another slide
    // without stopping this one.
    connect(slide, &QVariantAnimation::finished, this, [this, slide, done = std::move(done)] {
        slide->deleteLater();
        if (m_slide == slide)
            m_slide = nullptr;
        done();
    });
    // Recorded before the start, so a completion that comes from inside start() still finds its
    // slide here and clears it.
    m_slide = slide;
    slide->start();
}

void PlayerScreenViewController::stopSlide() {
    if (QVariantAnimation *slide = m_slide) {
        m_slide = nullptr;
        // Stopped without its completion: the slide that replaces it has its own.
        slide->disconnect(this);
        slide->stop();
        slide->deleteLater();
    }
}

void PlayerScreenViewController::windowWillEnterFullScreen() {
    if (m_panel)
        removeAssembleVC();
}

void PlayerScreenViewController::windowWillExitFullScreen() {
    if (m_panel)
        removeAssembleVC();
}
