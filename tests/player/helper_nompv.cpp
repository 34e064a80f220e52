// Plays a clip with the engine on its default media core, prints the calls the delegate
// and view saw, and exits once an error was reported (status 0) or after 10 s (status 1).
// The tests run it with libmpv made unloadable.
#include "PlayerRig.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList log;
    RecordingView view{&log};
    RecordingTrack track{&log};
    RecordingDelegate delegate{&log};
    QKVideoPlayer engine{&view};
    engine.setDelegate(&delegate);
    engine.loadVideoWithTrack(&track);

    auto failed = [&log] {
        return std::any_of(log.cbegin(), log.cend(),
                           [](const QString &line) { return line.startsWith("error"); });
    };
    QElapsedTimer clock;
    clock.start();
    while (!failed() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (const QString &line : log)
        std::printf("%s\n", line.toUtf8().constData());
    return failed() ? 0 : 1;
}
