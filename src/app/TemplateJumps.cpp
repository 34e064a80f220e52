/*
 * Carries the template page's jumps to the player tab or the home page. Videos and live channels
 * bring up the player tab and then choose its screen; a library goes straight to the home page,
 * with no switch of tab or top bar here.
 */
#include "app/TemplateJumps.h"

#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainWindowController.h"
#include "app/TopViewController.h"
#include "player/PlayerViewController.h"

namespace {

// Shows the tab before the caller picks a screen, the reverse of playInPlayerTab() in
// MainWindowControllerAccess.cpp. On a null result the top bar and content may already have
// switched.
PlayerViewController *showPlayerTab() {
    MainWindowController *mwc = MainWindowController::singleton();
    if (TopViewController *top = mwc->topViewController())
        top->switchPlay();
    if (ContentViewController *content = mwc->contentViewController())
        content->switchPlayerViewController();
    return mwc->playerViewController();
}

} // namespace

TemplateJumps &TemplateJumps::shared() {
    static TemplateJumps jumps;
    return jumps;
}

void TemplateJumps::playVideo(const QString &videoId) {
    if (PlayerViewController *player = showPlayerTab())
        player->switchVideoViewController(videoId);
}

void TemplateJumps::showLibrary(int libId) {
    if (HomeViewController *home = MainWindowController::singleton()->homeViewController())
        home->showLibrary(libId);
}

void TemplateJumps::playLive(qint64 liveId, qint64 cameraId) {
    if (PlayerViewController *player = showPlayerTab())
        player->switchLiveViewController(liveId, cameraId);
}
