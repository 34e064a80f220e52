// An empty Qt window that ends as soon as it has been shown: the yardstick the start-up
// scenario compares the client's start with. It prints the same start-up trace as the
// client (VYROTV_STARTUP_TRACE).
#include "platform/StartupTrace.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[]) {
    StartupTrace::mark("main");
    QApplication app(argc, argv);
    StartupTrace::mark("application object");
    QWidget window;
    window.resize(1120, 720);
    window.show();
    StartupTrace::mark("main window shown");
    QTimer::singleShot(0, &app, [] {
        StartupTrace::mark("event loop running");
        std::puts("shown");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
