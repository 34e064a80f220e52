// The controller of the main window and the one access point through which every screen
// reaches every other (the screen libraries below see it as MainWindowAccess, installed here).
// It starts the launch requests and answers the application menu's actions.
#pragma once

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "account/UpdateVersionWindowController.h"
#include "uikit/CocoaBaseViewController.h"
#include "uikit/CocoaBaseWindowController.h"
#include "uikit/MainWindowAccess.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class ContentViewController;
class HomeViewController;
class LiveViewController;
class MacJsonData;
class MacJsonHttpOperation;
class MainViewController;
class MainWindow;
class PlaybackPreparation;
class PlayerDefaultViewController;
class PlayerViewController;
class QKeyEvent;
class SearchViewController;
class TopViewController;
class VideoViewController;

class MainWindowController : public CocoaBaseWindowController, public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    static constexpr const char *kKeyDownNotification = MainWindowAccess::kKeyDownNotification;
    static constexpr const char *kKeyUpNotification = MainWindowAccess::kKeyUpNotification;
    static constexpr const char *kWindowTitle = "VyroTV";
    static constexpr const char *kNoShowNoticeVersion =
        UpdateVersionWindowController::kNoShowNoticeVersion;
    // Accepted update answers are handled this long after they arrive.
    static constexpr double kUpdateAnswerDelay = 1.5;

    MainWindowController();
    ~MainWindowController() override;

    // The process-wide controller, created on first use and kept until the process ends.
    static MainWindowController *singleton();
    // Closes the window and ends the application.
    static void purge();
    // Replaces what purge() does (tests keep their process); an empty handler restores it.
    static void setPurgeHandler(std::function<void()> handler);

    MainWindow *mainWindow();

    // Accessors; the pages are created on first use without being shown.
    MainViewController *mainViewController() const;
    TopViewController *topViewController() const;
    ContentViewController *contentViewController() const;
    HomeViewController *homeViewController() const;
    PlayerViewController *playerViewController() const;
    SearchViewController *searchViewController() const;
    CocoaBaseViewController *templateViewController() const;
    CocoaBaseViewController *libViewController() const;
    VideoViewController *videoViewController() const;
    PlayerDefaultViewController *playerDefaultViewController() const;
    LiveViewController *liveViewController() const;

    // Key events that reached the window unhandled, posted with a KeyEventInfo as object.
    void keyDown(const QKeyEvent *event);
    void keyUp(const QKeyEvent *event);

    // The application menu's actions.
    void suggestion();
    void checkNewVersion();
    void minimizeWindow();

    qint64 userWindowModalCode() const { return m_userWindowModalCode; }
    void setUserWindowModalCode(qint64 code) { m_userWindowModalCode = code; }

    // Centres a child window on the main window, registers it as a child, runs it
    // modally and stores the run's result in userWindowModalCode; returns that code.
    qint64 runModalChildWindow(const CocoaBaseWindowController::Ptr &child);
    // Runs a window modally (again) and stores the run's result in userWindowModalCode.
    qint64 runModalForWindow(QWidget *window);
    // Ends the innermost modal run with the code held in userWindowModalCode: what the
    // close action of every modal child window does.
    void stopModalWithUserCode();

    // The launch requests: hot words for the search box, then the automatic update check.
    void startBackgroundRequest();
    void startHotWordsOperation();
    void cancelHotWordsOperation();
    void startUpdateVersionOperation();
    void cancelUpdateVersionOperation();
    void cancelUpdateVersionActiveOperation();
    void requestUpdateVersionInfo();
    void requestUpdateVersionActiveInfo();
    // Whether the shared reachability monitor reports the network reachable.
    static bool isNetworkReachable();
    bool isHotWordsRequest() const { return bool(m_hotWordsOperation); }
    bool isUpdateVersionRequest() const { return bool(m_updateVersionInfoOperation); }
    bool isUpdateVersionActiveRequest() const { return bool(m_updateVersionInfoActiveOperation); }

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void processHotWordsOperation(std::shared_ptr<MacJsonData> answer);
    void processUpdateVersionInfoOperation(std::shared_ptr<MacJsonData> answer);
    void processUpdateVersionActiveInfoOperation(std::shared_ptr<MacJsonData> answer);
    // The hot words of the launch answer that the search drop-down shows.
    QStringList hotWords() const { return m_hotWords; }

    // Brings the window back (a second launch, a reopen request): unless it is visible
    // and not minimised, it is restored, raised and activated. True when it acted.
    bool reopen();

protected:
    QWidget *loadWindow() override;
    void windowDidLoad() override;

private:
    void openUpdateWindow(const std::shared_ptr<MacJsonData> &answer);

    // A set slot means the request is in flight; it is emptied when its answer has been
    // handled or refused, or when it is cancelled.
    std::shared_ptr<MacJsonHttpOperation> m_hotWordsOperation;
    std::shared_ptr<MacJsonHttpOperation> m_updateVersionInfoOperation;
    std::shared_ptr<MacJsonHttpOperation> m_updateVersionInfoActiveOperation;
    QStringList m_hotWords;
    bool m_reachabilityWatched = false;
    std::shared_ptr<MainViewController> m_mainViewController;
    // Child of this controller.
    PlaybackPreparation *m_playbackPreparation = nullptr;
    qint64 m_userWindowModalCode = 0;
};
