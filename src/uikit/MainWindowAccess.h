// What the screens below the application library may ask of the main window, so that no
// screen library links the application or another screen: the root view controller that
// popovers and the search drop-down join, the top bar's widgets they are placed under,
// the modal run of a child window with the main window's modal code, and the moves
// between screens (a video or a live channel on the player tab, a library in the home
// page's catalogue slot or a template page back in its place, back to the home page).
//
// The main window controller installs the real one at start-up. Until then every move
// does nothing, every accessor answers nullptr and every code 0.
#pragma once

#include "uikit/CocoaBaseWindowController.h"

#include <QString>

class CocoaBaseViewController;
class QWidget;

class MainWindowAccess {
public:
    virtual ~MainWindowAccess() = default;

    // The root view controller, parent of the panels that float over the pages.
    virtual CocoaBaseViewController *mainViewController() const { return nullptr; }
    // The top bar's search field, play-record button and user button.
    virtual QWidget *searchTextField() const { return nullptr; }
    virtual QWidget *playRecordBtn() const { return nullptr; }
    virtual QWidget *userCenterBtn() const { return nullptr; }

    // Centres the child window on the main window, registers it as a child, runs it
    // modally and keeps the run's result as userWindowModalCode; returns that code.
    virtual qint64 runModalChildWindow(const CocoaBaseWindowController::Ptr &) { return 0; }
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
    // Whether the page switcher shows the home page.
    virtual bool isHomePageCurrent() const { return false; }

    // The installed access (not owned), or one that does nothing when none is installed.
    static MainWindowAccess *shared();
    // Installs `access`; nullptr goes back to the one that does nothing.
    static void setShared(MainWindowAccess *access);
};
