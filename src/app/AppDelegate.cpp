#include "app/AppDelegate.h"

#include "BaseKit/utils/CocoaSystemInformation.h"
#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/ServiceConfig.h"
#include "StatisticsModel/VyroStatisticsConn.h"
#include "StatisticsModel/VyroStatisticsHelper.h"
#include "account/VyroTVMyFavorites.h"
#include "account/VyroTVPlayRecords.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/VyroApplication.h"
#include "platform/CrashReporter.h"
#include "platform/StartupTrace.h"
#include "platform/Symbolicator.h"
#include "uikit/PictureDecoder.h"

#include <QApplication>

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent), m_errorPublisher(&VyroStatisticsConn::buildError) {
    // Questions the lower libraries ask of the stores above them.
    VyroTVPlayRecords::answerPlayRecordsQuery();
    VyroTVMyFavorites::answerFavoritesQuery();
}

void AppDelegate::applicationDidFinishLaunching() {
    // Every API request carries the device identity: store it before the first one.
    CocoaSystemInformation::saveUUID();
    CocoaSystemInformation::saveDeviceModel();
    StartupTrace::mark("device identity saved");

    // Statistics: the module subscribes on first use, then the app-open event goes out at
    // once with a stored GUID, else after the GUID request has ended.
    VyroStatisticsHelper::shared().sendAppOpenAtLaunch();
    StartupTrace::mark("statistics started");

    if (CocoaSystemInformation::minorVersion() > 10)
        turnOffFullScreenMenuEverywhere();

    // Exceptions that escape an event handler are reported where they were thrown.
    if (auto *app = qobject_cast<VyroApplication *>(QCoreApplication::instance()))
        app->setExceptionHandler([this](const QString &reason, const QList<quintptr> &trace) {
            exceptionHandlerShouldHandleException(reason, trace);
        });

    // Fatal crashes leave a report that the next start sends.
    CrashReporter &reporter = CrashReporter::shared();
    reporter.configure(QString::fromLatin1(kCrashAppIdentifier));
    reporter.setDebugLogging(true);
    reporter.setAutomaticSubmission(true);
    reporter.setUploadUrl(QUrl(ServiceConfig::sharedConfig().crashReportUrl()));
    reporter.start();
    StartupTrace::mark("crash reporter armed");

    // Qt's image readers load on a picture worker while the window is made: the first
    // page's pictures do not wait for them.
    PictureDecoder::loadReadersAside();

    m_mainWindowController = MainWindowController::singleton();
    MainWindow *window = m_mainWindowController->mainWindow(); // loads it
    StartupTrace::mark("main window built");
    window->show();
    StartupTrace::mark("main window shown");
}

void AppDelegate::turnOffFullScreenMenuEverywhere() {
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    const QString key = QString::fromLatin1(kFullScreenMenuItemEverywhere);
    // Already off (every launch after the first): writing it again would only cost a flush
    // to disk at launch.
    if (defaults.objectForKey(key).isValid() && !defaults.boolForKey(key))
        return;
    defaults.setBool(false, key);
    defaults.synchronize();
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

QString AppDelegate::exceptionMessage(const QString &reason, const QString &track) {
    return QStringLiteral("reason:%1____track:%2").arg(reason, track);
}

bool AppDelegate::exceptionHandlerShouldHandleException(const QString &reason,
                                                        const QList<quintptr> &trace) {
    if (trace.isEmpty())
        return true;
    const QString track = Symbolicator::symbolicate(trace, m_symbolTimeoutMs);
    if (m_errorPublisher)
        m_errorPublisher(QString::fromLatin1(kExceptionErrorCode), exceptionMessage(reason, track));
    return true;
}
