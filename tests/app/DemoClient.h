// The client made for tests (its hooks on, the sanitizers in) started as a program against
// the demo service: the demo catalogue's answers, one small clip for every video, a live
// stream, and the sign-in (password "vyrotv"). It is driven through its command channel;
// its error output is kept across launches, and the walks read a sanitizer's report in it.
#pragma once

#include "ClientBundle.h"
#include "HookedClient.h"

#include "support/FakeDirectory.h"
#include "support/FakeLiveStream.h"
#include "support/FakeService.h"
#include "support/FakeSignIn.h"
#include "support/MediaFixtures.h"
#include "support/ProcessRunner.h"
#include "support/RsaTestKeys.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace DemoWalk {

inline constexpr int kStepTimeoutMs = 20000;
inline const QString kPassword = QStringLiteral("vyrotv");

// The leaks of a LeakSanitizer report that can be ours. A leak whose every frame but the
// allocator's lies in "<unknown module>" was made by a system library that was unloaded
// before the exit-time check (the GL driver of the X server's screen): our code is linked
// into the client and always named, and so are the libraries still loaded. That driver's
// two blocks of 56 bytes from calloc may also show with their one frame named after a
// module mapped later where the driver's code was (an address and no function, in a
// system library or even the client): those are passed over too.
inline QStringList leaksThatCanBeOurs(const QString &err) {
    QStringList leaks;
    const qsizetype start = err.indexOf(QLatin1String("ERROR: LeakSanitizer"));
    if (start < 0)
        return leaks;
    static const QRegularExpression blockStart(QStringLiteral("^(Direct|Indirect) leak"),
                                               QRegularExpression::MultilineOption);
    static const QRegularExpression driverBlock(
        QStringLiteral("^ of 56 byte\\(s\\) in 1 object\\(s\\) allocated from:\\n"
                       "\\s+#0 \\S+ in __interceptor_calloc .*\\n"
                       "\\s+#1 0x[0-9a-f]+\\s+\\(/[^()]+\\+0x[0-9a-f]+\\)\\s*$"));
    const QStringList blocks = err.mid(start).split(blockStart);
    for (const QString &block : blocks.mid(1)) {
        if (driverBlock.match(block.section(QStringLiteral("\n\n"), 0, 0)).hasMatch())
            continue;
        bool foreign = true;
        for (const QString &line : block.split(QLatin1Char('\n'))) {
            const QString frame = line.trimmed();
            if (frame.startsWith(QLatin1Char('#')) && !frame.startsWith(QLatin1String("#0 ")) &&
                !frame.endsWith(QLatin1String("(<unknown module>)")))
                foreign = false;
        }
        if (!foreign)
            leaks << QStringLiteral("leak") + block.section(QLatin1Char('\n'), 0, 0);
    }
    return leaks;
}

// What the sanitizers said in the client's error output, judged as the walks judge it: any
// address or undefined-behaviour report, and the leaks that can be ours. Empty when clean.
inline QStringList sanitizerProblems(const QString &err) {
    QStringList problems;
    static const QRegularExpression sanitizer(
        QStringLiteral("ERROR: AddressSanitizer|runtime error:"));
    if (sanitizer.match(err).hasMatch())
        problems << QStringLiteral("a sanitizer report");
    if (const QStringList leaks = leaksThatCanBeOurs(err); !leaks.isEmpty())
        problems << QStringLiteral("leaks: ") + leaks.join(QStringLiteral("; "));
    return problems;
}

// A request a step waits for: its path (a prefix when it ends in "/") and the query items
// it must carry.
struct Expected {
    Expected(QString p, QList<QPair<QString, QString>> q = {})
        : path(std::move(p)), query(std::move(q)) {}

    QString path;
    QList<QPair<QString, QString>> query;

    bool matches(const FakeRequest &request) const {
        if (path.endsWith('/') ? !request.path.startsWith(path) : request.path != path)
            return false;
        for (const auto &[name, value] : query)
            if (request.queryItem(name) != value)
                return false;
        return true;
    }
    QString describe() const {
        QStringList items;
        for (const auto &[name, value] : query)
            items << name + '=' + value;
        return items.isEmpty() ? path : path + '?' + items.join('&');
    }
};

// The client with the demo service it talks to.
class DemoClient {
public:
    // Starts the service and the client; `extra` goes into the client's environment.
    bool start(QString *why, const QList<QPair<QString, QString>> &extra = {}) {
        if (!m_service.start())
            return (*why = "the fake service does not start"), false;
        const QString base = m_service.baseUrl().toString();
        // The demo's answers; every video it names plays one small clip.
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + QStringLiteral("/demo"))
            .install(m_service);
        const QString clip = MediaFixtures::clip(20.0, 640, 360);
        if (clip.isEmpty())
            return (*why = MediaFixtures::lastError()), false;
        FakeResponse media = FakeResponse::file(clip, "video/mp4");
        media.ranges = true;
        m_service.routePrefix("GET", "/media/", media);
        const QString segments = MediaFixtures::liveSegments(30, 2);
        const FakeLiveStream live(segments, 2);
        if (segments.isEmpty() || !live.isValid())
            return (*why = "no live segments: " + MediaFixtures::lastError()), false;
        live.install(m_service, QStringLiteral("/live/"));
        const TestCertificate certificate =
            RsaTestKeys::makeCertificate(m_bundle.path(), QStringLiteral("service"));
        if (!certificate.isValid())
            return (*why = "no sign-in certificate"), false;
        m_signIn = std::make_unique<FakeSignIn>(certificate);
        m_signIn->setPassword(kPassword);
        m_signIn->setAvatar(base + "/poster/100x100/3a7bd5/U.png");
        m_signIn->install(m_service);

