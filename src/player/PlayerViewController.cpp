/*
 * Swaps the tab's single child between three kinds of screen and passes play requests to the one
 * shown. A request reuses the current screen if it is of the right kind; otherwise
 * dynamicCreateController builds one from the slot's factory and switchController puts it in the
 * old one's place. The shown screen is held nowhere but in the child list at index 0, and the
 * typed getters find it there by a cast. The preparation object is given to new playback screens
 * and told whether one is shown.
 */
#include "player/PlayerViewController.h"

#include "player/LiveViewController.h"
#include "player/PlaybackPreparation.h"
#include "player/PlayerDefaultViewController.h"
#include "player/PlayerScreenViewController.h"
#include "player/VideoViewController.h"

#include "uikit/AutoresizingMask.h"
#include "uikit/VyrotvMacMethod.h"

namespace {
// Null both when the tab has no child yet and when the child is of another kind, so callers need
// one test for both.
template <class T> T *currentAs(const CocoaBaseViewController *tab) {
    return dynamic_cast<T *>(tab->childVCByIndex(0));
}

// Only a recipe: no screen is built until its slot is asked for.
template <class T> std::function<CocoaBaseViewController::Ptr()> screenClass() {
    return [] { return CocoaBaseViewController::create<T>(); };
}
} // namespace

// The list is indexed directly by Slot, so its order must stay Default, Video, Live.
PlayerViewController::PlayerViewController()
    : m_controllerClass{screenClass<PlayerDefaultViewController>(),
                        screenClass<VideoViewController>(), screenClass<LiveViewController>()} {}

VideoViewController *PlayerViewController::videoViewController() const {
    return currentAs<VideoViewController>(this);
}

PlayerDefaultViewController *PlayerViewController::playerDefaultViewController() const {
    return currentAs<PlayerDefaultViewController>(this);
}

LiveViewController *PlayerViewController::liveViewController() const {
    return currentAs<LiveViewController>(this);
}

QWidget *PlayerViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("PlayerViewController"));
    return view;
}

void PlayerViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    VyrotvMacMethod::setBackgroundColor(view(), QColor(20, 20, 20));
    switchDefaultViewController();
}

CocoaBaseViewController::Ptr PlayerViewController::dynamicCreateController(qint64 index) {
    if (index < 0 || index >= m_controllerClass.size())
        return nullptr;
    Ptr controller = m_controllerClass[index]();
    // Set before view() is first called below, because a screen takes the preparation while its
    // view loads.
    if (auto *screen = dynamic_cast<PlayerScreenViewController *>(controller.get()))
        screen->setPreparation(m_preparation);
    QWidget *own = view();
    if (QWidget *screen = controller->view())
        screen->setGeometry(QRect(QPoint(0, 0), own ? own->size() : QSize()));
    return controller;
}

void PlayerViewController::switchController(const Ptr &controller) {
    if (!controller)
        return;
    // Kept until the end of the switch: the list held the only other reference.
    if (Ptr shown = childVCByIndex(0) ? childVCByIndex(0)->sharedRef() : nullptr) {
        // The old screen goes completely before the new one is added, which keeps the shown screen
        // at index 0 where the getters look. It hears of its disappearance while its view is still
        // in the tree.
        shown->didDisappear();
        // Out of the tree, the view is the controller's again and goes with it.
        if (QWidget *old = shown->view()) {
            old->hide();
            old->setParent(nullptr);
        }
        shown->removeFromParentVC();
    }
    if (QWidget *screen = controller->view(); screen && view()) {
        screen->setParent(view());
        screen->setGeometry(view()->rect());
        AutoresizingMask::setAutoresizingMask(screen, AutoresizingMask::WidthSizable |
                                                          AutoresizingMask::HeightSizable);
        screen->show();
    }
    addChildVC(controller);
    // Comes before didAppear, so the preparation already knows the kind of screen when that screen
    // begins its work.
    if (m_preparation)
        m_preparation->setScreenShown(
            dynamic_cast<PlayerScreenViewController *>(controller.get()) != nullptr);
    controller->didAppear(nullptr);
}

void PlayerViewController::setPreparation(PlaybackPreparation *preparation) {
    m_preparation = preparation;
    // A screen may have been shown before the preparation was set, so its kind is reported now
    // instead of at the next switch.
    if (preparation)
        preparation->setScreenShown(dynamic_cast<PlayerScreenViewController *>(childVCByIndex(0)) !=
                                    nullptr);
}

void PlayerViewController::switchDefaultViewController() {
    // An idle page already shown is left as it is: neither rebuilt nor refreshed.
    if (playerDefaultViewController())
        return;
    switchController(dynamicCreateController(Default));
    // The idle page read the records as it was made, before the screen it replaced stopped
    // and wrote the record of what it played.
    if (PlayerDefaultViewController *idle = playerDefaultViewController())
        idle->refreshLocalRecords();
}

void PlayerViewController::switchVideoViewController(const QString &videoId) {
    if (!videoViewController())
        switchController(dynamicCreateController(Video));
    // Looked up again after the switch: if no screen could be made, nothing plays. A screen that
    // was already shown just gets the new id.
    if (VideoViewController *screen = videoViewController())
        screen->playVideoById(videoId);
}

void PlayerViewController::switchLiveViewController(qint64 liveId, qint64 cameraId) {
    if (!liveViewController())
        switchController(dynamicCreateController(Live));
    if (LiveViewController *screen = liveViewController())
        screen->playLiveById(liveId, cameraId);
}
