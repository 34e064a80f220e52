// The application's start-up: device identity, statistics and the app-open event, the
// full-screen menu default, exception and crash reporting, then the main window. It also
// answers reopen requests (a second launch) by bringing the main window back.
#pragma once

#include <QObject>

class MainWindowController;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kFullScreenMenuItemEverywhere = "NSFullScreenMenuItemEverywhere";

    explicit AppDelegate(QObject *parent = nullptr);

    void applicationDidFinishLaunching();
    // Brings the main window back unless the application shows windows and the main
    // window is not minimised; true when it acted.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Whether any window of the application is visible.
    static bool hasVisibleWindows();

    MainWindowController *mainWindowController() const { return m_mainWindowController; }
    void setMainWindowController(MainWindowController *controller) {
        m_mainWindowController = controller;
    }

private:
    MainWindowController *m_mainWindowController = nullptr;
};
