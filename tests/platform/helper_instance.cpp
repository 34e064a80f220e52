// One launch of the one-client-per-session rule, for the tests of launches made in the
// same instant: it looks for a running client, says "ready", waits until the file named
// by --go exists (so every launch goes on together), then listens or hands over.
//   helper_instance --go FILE
// Prints "run" and stays (printing "reopen" for each request it takes), or "handed over"
// and ends with 0, or the error and ends with 1.
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

namespace {
void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString go = args.value(args.indexOf(QStringLiteral("--go")) + 1);

    SingleInstance instance;
    if (SingleInstance::notifyRunningInstance()) {
        say("handed over");
        return 0;
    }
    say("ready");
    QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(go) && !deadline.hasExpired())
        QThread::msleep(1);

    switch (instance.listenOrHandOver()) {
    case SingleInstance::Launch::Run:
        break;
    case SingleInstance::Launch::HandedOver:
        say("handed over");
        return 0;
    case SingleInstance::Launch::Unreachable:
        std::fprintf(stderr, "%s\n", qPrintable(instance.error()));
        return 1;
    }
    say("run");
    QObject::connect(&instance, &SingleInstance::reopenRequested, [] { say("reopen"); });
    return app.exec();
}
