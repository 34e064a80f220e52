#include "app/AppDelegate.h"

#include "BaseKit/utils/CocoaSystemInformation.h"
#include "BaseKit/utils/UserDefaults.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"

#include <QApplication>

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

void AppDelegate::applicationDidFinishLaunching() {
    // Every API request carries the device identity: store it before the first one.
    CocoaSystemInformation::saveUUID();
    CocoaSystemInformation::saveDeviceModel();

    if (CocoaSystemInformation::minorVersion() > 10) {
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        defaults.setBool(false, QString::fromLatin1(kFullScreenMenuItemEverywhere));
        defaults.synchronize();
    }

    m_mainWindowController = MainWindowController::singleton();
    m_mainWindowController->mainWindow()->show();
}

bool AppDelegate::hasVisibleWindows() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !(w->windowState() & Qt::WindowMinimized))
            return true;
    return false;
}

bool AppDelegate::applicationShouldHandleReopen(bool visibleWindows) {
    if (!m_mainWindowController)
        return false;
    MainWindow *w = m_mainWindowController->mainWindow();
    if (!w)
        return false;
    if (visibleWindows && w->isVisible() && !w->isMiniaturized()) {
        // The platform brings an application forward on a reopen whatever the answer.
        w->raise();
        w->activateWindow();
        return false;
    }
    w->makeKeyAndOrderFront();
    return true;
}