        const QString bundle = m_bundle.path();
        if (!ClientBundle::write(bundle, base, {{"rsaCertificateSha256", certificate.sha256}}))
            return (*why = "the bundle cannot be written"), false;

        m_environment = HookedClient::environment(m_home.path(), bundle);
        // Pictures but no sound: there is no sound server to play it.
        m_environment.insert("VYROTV_TEST_HEADLESS_PLAYER", "silent");
        // A leak report leaves the exit status alone; the walk reads the report itself.
        m_environment.insert("LSAN_OPTIONS", m_environment.value("LSAN_OPTIONS") + ":exitcode=0");
        for (const auto &[name, value] : extra)
            m_environment.insert(name, value);
        if (!launch())
            return (*why = "the client does not start"), false;
        return true;
    }

    // Starts the client again in the same home (after it ended).
    bool launch() {
        if (m_client)
            m_errors += m_client->errors();
        m_client = std::make_unique<HookedClient>();
        return m_client->launch(m_environment);
    }

    // The client started a second time in the same home while it runs, as a user does to
    // bring its closed window back: the second hands over to the first and ends. Why that
    // went wrong; empty when the second ended with status 0. Its error output joins the rest.
    QString launchBeside() {
        QProcess second;
        QProcessEnvironment env = m_environment;
        env.remove(QStringLiteral("VYROTV_TEST_COMMANDS"));
        second.setProcessEnvironment(env);
        second.start(ProcessRunner::clientPath(), {});
        const bool ended = second.waitForFinished(kStepTimeoutMs);
        if (!ended) {
            second.kill();
            second.waitForFinished(5000);
        }
        m_errors += second.readAllStandardError();
        if (!ended)
            return QStringLiteral("the second start did not end");
        if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
            return QStringLiteral("the second start ended with status %1").arg(second.exitCode());
        return {};
    }

    bool running() const { return m_client && m_client->state() == QProcess::Running; }
    // Why the ended client's end was not clean; empty when it quit with status 0.
    QString exitProblem() const {
        if (m_client->exitStatus() != QProcess::NormalExit)
            return QStringLiteral("the client crashed");
        if (m_client->exitCode() != 0)
            return QStringLiteral("the client ended with status %1").arg(m_client->exitCode());
        return {};
    }
    qint64 pid() const { return m_client->processId(); }
    // The error output of every launch so far.
    QByteArray errors() { return m_errors + m_client->errors(); }
    QByteArray &output() { return m_client->output(); }
    FakeService &service() { return m_service; }
    QString home() const { return m_home.path(); }
    QProcessEnvironment environment() const { return m_environment; }

    // Sends `command` once and waits for its answer: the text after "hook: <command> ";
    // nothing when none came in time or the client ended.
    std::optional<QString> ask(const QString &command, int timeoutMs) {
        const QByteArray prefix = "hook: " + command.toUtf8() + ' ';
        const qsizetype from = m_client->output().size();
        m_client->send(command);
        std::optional<QString> answer;
        (void)QTest::qWaitFor(
            [&] {
                const qsizetype at = m_client->output().indexOf(prefix, from);
                const qsizetype end = at < 0 ? -1 : m_client->output().indexOf('\n', at);
                if (end >= 0)
                    answer = QString::fromUtf8(m_client->output().mid(
                        at + prefix.size(), end - at - prefix.size()));
                return answer || !running();
            },
            timeoutMs);
        return answer;
    }

    // Sends `command` until the client carries it out (a widget that has yet to appear is
    // looked for again); the answer's text after "ok".
    std::optional<QString> command(const QString &command, int timeoutMs = kStepTimeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (running() && clock.elapsed() < timeoutMs) {
            const std::optional<QString> result = ask(command, 5000);
            m_lastAnswer = result.value_or(QStringLiteral("(no answer)"));
            if (result && (*result == QLatin1String("ok") || result->startsWith("ok ")))
                return result->mid(3);
            QTest::qWait(200);
        }
        return std::nullopt;
    }
    // What the client last answered a command (for a report of one it did not carry out).
    QString lastAnswer() const { return m_lastAnswer; }

    // Waits until no visible widget has that name.
    bool waitForGone(const QString &name, int timeoutMs = kStepTimeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (running() && clock.elapsed() < timeoutMs) {
            if (ask("state " + name, 5000) == QStringLiteral("not-found"))
                return true;
            QTest::qWait(200);
        }
        return false;
    }

    bool waitForEvent(const QByteArray &event, int timeoutMs = kStepTimeoutMs) {
        return QTest::qWaitFor(
                   [&] {
                       return !running() || m_client->output().contains("hook: " + event + '\n');
                   },
                   timeoutMs) &&
               running();
    }

    // The requests so far, to wait for those that come after.
    qsizetype mark() const { return m_service.requests().size(); }
    std::optional<FakeRequest> waitForRequest(const Expected &expected, qsizetype after,
                                              int timeoutMs = kStepTimeoutMs) const {
        std::optional<FakeRequest> found;
        (void)QTest::qWaitFor(
            [&] {
                const QList<FakeRequest> requests = m_service.requests();
                for (qsizetype i = after; i < requests.size(); ++i)
                    if (expected.matches(requests[i]))
                        return found = requests[i], true;
                return !running();
            },
            timeoutMs);
        return found;
    }

private:
    FakeService m_service;
    std::unique_ptr<FakeSignIn> m_signIn;
    TempHome m_home;
    QTemporaryDir m_bundle;
    QProcessEnvironment m_environment;
    std::unique_ptr<HookedClient> m_client;
    QByteArray m_errors;
    QString m_lastAnswer;
};

} // namespace DemoWalk
