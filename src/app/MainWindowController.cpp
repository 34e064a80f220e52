/*
 * Builds the main window and its view tree, runs the hot-word and update requests, and serves as
 * the way for other code to reach the screens. Loading the window starts the requests first, then
 * creates the views, and their answers come back through one delegate method that tells them apart
 * by the slot holding the operation. Automatic and user-requested update checks use separate slots
 * because their answers are treated differently. Key events are passed on over the notification
 * bus, and modal runs share one stored result code.
 */
#include "app/MainWindowController.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "account/UpdateCheckWindowController.h"
#include "account/UpdateVersionInfo.h"
#include "account/UpdateVersionInfoOperation.h"
#include "account/UpdateVersionWindowController.h"
#include "account/UserInfoMgr.h"
#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowControllerAccess.h"
#include "app/SuggestionWindowController.h"
#include "app/TopPanelView.h"
#include "app/TopViewController.h"
#include "app/UpdateCheckRule.h"
#include "platform/KeyEventInfo.h"
#include "platform/NotificationBus.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/StartupTrace.h"
#include "player/PlaybackPreparation.h"
#include "player/PlayerViewController.h"
#include "search/SearchViewHotWordsOperation.h"
#include "search/VyroTVHotWords.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/MaskImageView.h"
#include "uikit/ModalRunner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScreen>
#include <QWindow>

namespace {
constexpr QSize kWindowSize(1120, 720);
constexpr QSize kMinimumSize(960, 600);
} // namespace

MainWindowController::MainWindowController() = default;

