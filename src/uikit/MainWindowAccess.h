// What the screens below the application library may ask of the main window (the root view
// controller, the top bar's widgets, modal runs of child windows, moves between screens), so
// that no screen library links the application or another screen.
#pragma once

#include "uikit/CocoaBaseWindowController.h"

#include <QString>

class CocoaBaseViewController;
class QWidget;

class MainWindowAccess {
public:
    // What the main window posts on the notification bus: every key press and release
    // that no view handled (the object is a KeyEventInfo), and the full-screen changes
    // around the window's state change (the object is the window).
    static constexpr const char *kKeyDownNotification = "NSKeyDownNotification";
    static constexpr const char *kKeyUpNotification = "NSKeyUpNotification";
    static constexpr const char *kWillEnterFullScreen = "NSWindowWillEnterFullScreenNotification";
    static constexpr const char *kDidEnterFullScreen = "NSWindowDidEnterFullScreenNotification";
    static constexpr const char *kWillExitFullScreen = "NSWindowWillExitFullScreenNotification";
    static constexpr const char *kDidExitFullScreen = "NSWindowDidExitFullScreenNotification";

    virtual ~MainWindowAccess() = default;

    // The main window, which a modal child window gives the focus back to when it closes.
    virtual QWidget *mainWindow() const { return nullptr; }
    // The root view controller, parent of the panels that float over the pages.
    virtual CocoaBaseViewController *mainViewController() const { return nullptr; }
    // The top bar's search field, play-record button and user button.
    virtual QWidget *searchTextField() const { return nullptr; }
    virtual QWidget *playRecordBtn() const { return nullptr; }
    virtual QWidget *userCenterBtn() const { return nullptr; }
    // Whether the top bar's search box holds the keyboard focus (the user types there).
    virtual bool isSearchBoxFirstResponder() const { return false; }

    // Enters or leaves full screen on the main window, with the full-screen notifications.
    virtual void toggleFullScreen() {}
    // The top bar's search box around the field (the drop-down hangs under it).
    virtual QWidget *searchTopPanelView() const { return nullptr; }
    // The search result page, created on first use.
    virtual CocoaBaseViewController *searchViewController() const { return nullptr; }

    // Centres the child window on the main window, registers it as a child, runs it
    // modally and keeps the run's result as userWindowModalCode; returns that code.
    virtual qint64 runModalChildWindow(const CocoaBaseWindowController::Ptr &) { return 0; }
    // Runs a child window that is already registered and placed modally again (after an
    // earlier run of it ended) and keeps the result as userWindowModalCode.
    virtual qint64 runModalForWindow(QWidget *) { return 0; }
    // Ends the innermost modal run with userWindowModalCode: the close action of every
    // modal child window.
    virtual void stopModalWithUserCode() {}
    virtual qint64 userWindowModalCode() const { return 0; }

    // The player tab forward with the top bar switched to play (switchPlay,
    // switchPlayerViewController), then its switchVideoViewController with the video id
    // as decimal text, or its switchLiveViewController.
    virtual void playVideo(const QString &) {}
    virtual void playLive(qint64 /*liveId*/, qint64 /*cameraId*/) {}
    // The library's catalogue page in the home page's content slot.
    virtual void showLibrary(int /*libId*/) {}
    // A new, empty template page in the home page's content slot, in place of the page
    // there (the catalogue page's close button).
    virtual void switchTemplateViewController() {}
    // The home page, with the top bar switched to browse (switchLibrary).
    virtual void showHome() {}
    // A search started as the top bar's box starts one: recorded in the history, written
    // into the box, the drop-down closed, the search page shown and asked.
    virtual void searchWords(const QString &) {}
    // Writes the text into the top bar's search box.
    virtual void setSearchKeyWords(const QString &) {}
    // Whether the page switcher shows the home page.
    virtual bool isHomePageCurrent() const { return false; }
    // One step back in the page switcher (the page shown before, if any).
    virtual void backToBeforeViewController() {}
    // The player tab's idle page reloads its record tiles, when it is the tab's current
    // screen; otherwise nothing (it reads the store afresh when it is next shown).
    virtual void refreshLocalRecords() {}
    // Closes the main window and ends the application (a mandatory update's way out).
    virtual void purge() {}

    // Leaving a player screen: the top bar marks browse (switchLibrary) and the page
    // switcher shows again the page shown before (backToBeforeViewController).
    virtual void backFromPlayer() {}

    // The close action of a modal child window: ends the modal run with
    // userWindowModalCode, closes the window, detaches the controller from its parent and
    // makes the main window active again.
    static void closeModalChildWindow(CocoaBaseWindowController *child);

    // The installed access (not owned; the main window controller installs it at start-up),
    // or, before that, one whose moves do nothing and whose accessors answer nullptr and 0.
    static MainWindowAccess *shared();
    // Installs `access`; nullptr goes back to the one that does nothing.
    static void setShared(MainWindowAccess *access);
};
