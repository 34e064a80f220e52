#include "platform/SystemOpener.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QObject>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct State {
    QMutex mutex;
    bool recording = false;
    QList<SystemOpener::Call> calls;
    int fileOpenerWaitMs = SystemOpener::kFileOpenerWaitMs;
};

State &state() {
    static State s;
    return s;
}

bool hand(const SystemOpener::Call &call, const QUrl &url) {
    {
        QMutexLocker lock(&state().mutex);
        if (state().recording) {
            state().calls << call;
            return true;
        }
    }
    return QDesktopServices::openUrl(url);
}

// The way back from the thread that waits for an opener: the hand-off while it lives.
struct Mailbox {
    std::mutex mutex;
    class FileHandOff *receiver = nullptr;
};

// One file given to the opener, on the caller's thread: settles once, with the opener's
// verdict or when the wait is over, then goes.
class FileHandOff : public QObject {
public:
    FileHandOff(QObject *context, std::function<void(bool)> done)
        : QObject(context), m_done(std::move(done)), m_mailbox(std::make_shared<Mailbox>()) {
        m_mailbox->receiver = this;
    }
    ~FileHandOff() override {
        // The waiting thread posts only under this lock, so nothing reaches a freed object.
        std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->receiver = nullptr;
    }

    const std::shared_ptr<Mailbox> &mailbox() const { return m_mailbox; }

    // Any thread; the verdict is taken on this object's thread, never inside the call.
    void settleLater(bool opened) {
        QMetaObject::invokeMethod(
            this, [this, opened] { settle(opened); }, Qt::QueuedConnection);
    }
    void settleAfter(int ms, bool opened) {
        QTimer::singleShot(ms, this, [this, opened] { settle(opened); });
    }

private:
    void settle(bool opened) {
        if (m_settled)
            return;
        m_settled = true;
        deleteLater();
        // The callback may delete this object's parent (and so this object): nothing of it
        // is touched afterwards.
        if (auto done = std::move(m_done))
            done(opened);
    }

    std::function<void(bool)> m_done;
    std::shared_ptr<Mailbox> m_mailbox;
    bool m_settled = false;
};

// Starts `program argument` with nothing of ours but the environment and the output
// descriptors: its input is /dev/null, its signals as a fresh program's. -1 when it
// cannot start.
pid_t spawnOpener(const QByteArray &program, const QByteArray &argument,
                  const QList<QByteArray> &environment) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char *argv[] = {const_cast<char *>(program.constData()),
                    const_cast<char *>(argument.constData()), nullptr};
    std::vector<char *> envp;
    envp.reserve(size_t(environment.size()) + 1);
    for (const QByteArray &variable : environment)
        envp.push_back(const_cast<char *>(variable.constData()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, program.constData(), &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Runs the opener on a thread of its own, which waits for its end however long it runs
// (and so reaps it) and posts the verdict to the hand-off while that lives. The thread is
// detached: an opener that stays with its application must neither hold up the client's
// end nor be killed by it.
void runOpener(const QString &program, const QByteArray &argument,
               std::shared_ptr<Mailbox> mailbox) {
    // The environment as it is now, read here: the process's own may change meanwhile.
    QList<QByteArray> environment;
    for (char **variable = environ; *variable; ++variable)
        environment << QByteArray(*variable);
    auto wait = [program = QFile::encodeName(program), argument, environment, mailbox] {
        bool opened = false;
        const pid_t pid = spawnOpener(program, argument, environment);
        if (pid > 0) {
            int status = 0;
            pid_t ended = -1;
            do
                ended = ::waitpid(pid, &status, 0);
            while (ended < 0 && errno == EINTR);
            // ECHILD: the status went elsewhere (children reaped by the system), so what the
            // opener did is unknown; it started, as the desktop's own road counts it.
            opened = ended == pid ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : errno == ECHILD;
        }
        std::lock_guard lock(mailbox->mutex);
        if (mailbox->receiver)
            mailbox->receiver->settleLater(opened);
    };
    try {
        std::thread(std::move(wait)).detach();
    } catch (const std::system_error &) {
        std::lock_guard lock(mailbox->mutex);
        if (mailbox->receiver)
            mailbox->receiver->settleLater(false); // no thread: nothing was started
    }
}

} // namespace

bool SystemOpener::openURL(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return false;
    return hand({Call::Kind::Url, url.toString(QUrl::FullyEncoded)}, url);
}

QObject *SystemOpener::openFile(const QString &path, QObject *context,
                                std::function<void(bool opened)> done) {
    auto *handOff = new FileHandOff(context, std::move(done));
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        handOff->settleLater(false);
        return handOff;
    }
    const QString absolute = info.absoluteFilePath();
    int waitMs = kFileOpenerWaitMs;
    {
        QMutexLocker lock(&state().mutex);
        if (state().recording) {
            state().calls << Call{Call::Kind::File, absolute};
            handOff->settleLater(true);
            return handOff;
        }
        waitMs = state().fileOpenerWaitMs;
    }
    // The desktop's road for a file, as Qt's own takes it outside a sandbox: xdg-open with
    // the file's URL.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        handOff->settleLater(false);
        return handOff;
    }
    handOff->settleAfter(waitMs, true);
    runOpener(program, QUrl::fromLocalFile(absolute).toEncoded(), handOff->mailbox());
    return handOff;
}

void SystemOpener::setRecording(bool recording) {
    QMutexLocker lock(&state().mutex);
    state().recording = recording;
}

QList<SystemOpener::Call> SystemOpener::recordedCalls() {
    QMutexLocker lock(&state().mutex);
    return state().calls;
}

void SystemOpener::clearRecordedCalls() {
    QMutexLocker lock(&state().mutex);
    state().calls.clear();
}

void SystemOpener::setFileOpenerWaitMs(int ms) {
    QMutexLocker lock(&state().mutex);
    state().fileOpenerWaitMs = ms;
}
