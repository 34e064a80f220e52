/*
 * Keeps the installed access pointer, with a do-nothing object as the fallback so that shared
 * never returns null, and closes modal child windows through it.
 */
#include "uikit/MainWindowAccess.h"

#include <QWidget>

namespace {
MainWindowAccess *g_installed = nullptr;
}

MainWindowAccess *MainWindowAccess::shared() {
    static MainWindowAccess nothing;
    return g_installed ? g_installed : &nothing;
}

void MainWindowAccess::setShared(MainWindowAccess *access) {
    g_installed = access;
}

void MainWindowAccess::closeModalChildWindow(CocoaBaseWindowController *child) {
    if (!child)
        return;
    // The caller of the modal run keeps the controller alive until the run has returned.
    const CocoaBaseWindowController::Ptr keep = child->sharedRef();
    // The modal run is ended while window and controller are still in place; detaching comes after
    // the close, as it may drop the parent's reference.
    shared()->stopModalWithUserCode();
    if (child->isWindowLoaded())
        if (QWidget *w = child->window())
            w->close();
    child->removeFromParentWC();
    if (QWidget *main = shared()->mainWindow())
        main->activateWindow();
}
