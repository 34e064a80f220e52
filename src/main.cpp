// Program entry: one client per session (a second launch brings the running one's
// window back), then the application's start-up and its event loop.
#include "NetworkModel/CommUtils.h"
#include "app/AppDelegate.h"
#include "app/ReachabilityControlFile.h"
#include "app/VyroApplication.h"
#include "platform/SingleInstance.h"
#include "platform/StartupTrace.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    StartupTrace::mark("main");
    // The secret service answers its first question slowly: ask while Qt starts.
    CommUtils::prefetchSignInState();
    VyroApplication app(argc, argv);
    StartupTrace::mark("application object");
    QCoreApplication::setApplicationName(QStringLiteral("VyroTV"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VYRO_APP_VERSION));
    // Closing the window leaves the client running; the menu's quit ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    if (SingleInstance::notifyRunningInstance())
        return 0;
    SingleInstance instance;
    instance.listen();
    StartupTrace::mark("single instance");

    ReachabilityControlFile::installFromEnvironment();
    AppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate, [&delegate] {
        delegate.applicationShouldHandleReopen(AppDelegate::hasVisibleWindows());
    });
    delegate.applicationDidFinishLaunching();
    if (StartupTrace::isEnabled())
        QMetaObject::invokeMethod(
            &app, [] { StartupTrace::mark("event loop running"); }, Qt::QueuedConnection);
    return app.exec();
}
