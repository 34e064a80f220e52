/*
 * Answers the screens' requests by looking up the main window controller afresh on each call and
 * forwarding to it, its top bar or one of its pages. No lookup is kept here, so the object has no
 * state of its own. Pages and the top bar are tested for null before they are used: queries then
 * answer null or false, and commands leave that part out. Moves into and out of the player tab
 * switch the content page and the top bar together, so that the two stay in step.
 */
#include "app/MainWindowControllerAccess.h"

#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/TopPanelView.h"
#include "app/TopViewController.h"
#include "player/PlayerDefaultViewController.h"
#include "player/PlayerViewController.h"
#include "search/SearchViewController.h"
#include "search/SearchViewTextField.h"

#include <functional>

namespace {

// The first call creates the controller if none exists yet, which is why the callers below use the
// result without a null test.
MainWindowController *mwc() {
    return MainWindowController::singleton();
}

// `play` switches the player tab's screen, then the tab shows. Made before the tab shows,
// the screen is made out of sight: the tab's idle page does not show on the way, and the
// window system is asked where the pointer is once, as the tab shows, rather than for every
// page shown under the pointer (a round trip to the display server each).
void playInPlayerTab(const std::function<void(PlayerViewController &)> &play) {
    // Fetching the tab creates it if needed but does not show it. Without a tab, neither the top
    // bar nor the content page moves, so the user stays where they were.
    PlayerViewController *player = mwc()->playerViewController();
    if (!player)
        return;
    play(*player);
    // The two switches are tested separately: a missing top bar does not keep the player page from
    // showing.
    if (TopViewController *top = mwc()->topViewController())
        top->switchPlay();
    if (ContentViewController *content = mwc()->contentViewController())
        content->switchPlayerViewController();
}

} // namespace

// The static is built on the first call and lives until the process ends, so callers may keep the
// reference and must not delete it.
MainWindowControllerAccess &MainWindowControllerAccess::shared() {
    static MainWindowControllerAccess access;
    return access;
}

QWidget *MainWindowControllerAccess::mainWindow() const {
    return mwc()->mainWindow();
}

CocoaBaseViewController *MainWindowControllerAccess::mainViewController() const {
    return mwc()->mainViewController();
}

// Walks from the top bar to its search panel to the field; a gap at either of the first two steps
// gives null.
QWidget *MainWindowControllerAccess::searchTextField() const {
    TopViewController *top = mwc()->topViewController();
    TopPanelView *panel = top ? top->searchTopPanelView() : nullptr;
    return panel ? panel->textField() : nullptr;
}

QWidget *MainWindowControllerAccess::searchTopPanelView() const {
    TopViewController *top = mwc()->topViewController();
    return top ? top->searchTopPanelView() : nullptr;
}

CocoaBaseViewController *MainWindowControllerAccess::searchViewController() const {
    return mwc()->searchViewController();
}

QWidget *MainWindowControllerAccess::playRecordBtn() const {
    TopViewController *top = mwc()->topViewController();
    return top ? top->playRecordBtn() : nullptr;
}

QWidget *MainWindowControllerAccess::userCenterBtn() const {
    TopViewController *top = mwc()->topViewController();
    return top ? top->userCenterBtn() : nullptr;
}

bool MainWindowControllerAccess::isSearchBoxFirstResponder() const {
    TopViewController *top = mwc()->topViewController();
    TopPanelView *panel = top ? top->searchTopPanelView() : nullptr;
    return panel && panel->isFirstReponse();
}

void MainWindowControllerAccess::toggleFullScreen() {
    if (MainWindow *window = mwc()->mainWindow())
        window->toggleFullScreen();
}

// Blocks until the child's modal run has ended. The code returned is also what
// userWindowModalCode() reads afterwards, until a later run or setUserWindowModalCode() replaces
// it.
qint64
MainWindowControllerAccess::runModalChildWindow(const CocoaBaseWindowController::Ptr &child) {
    return mwc()->runModalChildWindow(child);
}