MainWindowController::~MainWindowController() {
    if (m_mainViewController) {
        // Detaching the root view first means the window, when it deletes its children, no longer
        // reaches a view that belongs to the controller's tree.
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

namespace {
// A static inside a function is built on first use, so the handler can be set at any point of
// start-up. It begins empty, which purge tests as false.
std::function<void()> &purgeHandler() {
    static std::function<void()> handler;
    return handler;
}
} // namespace

// An installed handler replaces the whole shutdown: neither the close nor the quit below it runs.
// Without one, quit only asks the event loop to end, so code after a call to purge still executes.
void MainWindowController::purge() {
    if (const auto &handler = purgeHandler()) {
        handler();
        return;
    }
    if (QWidget *w = singleton()->window())
        w->close();
    QApplication::quit();
}

void MainWindowController::setPurgeHandler(std::function<void()> handler) {
    purgeHandler() = std::move(handler);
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
        // Half the window size is taken from the centre of the free area. On a free area of 1920
        // by 1080 at the origin the centre is (959, 539), so the window goes to (399, 179).
        w->move(available.center() - QPoint(kWindowSize.width() / 2, kWindowSize.height() / 2));
    }
    return w;
}

void MainWindowController::windowDidLoad() {
    CocoaBaseWindowController::windowDidLoad();
    StartupTrace::mark("main window loaded");
    // The launch requests go out before anything else of the window is set up.
    startBackgroundRequest();
    StartupTrace::mark("launch requests started");
    // The screen libraries below this one reach the main window and each other through it.
    MainWindowAccess::setShared(&MainWindowControllerAccess::shared());
    MainWindow *w = mainWindow();
    w->setWindowTitle(QString::fromLatin1(kWindowTitle));
    w->setWindowIconText(QString::fromLatin1(kWindowTitle));

    m_mainViewController = CocoaBaseViewController::create<MainViewController>();
    QWidget *root = m_mainViewController->view();
    root->setParent(w->contentView());
    root->setGeometry(w->contentView()->rect());
    AutoresizingMask::setAutoresizingMask(root, AutoresizingMask::AllFlexible);
    root->show();
    StartupTrace::mark("main view built");

    // This is the code the modal methods return when they are given nothing to run.
    m_userWindowModalCode = 0;
    // Monitoring starts after the launch requests, so if the update check found no network, its
    // statusChanged connection is already in place when the first change is reported.
    ReachabilityMonitor::shared().startMonitoring();
    UserInfoMgr::singleton()->loadData();
    // Not at start-up (it would weigh on the idle client), but once a poster is pointed at:
    // what a click's video needs on this computer (the library, a core).
    ContentViewController *content = contentViewController();
    m_playbackPreparation = new PlaybackPreparation(w, this);
    // The subscription is registered under the preparation object, not this controller, and its
    // handler captures only that pointer. Each such pointer notification calls prepare(), so the
    // call has to cope with being repeated.
    NotificationBus::shared().subscribe(
        QString::fromLatin1(MaskImageView::kPointerMovedOnto), m_playbackPreparation,
        [preparation = m_playbackPreparation](const Notification &) { preparation->prepare(); });
    if (content)
        content->setPlaybackPreparation(m_playbackPreparation);
}

MainViewController *MainWindowController::mainViewController() const {
    return m_mainViewController.get();
}

// From here to liveViewController the getters walk down the controller tree, and a missing link
// ends the walk with null. Before the main view exists they all return null, so callers have to
// check the result.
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

// This and libViewController end at the same content slot of the home page. A non-null result
// therefore doesn't tell which kind of page is showing; the caller has to check the class.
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

// Auto-repeated presses are posted too, while MainWindow holds back auto-repeated releases, so a
// held key gives several key-down notifications and a single key-up. Listeners get a KeyEventInfo
// value, as the Qt event does not outlive its handling.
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

// Offline, no request is made and the user is told at once. Online, the reply goes to the
// singleton, which holds the slot for a user's check.
void MainWindowController::checkNewVersion() {
    if (isNetworkReachable()) {
        singleton()->requestUpdateVersionActiveInfo();
        return;
    }
    UpdateCheckWindowController::createNoNetwork();
}

namespace {
void cancelSlot(std::shared_ptr<MacJsonHttpOperation> &slot) {
    if (!slot)
        return;
    // The slot is emptied before cancel() is called, so if cancelling calls back into the
    // delegate, the operation no longer matches any slot. The local pointer keeps the operation
    // alive until its delegate has been cleared.
    std::shared_ptr<MacJsonHttpOperation> operation = std::move(slot);
    slot.reset();
    operation->cancel();
    operation->setDelegate(nullptr);
}

// A field of an update answer's data, read by name.
QVariant updateField(const std::shared_ptr<MacJsonData> &answer, const QString &name) {
    if (!answer)
        return {};
    const QVariant data = answer->data().variant();
    // The data is either a decoded object, asked by key, or plain JSON. Data that is not a JSON
    // object converts to an empty one, so a missing field comes back as an invalid QVariant.
    if (const auto object =
            std::dynamic_pointer_cast<DynamicCodingJsonData>(data.value<ArchivablePtr>()))
        return object->valueForKey(name);
    return data.toJsonObject().value(name).toVariant();
}

qint64 updateInteger(const std::shared_ptr<MacJsonData> &answer, const char *name) {
    return ModelValue(updateField(answer, QString::fromLatin1(name))).integer();
}
} // namespace

// The hot words are requested whatever the network state, whereas the update check waits for a
// reachable network.
void MainWindowController::startBackgroundRequest() {
    startHotWordsOperation();
    startUpdateVersionOperation();
}

bool MainWindowController::isNetworkReachable() {
    return ReachabilityMonitor::shared().isReachable();
}

void MainWindowController::startUpdateVersionOperation() {
    if (isNetworkReachable()) {
        requestUpdateVersionInfo();
        return;
    }
    // Stays for the whole run: every later change to a reachable network asks again (a
    // check in flight is not repeated).
    if (m_reachabilityWatched)
        return;
    m_reachabilityWatched = true;
    connect(&ReachabilityMonitor::shared(), &ReachabilityMonitor::statusChanged, this,
            [this](const ReachabilityStatus &status) {
                if (status.online)
                    requestUpdateVersionInfo();
            });
}

void MainWindowController::startHotWordsOperation() {
    cancelHotWordsOperation();
    // The slot is filled before the operation starts, because an answer is recognised only by
    // comparing it with the slot. Cancelling first leaves one hot-word request at most.
    m_hotWordsOperation = SearchViewHotWordsOperation::getHotWordsWithDelegate(this);
    m_hotWordsOperation->startOperation();
}

void MainWindowController::cancelHotWordsOperation() {
    cancelSlot(m_hotWordsOperation);
}

void MainWindowController::cancelUpdateVersionOperation() {
    cancelSlot(m_updateVersionInfoOperation);
}

void MainWindowController::cancelUpdateVersionActiveOperation() {
    cancelSlot(m_updateVersionInfoActiveOperation);
}

void MainWindowController::requestUpdateVersionInfo() {
    // A filled slot means a check is still under way. This relies on didDownloadedJsonData
    // emptying the slot after failures as well as successes; otherwise one failed check would
    // block the later ones.
    if (m_updateVersionInfoOperation)
        return;
    m_updateVersionInfoOperation =
        UpdateVersionInfoOperation::getUpdateVersionInfoWithDelegate(this);
    m_updateVersionInfoOperation->startOperation();
}

// The request is the same as the automatic one; only the slot differs, and that decides whether
// the user hears about a negative result.
void MainWindowController::requestUpdateVersionActiveInfo() {
    if (m_updateVersionInfoActiveOperation)
        return;
    m_updateVersionInfoActiveOperation =
        UpdateVersionInfoOperation::getUpdateVersionInfoWithDelegate(this);
    m_updateVersionInfoActiveOperation->startOperation();
}

void MainWindowController::didDownloadedJsonData(JsonHttpOperation *operation,
                                                 const QVariant &object, const HttpError &error) {
    // jsonProcess sees every answer, even one that matches no slot. An object of another type
    // makes the cast give null, so the handlers must accept a null answer.
    const bool accepted = jsonProcess(operation, object, error);
    const auto answer = std::dynamic_pointer_cast<MacJsonData>(object.value<ArchivablePtr>());
    // Operations are compared by address, so a late answer from one that has been replaced or
    // cancelled matches nothing and is dropped.
    const auto is = [operation](const std::shared_ptr<MacJsonHttpOperation> &slot) {
        return slot && slot.get() == operation;
    };
    if (is(m_hotWordsOperation)) {
        // The handler is given the answer before the slot is cleared. It takes it as a shared_ptr
        // by value, so the data does not depend on the operation cancelled on the next line.
        if (accepted)
            complete(&MainWindowController::processHotWordsOperation, answer, 0);
        cancelHotWordsOperation();
    } else if (is(m_updateVersionInfoOperation)) {
        if (accepted)
            complete(&MainWindowController::processUpdateVersionInfoOperation, answer,
                     kUpdateAnswerDelay);
        cancelUpdateVersionOperation();
    } else if (is(m_updateVersionInfoActiveOperation)) {
        if (accepted) {
            complete(&MainWindowController::processUpdateVersionActiveInfoOperation, answer,
                     kUpdateAnswerDelay);
            // The user's answer also settles an automatic check still under way.
            cancelUpdateVersionOperation();
        }
        // Emptied whenever the check ends, so the menu command works every time.
        cancelUpdateVersionActiveOperation();
    }
}

void MainWindowController::processHotWordsOperation(std::shared_ptr<MacJsonData> answer) {
    if (!answer)
        return;
    VyroTVHotWords &store = VyroTVHotWords::singleton();
    store.addWordFromArray(answer->data().texts());
    // The word is drawn from the store's whole list, not just from the words in this answer.
    m_hotWords = store.getHotwords();
    // Besides having nothing to show, an empty list would make the remainder below a division by
    // zero.
    if (m_hotWords.isEmpty())
        return;
    // The remainder turns a random number into an index: with 5 words, 17 gives 2, the third word.
    // The unsigned cast keeps the arithmetic from going negative.
    const QString word =
        m_hotWords.at(int(QRandomGenerator::global()->generate() % quint32(m_hotWords.size())));
    TopViewController *top = topViewController();
    if (!top || !top->searchTopPanelView())
        return;
    SearchViewTextField *field = top->searchTopPanelView()->textField();
    // The clear button is left as it is.
    field->setText(word);
    field->setPlaceholderText(word);
}

void MainWindowController::processUpdateVersionInfoOperation(std::shared_ptr<MacJsonData> answer) {
    // No stored version is passed as nullopt, which differs from a stored but empty string. An
    // outcome other than the update window ends the automatic check without showing anything.
    const QVariant skipped = UserDefaults::standardUserDefaults().objectForKey(
        QString::fromLatin1(kNoShowNoticeVersion));
    const auto outcome = UpdateCheckRule::automaticAnswer(
        updateInteger(answer, "needUpdate"), updateInteger(answer, "forceUpdate"),
        ModelValue(updateField(answer, QStringLiteral("updateVersion"))).text(),
        skipped.isNull() ? std::nullopt : std::optional<QString>(skipped.toString()));
    if (outcome == UpdateCheckRule::Outcome::UpdateWindow)
        openUpdateWindow(answer);
}

void MainWindowController::processUpdateVersionActiveInfoOperation(
    std::shared_ptr<MacJsonData> answer) {
    // Only needUpdate counts here: a version the user chose to skip is still offered when they ask
    // for a check themselves. Either way a window opens, so the menu command is never left without
    // a reply.
    if (UpdateCheckRule::manualAnswer(updateInteger(answer, "needUpdate")) ==
        UpdateCheckRule::Outcome::UpdateWindow)
        openUpdateWindow(answer);
    else
        UpdateCheckWindowController::create();
}

void MainWindowController::openUpdateWindow(const std::shared_ptr<MacJsonData> &answer) {
    UpdateVersionWindowController::createWithInfo(
        answer ? answer->data().object<UpdateVersionInfo>() : nullptr);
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
        // The child takes its final size first, since centring uses it: a 400 by 300 child over a
        // frame centred at (959, 539) goes to (759, 389).
        childWindow->adjustSize();
        const QRect frame = w->frameGeometry();
        childWindow->move(frame.center() -
                          QPoint(childWindow->width() / 2, childWindow->height() / 2));
    }
    // The child is registered before the modal run, because the next call returns only once that
    // run has its result.
    addChildWC(child);
    return runModalForWindow(childWindow);
}

