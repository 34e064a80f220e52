// Downloads one installer through the download manager into the private download
// folder, as the update window does, with the network counted as up:
//   helper_download <url> <md5>
// Prints "started" once the download is queued and "finished <0|1>" when it ends; a test
// kills it midway to leave a partial file behind.
#include "NetworkModel/DownloadManager.h"
#include "platform/DrivenReachabilitySource.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/SystemOpener.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VyroTV"));
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;

    // A verified installer is never handed to the desktop from a test.
    SystemOpener::setRecording(true);
    auto source = std::make_unique<DrivenReachabilitySource>();
    source->goOnline();
    ReachabilityMonitor::shared().setSource(std::move(source));
    ReachabilityMonitor::shared().startMonitoring();

    const bool queued = DownloadManager::singleton().startDownload(
        args.at(1), args.at(2), DownloadManager::privateDownloadFolder(), {},
        [](DownloadFileInfo *, bool success) {
            std::printf("finished %d\n", int(success));
            std::fflush(stdout);
            QCoreApplication::exit(success ? 0 : 1);
        });
    if (!queued)
        return 3;
    std::puts("started");
    std::fflush(stdout);
    return app.exec();
}
