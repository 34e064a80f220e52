// Makes a media core, as a click on a poster does, and quits the application while the
// core's start is held back: the start goes on only once the event loop has ended. At
// exit it prints how many starts were still under way:
//   starts under way at exit: <n>
#include "player/MpvPlayer.h"

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
std::atomic<bool> gLoopEnded{false};
// Kept to the end, as the client keeps the screens of its main window.
MpvPlayer *gCore = nullptr;
} // namespace

int main(int argc, char *argv[]) {
    std::atexit([] {
        std::printf("starts under way at exit: %d\n", MpvPlayer::startsUnderWay());
        std::fflush(stdout);
    });
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    MpvPlayer::Options options;
    options.videoOutput = QStringLiteral("null");
    options.audioOutput = QStringLiteral("null");
    MpvPlayer::setStartHold([] {
        while (!gLoopEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    gCore = new MpvPlayer(options);
    QTimer::singleShot(0, &app, &QApplication::quit);
    const int status = app.exec();
    gLoopEnded = true;
    return status;
}
