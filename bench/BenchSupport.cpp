/*
 * Gathers figures about a run, waits on the event loop and sets up a fake video service. Both
 * waits handle the calling thread's events until a condition holds, one spinning and one asleep
 * between events. serveVideo chains three routes: the source answer points to the dispatch prefix,
 * the dispatch answer to the stream URL, and that URL's path to the clip file. The handlers
 * capture copies, so they stay valid after serveVideo returns.
 */
#include "BenchSupport.h"

#include "support/FakeService.h"
#include "support/MediaFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace bench {

double median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // No averaging for an even count: 1, 2, 3, 4 gives index 2, so 3.
    return values[values.size() / 2];
}

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // From "VmRSS:   5120 kB" the six-character label goes first, then the padding, and the first
    // word left is 5120.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

QByteArray uptime() {
    QProcess process;
    process.start(QStringLiteral("uptime"), QStringList());
    // This fails both when the program cannot start and when it runs past five seconds.
    if (!process.waitForFinished(5000))
        return QByteArrayLiteral("uptime: unknown");
    return "uptime:" + process.readAllStandardOutput().trimmed();
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer wait;
    wait.start();
    // The 5 ms caps one pass over pending events. With none pending the pass returns at once, so
    // this loop keeps a core busy.
    while (!done() && wait.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

bool waitInEventLoop(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer wait;
    wait.start();
    QTimer deadline; // wakes the loop at the end (a coarse timer may come early)
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(timeoutMs);
    // The sleep itself has no limit, so the deadline timer is what ends it when nothing else
    // happens. A condition changed by another thread is noticed once some event wakes this loop.
    while (!done() && wait.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

QString makeClip720(const QString &folder) {
    const QString path = folder + QStringLiteral("/clip720.mp4");
    if (!MediaFixtures::makeClip(path, 10, 1280, 720)) {
        std::fprintf(stderr, "no clip: %s\n", qPrintable(MediaFixtures::lastError()));
        return {};
    }
    return path;
}

QUrl serveVideo(FakeService &service, const QString &clipPath, const QString &videoName,
                std::function<void(const FakeRequest &)> seen) {
    const QString base = service.baseUrl().toString();
    const QString mediaPath = QStringLiteral("/media/") + QFileInfo(clipPath).fileName();
    const QUrl stream(base + mediaPath + QStringLiteral("?uuid=scenario"));
    // Calling an empty std::function would throw, hence the test.
    const auto tell = [seen](const FakeRequest &request) {
        if (seen)
            seen(request);
    };
    service.route("GET", "/v2/video/getSource",
                  [base, videoName, tell](const FakeRequest &request) {
                      tell(request);
                      // The id is echoed into the path: vid=7 gives "/vod?id=7", which appended to
                      // the domain falls under the "/dispatch/" prefix below.
                      const QString id = request.queryItem(QStringLiteral("vid"));
                      const QJsonObject data{
                          {"videoId", id},
                          {"videoName", videoName},
                          {"videoSources",
                           QJsonArray{QJsonObject{{"definition", 1}, {"url", "/vod?id=" + id}}}},
                          {"videoDomains", QJsonArray{base + "/dispatch"}}};
                      return FakeResponse::json(
                          QJsonDocument(QJsonObject{{"err_code", 200}, {"data", data}}).toJson());
                  });
    const FakeResponse dispatch = FakeResponse::json(
        QJsonDocument(QJsonObject{{"status", "OK"}, {"info", stream.toString()}}).toJson());
    service.routePrefix("GET", "/dispatch/", [dispatch, tell](const FakeRequest &request) {
        tell(request);
        return dispatch;
    });
    service.route("GET", mediaPath, [clipPath, tell](const FakeRequest &request) {
        tell(request);
        return FakeResponse::file(clipPath, "video/mp4");
    });
    return stream;
}

} // namespace bench
