// Program entry: one client per session (a second launch brings the running one's
// window back, and a launch that can neither run nor reach the running one ends with a
// message), then the application's start-up and its event loop.
#include "NetworkModel/CommUtils.h"
#include "account/UserInfoMgr.h"
#include "app/AppDelegate.h"
#include "app/VyroApplication.h"
#include "platform/CredentialStore.h"
#include "platform/MallocArenas.h"
#include "platform/QuitSignals.h"
#include "platform/QuitWaits.h"
#include "platform/SingleInstance.h"
#include "platform/StartupTrace.h"
#ifdef VYRO_TEST_HOOKS
#include "testhooks/HeadlessPlayer.h"
#include "testhooks/ReachabilityControlFile.h"
#include "testhooks/TestCommandChannel.h"
#endif

#include <QApplication>
#include <QWidget>

#include <clocale>
#include <cstdio>

int main(int argc, char *argv[]) {
    // Before any thread allocates: freed memory then goes back to few heaps.
    MallocArenas::limit();
    StartupTrace::mark("main");
#ifdef VYRO_TEST_HOOKS
    // Tests running side by side share one keyring: each client they start keeps its entries
    // under a name of its own, before anything is read from there.
    if (const QString scope = qEnvironmentVariable("VYROTV_TEST_KEYRING_SCOPE"); !scope.isEmpty())
        CredentialStore::shared().setScope(scope);
#endif
    // The secret service answers its first question slowly: ask while Qt starts, for
    // everything the launch reads from it.
    CommUtils::prefetchSignInState();
    UserInfoMgr::prefetchSavedPassword();
    VyroApplication app(argc, argv);
    StartupTrace::mark("application object");
    // The application object took the locale from the environment; the media player
    // needs "C" numbers. Set once here, before the client starts any thread of its own.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("VyroTV"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VYRO_APP_VERSION));
    // Closing the window leaves the client running; the menu's quit ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    switch (instance.launch()) {
    case SingleInstance::Launch::Run:
        break;
    case SingleInstance::Launch::HandedOver:
        return 0;
    case SingleInstance::Launch::Unreachable:
        // Two clients would write the same stores: this one does not start.
        std::fprintf(stderr,
                     "VyroTV: %s, and no running VyroTV of this session answers; not starting "
                     "a second one.\n",
                     qPrintable(instance.error()));
        return 1;
    }
    StartupTrace::mark("single instance");

    // Log-out and a terminal's Ctrl+C quit as the menu does.
    QuitSignals::install([] { QApplication::quit(); });

#ifdef VYRO_TEST_HOOKS
    ReachabilityControlFile::installFromEnvironment();
    HeadlessPlayer::installFromEnvironment();
    TestCommandChannel::applyTimeoutScale();
#endif
    AppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate, [&delegate] {
        delegate.applicationShouldHandleReopen(AppDelegate::hasVisibleWindows());
    });
    delegate.applicationDidFinishLaunching();
    if (StartupTrace::isEnabled())
        QMetaObject::invokeMethod(
            &app, [] { StartupTrace::mark("event loop running"); }, Qt::QueuedConnection);
#ifdef VYRO_TEST_HOOKS
    TestCommandChannel::installFromEnvironment();
#endif
    const int status = app.exec();
    // A sign-in stored just before the quit may still be on its way to the keyring (one
    // that waits for its unlock prompt): the windows go now, the process once it has
    // arrived or the wait's bound has passed.
    if (!CredentialStore::shared().waitForPendingCalls(0)) {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->hide();
        QGuiApplication::sync();
    }
    // The keyring's first: the user's sign-in matters more than threads left running.
    QuitWaits::add(
        "the keyring's last changes", CredentialStore::kQuitWaitMs,
        [](int ms) { return CredentialStore::shared().finishBeforeQuit(ms); },
        QuitWaits::Order::First);
    QuitWaits::runAll();
    return status;
}
