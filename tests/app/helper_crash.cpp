// Starts the crash reporter with the report folder given as argument, then crashes on
// purpose with the signal named by the second argument ("segv" or "abort").
#include "platform/CrashReporter.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VyroTV"));
    if (argc < 3)
        return 2;
    CrashReporter &reporter = CrashReporter::shared();
    reporter.configure(QStringLiteral("0123456789abcdef0123456789abcdef"),
                       QString::fromLocal8Bit(argv[1]));
    reporter.start();
    if (std::strcmp(argv[2], "abort") == 0)
        std::abort();
    // A real segmentation fault is what the sanitizer build would stop on first.
    std::raise(SIGSEGV);
    return 0;
}