qint64 MainWindowController::runModalForWindow(QWidget *window) {
    if (!window)
        return m_userWindowModalCode;
    // A child window stays above the main window, also between its modal runs.
    if (MainWindow *w = mainWindow(); w && window != w) {
        // Calling winId() forces both native windows into existence; until then windowHandle() may
        // be null and there would be nothing to link. The main window itself is excluded above, as
        // it cannot be its own transient parent.
        window->winId();
        w->winId();
        if (QWindow *handle = window->windowHandle())
            handle->setTransientParent(w->windowHandle());
    }
    m_userWindowModalCode = ModalRunner::shared().runModalForWindow(window);
    return m_userWindowModalCode;
}

void MainWindowController::stopModalWithUserCode() {
    // The code sent is whatever is stored at this moment. runModalForWindow stores a new one only
    // after its run returns, so during a run this is still the earlier value.
    ModalRunner::shared().stopModalWithCode(long(m_userWindowModalCode));
}

bool MainWindowController::reopen() {
    MainWindow *w = mainWindow();
    if (!w)
        return false;
    // True is returned only when a hidden or minimised window was brought back. A closed window
    // counts as hidden, because closing does not end the application.
    if (w->isVisible() && !w->isMiniaturized())
        return false;
    w->makeKeyAndOrderFront();
    return true;
}
