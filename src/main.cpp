// Program entry: one client per session (a second launch brings the running one's
// window back), then the application's start-up and its event loop.
#include "app/AppDelegate.h"
#include "app/ReachabilityControlFile.h"
#include "app/VyroApplication.h"
#include "platform/SingleInstance.h"

#include <QApplication>

#include <clocale>

int main(int argc, char *argv[]) {
    VyroApplication app(argc, argv);
    // The application object took the locale from the environment; the media player
    // needs "C" numbers. Set once here, before the client starts any thread of its own.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("VyroTV"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VYRO_APP_VERSION));
    // Closing the window leaves the client running; the menu's quit ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    if (SingleInstance::notifyRunningInstance())
        return 0;
    SingleInstance instance;
    instance.listen();

    ReachabilityControlFile::installFromEnvironment();
    AppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate, [&delegate] {
        delegate.applicationShouldHandleReopen(AppDelegate::hasVisibleWindows());
    });
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
