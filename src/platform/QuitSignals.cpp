#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end is used from the signal handler: write(2) is safe there, a Qt call is not.
int g_pipe[2] = {-1, -1};

std::function<void()> &quitFunction() {
    static std::function<void()> quit;
    return quit;
}

void onQuitSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void drainAndQuit() {
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (const auto &quit = quitFunction())
        quit();
}

} // namespace

bool QuitSignals::install(std::function<void()> quit) {
    quitFunction() = std::move(quit);
    if (g_pipe[0] >= 0)
        return true;
    auto *app = QCoreApplication::instance();
    if (!app || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, &drainAndQuit);

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    // SA_RESETHAND: the next signal of the kind has its default effect.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    bool installed = true;
    for (int signal : kQuitSignals)
        installed = ::sigaction(signal, &action, nullptr) == 0 && installed;
    return installed;
}
