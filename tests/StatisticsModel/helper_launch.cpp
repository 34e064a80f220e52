// Starts the statistics the way the application does at launch (device identity, then the
// app-open event, after the GUID request when no GUID is stored), waits until every event
// request has ended and prints what it saw.
//   helper_launch [--live]      --live also publishes a live play event
// The machine id is read from $VYRO_TEST_MACHINE_ID_FILE.

#include "BaseKit/utils/CocoaSystemInformation.h"
#include "StatisticsModel/StatisticsModel.h"
#include "StatisticsModel/VyroStatisticsConn.h"
#include "StatisticsModel/VyroStatisticsHelper.h"
#include "platform/NotificationBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VyroTV"));
    app.setApplicationVersion(QStringLiteral(VYRO_APP_VERSION));
    CocoaSystemInformation::setIdentitySources({qEnvironmentVariable("VYRO_TEST_MACHINE_ID_FILE")},
                                               QString());
    CocoaSystemInformation::saveUUID();
    CocoaSystemInformation::saveDeviceModel();

    int opens = 0;
    QObject guard;
    VyroStatisticsHelper &helper = VyroStatisticsHelper::shared();
    NotificationBus::shared().subscribe(StatisticsModel::PlayerNotification, &guard,
                                        [&](const Notification &n) {
                                            if (n.object.toMap().value("act") == "open")
                                                ++opens;
                                        });
    const bool asked = helper.sendAppOpenAtLaunch();
    if (app.arguments().contains(QStringLiteral("--live")))
        VyroStatisticsConn::buildLivePlay(VyroStatisticsLiveData());

    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (opens > 0 && StatisticsModel::sharedModel().requestsInFlight() == 0)
            app.exit(0);
        else if (clock.elapsed() > 20000)
            app.exit(2);
    });
    poll.start(10);
    const int code = app.exec();
    // Finished requests delete themselves later: let them before the application goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::printf("uuid=%s\nasked=%d\nopens=%d\nguid=%s\n",
                qPrintable(CocoaSystemInformation::uuid()), int(asked), opens,
                qPrintable(helper.getGUID()));
    return code;
}