qint64 MainWindowControllerAccess::runModalForWindow(QWidget *window) {
    return mwc()->runModalForWindow(window);
}

// Ends one level only: with two nested modal runs, the outer one goes on. The code has to be set
// on the controller beforehand, as this call takes none.
void MainWindowControllerAccess::stopModalWithUserCode() {
    mwc()->stopModalWithUserCode();
}

qint64 MainWindowControllerAccess::userWindowModalCode() const {
    return mwc()->userWindowModalCode();
}

// Capturing by reference works because playInPlayerTab() calls the function before it returns and
// does not store it; a deferred call would need a copy of the id.
void MainWindowControllerAccess::playVideo(const QString &videoId) {
    playInPlayerTab(
        [&videoId](PlayerViewController &tab) { tab.switchVideoViewController(videoId); });
}

void MainWindowControllerAccess::playLive(qint64 liveId, qint64 cameraId) {
    playInPlayerTab([liveId, cameraId](PlayerViewController &tab) {
        tab.switchLiveViewController(liveId, cameraId);
    });
}

// Only the home page is told; unlike showHome(), nothing here switches the content page or the top
// bar.
void MainWindowControllerAccess::showLibrary(int libId) {
    if (HomeViewController *home = mwc()->homeViewController())
        home->showLibrary(libId);
}

void MainWindowControllerAccess::switchTemplateViewController() {
    if (HomeViewController *home = mwc()->homeViewController())
        home->switchTemplateViewController();
}

// switchLibrary() undoes the switchPlay() of playInPlayerTab(); without it the top bar would stay
// in its play state over the home page.
void MainWindowControllerAccess::showHome() {
    if (ContentViewController *content = mwc()->contentViewController())
        content->switchHomeViewController();
    if (TopViewController *top = mwc()->topViewController())
        top->switchLibrary();
}

// Runs a whole search: the panel records the word, switches to the search page and sends the
// request, or ignores the call if the word is empty or a search is in flight.
void MainWindowControllerAccess::searchWords(const QString &word) {
    TopViewController *top = mwc()->topViewController();
    if (TopPanelView *box = top ? top->searchTopPanelView() : nullptr)
        box->searchWords(word);
}

// Only fills the box and updates its clear button; no search starts.
void MainWindowControllerAccess::setSearchKeyWords(const QString &text) {
    TopViewController *top = mwc()->topViewController();
    if (TopPanelView *box = top ? top->searchTopPanelView() : nullptr)
        box->setKeyWords(text);
}

bool MainWindowControllerAccess::isHomePageCurrent() const {
    const ContentViewController *content = mwc()->contentViewController();
    return content && content->currentViewController() == ContentViewController::Home;
}

void MainWindowControllerAccess::backToBeforeViewController() {
    if (ContentViewController *content = mwc()->contentViewController())
        content->backToBeforeViewController();
}

void MainWindowControllerAccess::purge() {
    MainWindowController::purge();
}

// Brings the player's idle page up to date when it exists, and otherwise does nothing.
void MainWindowControllerAccess::refreshLocalRecords() {
    // A player tab not made yet has no idle page to refresh: it is not made for this.
    ContentViewController *content = mwc()->contentViewController();
    // An empty slot and a controller of another type both come out of the cast as null, so one
    // test below covers them.
    auto *player = content ? dynamic_cast<PlayerViewController *>(
                                 content->controllerInSlot(ContentViewController::Player))
                           : nullptr;
    if (PlayerDefaultViewController *idle =
            player ? player->playerDefaultViewController() : nullptr)
        idle->refreshLocalRecords();
}

// Differs from backToBeforeViewController() in also taking the top bar out of the play state.
void MainWindowControllerAccess::backFromPlayer() {
    if (TopViewController *top = mwc()->topViewController())
        top->switchLibrary();
    if (ContentViewController *content = mwc()->contentViewController())
        content->backToBeforeViewController();
}
