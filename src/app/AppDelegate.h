// The application's start-up: device identity, statistics and the app-open event, the
// full-screen menu default, exception and crash reporting, then the main window. It also
// answers reopen requests (a second launch) by bringing the main window back.
#pragma once

#include <QList>
#include <QObject>

#include <functional>

class MainWindowController;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kFullScreenMenuItemEverywhere = "NSFullScreenMenuItemEverywhere";
    // The client's identifier at the crash-collection service.
    static constexpr const char *kCrashAppIdentifier = "5f2c8e61a9d04b37b1e6c2d94a7f0e38";

    explicit AppDelegate(QObject *parent = nullptr);

    void applicationDidFinishLaunching();
    // Stores "NSFullScreenMenuItemEverywhere" as NO and flushes the defaults, unless it is
    // NO already.
    static void turnOffFullScreenMenuEverywhere();
    // Brings the main window back unless the application shows windows and the main
    // window is not minimised; true when it acted.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Whether any window of the application is visible.
    static bool hasVisibleWindows();

    // The report of an exception that escaped an event handler: symbolicates the trace
    // recorded where it was thrown and publishes the error event "03." with
    // "reason:%@____track:%@". Without a trace nothing is sent. Always answers true
    // (handled).
    static constexpr const char *kExceptionErrorCode = "03.";
    bool exceptionHandlerShouldHandleException(const QString &reason, const QList<quintptr> &trace);
    static QString exceptionMessage(const QString &reason, const QString &track);
    // Where error events go (the statistics module's error event by default).
    using ErrorPublisher = std::function<void(const QString &code, const QString &message)>;
    void setErrorPublisher(ErrorPublisher publisher) { m_errorPublisher = std::move(publisher); }
    // The bounded wait for the symbol tool.
    void setSymbolTimeoutMs(int ms) { m_symbolTimeoutMs = ms; }

    MainWindowController *mainWindowController() const { return m_mainWindowController; }
    void setMainWindowController(MainWindowController *controller) {
        m_mainWindowController = controller;
    }

private:
    MainWindowController *m_mainWindowController = nullptr;
    ErrorPublisher m_errorPublisher;
    int m_symbolTimeoutMs = 3000;
};
