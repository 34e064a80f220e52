/*
 * Writes a text report when the process dies of a fatal signal and sends the reports of earlier
 * runs. start() first handles the old files, if automatic submission is on, then installHandlers
 * fills the global buffers and registers the handler. The handler works from those buffers alone,
 * because allocating or using Qt in a crashed process could deadlock or crash again. Uncaught
 * exceptions take the same path by way of abort() and SIGABRT.
 */
#include "platform/CrashReporter.h"

#include "platform/HttpClient.h"
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr qint64 kMaxUploadAnswerBytes = 64 * 1024;

// Everything the handler needs, prepared before any crash: no allocation in it.
char g_reportPath[4096];
char g_header[512];
size_t g_headerLength = 0;
// Set by the first crash and not cleared, so a second one during the report does not start the
// report over.
std::atomic<bool> g_handling{false};
char g_altStack[64 * 1024];
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void writeAll(int fd, const char *text, size_t length) {
    // write() may take only part of the text, so the loop goes on from where it stopped; on an
    // error the rest is dropped.
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

void writeText(int fd, const char *text) {
    writeAll(fd, text, std::strlen(text));
}

void writeNumber(int fd, long value) {
    char buffer[24];
    int i = sizeof buffer;
    const bool negative = value < 0;
    unsigned long v = negative ? 0ul - unsigned(value) : unsigned(value);
    // Digits are stored from the end of the buffer backwards: 139 puts down 9, 3, 1, and buffer +
    // i then points at the 1. The do loop gives zero its one digit, and the bound on i keeps a
    // byte free for a sign.
    do {
        buffer[--i] = char('0' + v % 10);
        v /= 10;
    } while (v && i > 1);
    if (negative)
        buffer[--i] = '-';
    writeAll(fd, buffer + i, sizeof buffer - i);
}

void onFatalSignal(int signal, siginfo_t *, void *) {
    // Only the first caller writes the report; others go straight to the default action. A signal
    // is blocked while its own handler runs, so the one raised at the end takes effect when the
    // handler returns, and the process ends with the original signal as its cause.
    if (!g_handling.exchange(true)) {
        const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeAll(fd, g_header, g_headerLength);
            writeText(fd, "signal: ");
            writeNumber(fd, signal);
            writeText(fd, "\ntime: ");
            writeNumber(fd, long(::time(nullptr)));
            writeText(fd, "\nframes:\n");
            void *frames[64];
            const int count = backtrace(frames, 64);
            // Lines of "module(+offset) [address]": module-relative, readable elsewhere.
            backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    // The platform's own end: default action, same signal.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onTerminate() {
    // An exception nobody caught, or a broken rule of the runtime: end as an abort, which
    // the signal handler records.
    std::abort();
}
} // namespace

CrashReporter &CrashReporter::shared() {
    static CrashReporter reporter;
    return reporter;
}

QString CrashReporter::defaultReportFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    // The application name is part of the path, so it must be set before the default folder is
    // worked out.
    return state + QLatin1Char('/') + QCoreApplication::applicationName() +
           QStringLiteral("/Crashes");
}

void CrashReporter::configure(const QString &appIdentifier, const QString &reportFolder) {
    m_appIdentifier = appIdentifier;
    m_reportFolder = reportFolder.isEmpty() ? defaultReportFolder() : reportFolder;
}

QStringList CrashReporter::pendingReports() const {
    if (m_reportFolder.isEmpty())
        return {};
    const QDir dir(m_reportFolder);
    QStringList paths;
    // QDir::Time sorts newest first; reversed, the oldest report leads the list, which
    // uploadPendingReports relies on when it drops files from the front.
    for (const QString &name : dir.entryList({QStringLiteral("*") + kReportSuffix}, QDir::Files,
                                             QDir::Time | QDir::Reversed))
        paths << dir.filePath(name);
    return paths;
}

void CrashReporter::start() {
    // Later calls do nothing, so the identifier, folder and upload settings have to be in place
    // before the first one.
    if (m_started)
        return;
    if (m_reportFolder.isEmpty())
        configure(m_appIdentifier);
    m_started = true;
    // Reports of earlier runs first: this run's report gets a new name.
    if (m_automaticSubmission)
        uploadPendingReports();
    installHandlers();
}

void CrashReporter::installHandlers() {
    // The report itself is made 0600 by the signal handler (onFatalSignal), which may
    // call only what is safe there.
    PrivateFiles::makeFolder(m_reportFolder);
    // The start time in milliseconds and the process id keep the names of different runs apart.
    // The file itself is created only when a crash happens.
    const QByteArray path =
        QFile::encodeName(QDir(m_reportFolder)
                              .filePath(QStringLiteral("%1-%2%3")
                                            .arg(QDateTime::currentMSecsSinceEpoch())
                                            .arg(QCoreApplication::applicationPid())
                                            .arg(QString::fromLatin1(kReportSuffix))));
    // The terminating zero needs a byte too: 4095 bytes still fit, while 4096 leave the process
    // without handlers.
    if (path.size() >= qsizetype(sizeof g_reportPath))
        return;
    std::memcpy(g_reportPath, path.constData(), size_t(path.size()) + 1);
    // Name and version are fixed at this point, so the application must have set them before
    // start(). Text beyond 512 bytes is cut off, and the stored length makes a terminating zero
    // unnecessary.
    const QByteArray header =
        QStringLiteral("application: %1\nidentifier: %2\nversion: %3\npid: %4\n")
            .arg(QCoreApplication::applicationName(), m_appIdentifier,
                 QCoreApplication::applicationVersion())
            .arg(QCoreApplication::applicationPid())
            .toUtf8()
            .left(sizeof g_header);
    std::memcpy(g_header, header.constData(), size_t(header.size()));
    g_headerLength = size_t(header.size());

    // The unwinder loads on first use: not inside the handler.
    void *warmUp[1];
    backtrace(warmUp, 1);

    // After a stack overflow the normal stack has no room for the handler. sigaltstack sets this
    // one for the calling thread alone, and SA_ONSTACK below makes the handler use it.
    stack_t altStack{};
    altStack.ss_sp = g_altStack;
    altStack.ss_size = sizeof g_altStack;
    ::sigaltstack(&altStack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
}

void CrashReporter::uploadPendingReports() {
    QStringList reports = pendingReports();
    // Keep the newest few; a crash loop must not pile up files.
    while (reports.size() > kMaxReports)
        QFile::remove(reports.takeFirst());
    // The old files have been thinned out by now, so their number stays bounded even without an
    // upload address.
    if (!m_uploadUrl.isValid() || m_uploadUrl.isEmpty())
        return;
    for (const QString &path : reports) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        HttpRequest request;
        request.method = "POST";
        request.url = m_uploadUrl;
        request.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                           {"X-Crash-App-Identifier", m_appIdentifier.toUtf8()}};
        request.body = file.read(1024 * 1024);
        request.timeoutInterval = 30;
        request.maxBodyBytes = kMaxUploadAnswerBytes; // only its status is read
        request.readErrorBody = false;
        // The path is captured by value because the list it comes from ends with this function. A
        // report is deleted only after a 2xx answer; otherwise it stays on disk, where
        // pendingReports finds it again.
        HttpClient::shared().start(request, [this, path](const HttpResponse &response) {
            const bool ok = !response.error.isError() && response.statusCode >= 200 &&
                            response.statusCode < 300;
            if (ok)
                QFile::remove(path);
            emit reportUploaded(path, ok);
        });
    }
}
