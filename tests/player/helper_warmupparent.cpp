// A client that starts its shader helper and then waits: the program it is given stands in for
// the helper. Prints the helper's process id once it runs, then runs until it is killed.
//   player_helper_warmupparent PROGRAM [ARGUMENTS...]
#include "player/VideoShaderWarmup.h"

#include <QGuiApplication>
#include <QProcess>

#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    VideoShaderWarmup::setHelper(arguments.first(), arguments.mid(1));
    VideoShaderWarmup::startAside(&app);
    QProcess *helper = VideoShaderWarmup::runningHelper();
    if (!helper || !helper->waitForStarted(10000))
        return 1;
    std::printf("%lld\n", helper->processId());
    std::fflush(stdout);
    return app.exec();
}
