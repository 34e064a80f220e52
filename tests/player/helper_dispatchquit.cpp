// Starts a dispatch and lets the application end while the dispatch is under way, then
// prints whether the dispatch's completion ran. The process must end at once, whatever
// the dispatch was doing:
//   helper_dispatchquit request   waiting for a server that never answers; the application quits
//   helper_dispatchquit wait      waiting after a failed attempt; the application quits
//   helper_dispatchquit hop       holding its answer for the main thread, whose loop never
//                                 runs again; the application object just goes away
#include "player/CDNRouteDispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "support/FakeService.h"

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VyroTV"));
    const QString mode = app.arguments().value(1);

    FakeService fake;
    fake.route("GET", "/request", FakeResponse::hanging());
    fake.route("GET", "/wait", FakeResponse::withStatus(500));
    fake.route("GET", "/hop", FakeResponse::json("{\"info\": \"http://127.0.0.1/s.m3u8?\"}"));
    if (!fake.start())
        return 2;
    // Longer than the test would wait for this process.
    CDNRouteDispatch::setRetryWaitMs(60000);

    CDNRouteDispatch::Input input;
    input.domains = {fake.baseUrl().toString() + "/" + mode};
    input.sourcePath = QStringLiteral("?x=1");
    bool completed = false;
    CDNRouteDispatch::start(input,
                            [&completed](const CDNRouteDispatch::Result &) { completed = true; });

    if (mode == QLatin1String("hop")) {
        // No event processing here: the answer's hop stays queued.
        while (fake.requestCount("/hop") == 0)
            QThread::msleep(10);
        QThread::msleep(500);
    } else {
        QTimer::singleShot(300, &app, &QCoreApplication::quit);
        app.exec();
    }
    std::printf("completion=%d\n", int(completed));
    std::fflush(stdout);
    return 0;
}
