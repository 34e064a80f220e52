#include "app/MainWindowController.h"

#include "account/UserInfoMgr.h"
#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainViewController.h"
#include "app/MainWindow.h"
#include "app/SuggestionWindowController.h"
#include "app/TopViewController.h"
#include "platform/KeyEventInfo.h"
#include "platform/NotificationBus.h"
#include "player/PlayerViewController.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/ModalRunner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace {
constexpr QSize kWindowSize(1120, 720);
constexpr QSize kMinimumSize(960, 600);
constexpr unsigned kAllFlexible = 63;
} // namespace

MainWindowController::MainWindowController() = default;

MainWindowController::~MainWindowController() {
    if (m_mainViewController) {
        if (QWidget *root = m_mainViewController->view())
            root->setParent(nullptr);
        m_mainViewController.reset();
    }
}

MainWindowController *MainWindowController::singleton() {
    // Never released: screens may reach it until the very end of the process.
    static auto *holder = new std::shared_ptr<MainWindowController>(create<MainWindowController>());
    return holder->get();
}

void MainWindowController::purge() {
    if (QWidget *w = singleton()->window())
        w->close();
    QApplication::quit();
}

MainWindow *MainWindowController::mainWindow() {
    return qobject_cast<MainWindow *>(window());
}

QWidget *MainWindowController::loadWindow() {
    auto *w = new MainWindow(this);
    w->resize(kWindowSize);
    w->setMinimumSize(kMinimumSize);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        w->move(available.center() - QPoint(kWindowSize.width() / 2, kWindowSize.height() / 2));
    }
    return w;
}

void MainWindowController::windowDidLoad() {
    CocoaBaseWindowController::windowDidLoad();
    MainWindow *w = mainWindow();
    w->setWindowTitle(QString::fromLatin1(kWindowTitle));
    w->setWindowIconText(QString::fromLatin1(kWindowTitle));

    m_mainViewController = CocoaBaseViewController::create<MainViewController>();
    QWidget *root = m_mainViewController->view();
    root->setParent(w->contentView());
    root->setGeometry(w->contentView()->rect());
    AutoresizingMask::setAutoresizingMask(root, kAllFlexible);
    root->show();

    m_userWindowModalCode = 0;
    UserInfoMgr::singleton()->loadData();
}

MainViewController *MainWindowController::mainViewController() const {
    return m_mainViewController.get();
}

TopViewController *MainWindowController::topViewController() const {
    return m_mainViewController ? m_mainViewController->topViewController() : nullptr;
}

ContentViewController *MainWindowController::contentViewController() const {
    return m_mainViewController ? m_mainViewController->contentViewController() : nullptr;
}

HomeViewController *MainWindowController::homeViewController() const {
    ContentViewController *content = contentViewController();
    return content ? content->homeViewController() : nullptr;
}

PlayerViewController *MainWindowController::playerViewController() const {
    ContentViewController *content = contentViewController();
    return content ? content->playerViewController() : nullptr;
}

SearchViewController *MainWindowController::searchViewController() const {
    ContentViewController *content = contentViewController();
    return content ? content->searchViewController() : nullptr;
}

CocoaBaseViewController *MainWindowController::templateViewController() const {
    HomeViewController *home = homeViewController();
    return home ? home->templateViewController() : nullptr;
}

CocoaBaseViewController *MainWindowController::libViewController() const {
    HomeViewController *home = homeViewController();
    return home ? home->libViewController() : nullptr;
}

VideoViewController *MainWindowController::videoViewController() const {
    PlayerViewController *player = playerViewController();
    return player ? player->videoViewController() : nullptr;
}

PlayerDefaultViewController *MainWindowController::playerDefaultViewController() const {
    PlayerViewController *player = playerViewController();
    return player ? player->playerDefaultViewController() : nullptr;
}

LiveViewController *MainWindowController::liveViewController() const {
    PlayerViewController *player = playerViewController();
    return player ? player->liveViewController() : nullptr;
}

void MainWindowController::keyDown(const QKeyEvent *event) {
    NotificationBus::shared().post(QString::fromLatin1(kKeyDownNotification),
                                   QVariant::fromValue(KeyEventInfo::fromEvent(event)));
}

void MainWindowController::keyUp(const QKeyEvent *event) {
    NotificationBus::shared().post(QString::fromLatin1(kKeyUpNotification),
                                   QVariant::fromValue(KeyEventInfo::fromEvent(event)));
}

void MainWindowController::suggestion() {
    SuggestionWindowController::create();
}

void MainWindowController::checkNewVersion() {
    // Filled in with the update check.
}

void MainWindowController::minimizeWindow() {
    if (MainWindow *w = mainWindow())
        w->miniaturize();
}

qint64 MainWindowController::runModalChildWindow(const CocoaBaseWindowController::Ptr &child) {
    if (!child)
        return m_userWindowModalCode;
    QWidget *childWindow = child->window();
    MainWindow *w = mainWindow();
    if (childWindow && w) {
        childWindow->adjustSize();
        const QRect frame = w->frameGeometry();
        childWindow->move(frame.center() -
                          QPoint(childWindow->width() / 2, childWindow->height() / 2));
    }
    addChildWC(child);
    if (childWindow)
        m_userWindowModalCode = ModalRunner::shared().runModalForWindow(childWindow);
    return m_userWindowModalCode;
}

void MainWindowController::stopModalWithUserCode() {
    ModalRunner::shared().stopModalWithCode(long(m_userWindowModalCode));
}

bool MainWindowController::reopen() {
    MainWindow *w = mainWindow();
    if (!w)
        return false;
    if (w->isVisible() && !w->isMiniaturized())
        return false;
    w->makeKeyAndOrderFront();
    return true;
}
