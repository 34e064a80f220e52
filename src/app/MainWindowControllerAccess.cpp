#include "app/MainWindowControllerAccess.h"

#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainViewController.h"
#include "app/MainWindowController.h"
#include "app/TopPanelView.h"
#include "app/TopViewController.h"
#include "player/PlayerViewController.h"
#include "search/SearchViewTextField.h"

namespace {

MainWindowController *mwc() {
    return MainWindowController::singleton();
}

PlayerViewController *showPlayerTab() {
    if (TopViewController *top = mwc()->topViewController())
        top->switchPlay();
    if (ContentViewController *content = mwc()->contentViewController())
        content->switchPlayerViewController();
    return mwc()->playerViewController();
}

} // namespace

MainWindowControllerAccess &MainWindowControllerAccess::shared() {
    static MainWindowControllerAccess access;
    return access;
}

CocoaBaseViewController *MainWindowControllerAccess::mainViewController() const {
    return mwc()->mainViewController();
}

QWidget *MainWindowControllerAccess::searchTextField() const {
    TopViewController *top = mwc()->topViewController();
    TopPanelView *panel = top ? top->searchTopPanelView() : nullptr;
    return panel ? panel->textField() : nullptr;
}

QWidget *MainWindowControllerAccess::playRecordBtn() const {
    TopViewController *top = mwc()->topViewController();
    return top ? top->playRecordBtn() : nullptr;
}

QWidget *MainWindowControllerAccess::userCenterBtn() const {
    TopViewController *top = mwc()->topViewController();
    return top ? top->userCenterBtn() : nullptr;
}

qint64
MainWindowControllerAccess::runModalChildWindow(const CocoaBaseWindowController::Ptr &child) {
    return mwc()->runModalChildWindow(child);
}

void MainWindowControllerAccess::stopModalWithUserCode() {
    mwc()->stopModalWithUserCode();
}

qint64 MainWindowControllerAccess::userWindowModalCode() const {
    return mwc()->userWindowModalCode();
}

void MainWindowControllerAccess::playVideo(const QString &videoId) {
    if (PlayerViewController *player = showPlayerTab())
        player->switchVideoViewController(videoId);
}

void MainWindowControllerAccess::playLive(qint64 liveId, qint64 cameraId) {
    if (PlayerViewController *player = showPlayerTab())
        player->switchLiveViewController(liveId, cameraId);
}

void MainWindowControllerAccess::showLibrary(int libId) {
    if (HomeViewController *home = mwc()->homeViewController())
        home->showLibrary(libId);
}

void MainWindowControllerAccess::switchTemplateViewController() {
    if (HomeViewController *home = mwc()->homeViewController())
        home->switchTemplateViewController();
}

void MainWindowControllerAccess::showHome() {
    if (ContentViewController *content = mwc()->contentViewController())
        content->switchHomeViewController();
    if (TopViewController *top = mwc()->topViewController())
        top->switchLibrary();
}

bool MainWindowControllerAccess::isHomePageCurrent() const {
    const ContentViewController *content = mwc()->contentViewController();
    return content && content->currentViewController() == ContentViewController::Home;
}
