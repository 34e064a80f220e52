// A user's walk through the whole client: the real program (built with its test hooks and
// the sanitizers) against the demo catalogue, driven through its command channel from the
// home page to the manual update check. Every step asks for what the user does (a click,
// keys, a menu item) and waits for the requests that must reach the service; a picture of
// the windows after each step is kept under <build>/walkthrough/. The walk fails on a step
// whose request never comes, on a crash, on a sanitizer's report, or on an unclean quit.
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

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

constexpr int kStepTimeoutMs = 20000;
const QString kPassword = QStringLiteral("vyrotv");

QString walkDemoRoot() {
    return qEnvironmentVariable("VYRO_SOURCE_DIR") + QStringLiteral("/demo");
}

QString walkFolder() {
    return QDir(ProcessRunner::binaryDir()).absoluteFilePath(QStringLiteral("walkthrough"));
}

// The resident memory of a running process, in kB; 0 when unknown.
qint64 residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The leaks of a LeakSanitizer report that can be ours. A leak whose every frame but the
// allocator's lies in "<unknown module>" was made by a system library that was unloaded
// before the exit-time check (the GL driver of the X server's screen): our code is linked
// into the client and always named, and so are the libraries still loaded.
QStringList leaksThatCanBeOurs(const QString &err) {
    QStringList leaks;
    const qsizetype start = err.indexOf(QLatin1String("ERROR: LeakSanitizer"));
    if (start < 0)
        return leaks;
    static const QRegularExpression blockStart(QStringLiteral("^(Direct|Indirect) leak"),
                                               QRegularExpression::MultilineOption);
    const QStringList blocks = err.mid(start).split(blockStart);
    for (const QString &block : blocks.mid(1)) {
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

// A request the step waits for: its path (a prefix when it ends in "/") and the query
// items it must carry.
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

// The client under the walk, with the demo service it talks to.
class Walk {
public:
    bool start(QString *why) {
        if (!m_service.start())
            return (*why = "the fake service does not start"), false;
        const QString base = m_service.baseUrl().toString();
        // The demo's answers; every video it names plays one small clip.
        FakeDirectory(walkDemoRoot()).install(m_service);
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

        QProcessEnvironment env = HookedClient::environment(m_home.path(), bundle);
        // Pictures but no sound: there is no sound server to play it.
        env.insert("VYROTV_TEST_HEADLESS_PLAYER", "silent");
        // A leak report leaves the exit status alone; the walk reads the report itself.
        env.insert("LSAN_OPTIONS", env.value("LSAN_OPTIONS") + ":exitcode=0");
        if (!m_client.launch(env))
            return (*why = "the client does not start"), false;
        return true;
    }

    bool running() const { return m_client.state() == QProcess::Running; }
    // Why the ended client's end was not clean; empty when it quit with status 0.
    QString exitProblem() const {
        if (m_client.exitStatus() != QProcess::NormalExit)
            return QStringLiteral("the client crashed");
        if (m_client.exitCode() != 0)
            return QStringLiteral("the client ended with status %1").arg(m_client.exitCode());
        return {};
    }
    qint64 pid() const { return m_client.processId(); }
    QByteArray errors() { return m_client.errors(); }
    FakeService &service() { return m_service; }

    // Sends `command` until the client carries it out (a widget that has yet to appear is
    // looked for again); the answer's text after "ok".
    std::optional<QString> command(const QString &command, int timeoutMs = kStepTimeoutMs) {
        const QByteArray prefix = "hook: " + command.toUtf8() + ' ';
        QElapsedTimer clock;
        clock.start();
        while (running() && clock.elapsed() < timeoutMs) {
            const qsizetype from = m_client.output().size();
            m_client.send(command);
            QElapsedTimer wait;
            wait.start();
            while (running() && wait.elapsed() < 5000) {
                const qsizetype at = m_client.output().indexOf(prefix, from);
                const qsizetype end = at < 0 ? -1 : m_client.output().indexOf('\n', at);
                if (end >= 0) {
                    const QString result = QString::fromUtf8(
                        m_client.output().mid(at + prefix.size(), end - at - prefix.size()));
                    if (result == QLatin1String("ok") || result.startsWith(QLatin1String("ok ")))
                        return result.mid(3);
                    break;
                }
                QTest::qWait(20);
            }
            QTest::qWait(200);
        }
        return std::nullopt;
    }

    // Waits until no visible widget has that name.
    bool waitForGone(const QString &name, int timeoutMs = kStepTimeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (running() && clock.elapsed() < timeoutMs) {
            const qsizetype from = m_client.output().size();
            m_client.write("state " + name.toUtf8() + '\n');
            if (QTest::qWaitFor(
                    [&] {
                        return m_client.output().indexOf("hook: state " + name.toUtf8(), from) >= 0;
                    },
                    5000) &&
                m_client.output().indexOf("hook: state " + name.toUtf8() + " not-found", from) >= 0)
                return true;
            QTest::qWait(200);
        }
        return false;
    }

    bool waitForEvent(const QByteArray &event, int timeoutMs = kStepTimeoutMs) {
        return QTest::qWaitFor(
                   [&] {
                       return !running() || m_client.output().contains("hook: " + event + '\n');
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
    HookedClient m_client;
};

} // namespace

class TestWalkthrough : public QObject {
    Q_OBJECT

    std::unique_ptr<Walk> m_walk;
    QStringList m_problems;
    QString m_step;
    int m_stepNumber = 0;
    qsizetype m_stepMark = 0;

    // A step begins: the requests it waits for come after this point.
    void begin(const QString &name) {
        m_step = name;
        ++m_stepNumber;
        m_stepMark = m_walk->mark();
    }
    void problem(const QString &what) { m_problems << m_step + ": " + what; }

    bool command(const QString &command) {
        if (m_walk->command(command))
            return true;
        problem("\"" + command + "\" was not carried out");
        return false;
    }
    std::optional<QString> query(const QString &command) {
        const std::optional<QString> result = m_walk->command(command);
        if (!result)
            problem("\"" + command + "\" was not answered");
        return result;
    }
    // Waits for a request made since the step began.
    std::optional<FakeRequest> expect(const Expected &expected, int timeoutMs = kStepTimeoutMs) {
        const std::optional<FakeRequest> request =
            m_walk->waitForRequest(expected, m_stepMark, timeoutMs);
        if (!request)
            problem("no request to " + expected.describe());
        return request;
    }
    // Clicks until the request comes: a screen takes no choice while it loads.
    void clickFor(const QString &name, const Expected &expected) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            command("click " + name);
            if (m_walk->waitForRequest(expected, m_stepMark, 1000))
                return;
        }
        expect(expected, 0);
    }
    // The picture of the step, "NN-<step>.png".
    void shot() {
        const QString path = QStringLiteral("%1/%2-%3.png")
                                 .arg(walkFolder())
                                 .arg(m_stepNumber, 2, 10, QLatin1Char('0'))
                                 .arg(m_step);
        QTest::qWait(300); // the last answers drawn
        command("shot " + path);
    }

private slots:
    void initTestCase() {
#ifndef VYRO_TEST_HOOKS
        QSKIP("drives the client through its test hooks: configure with -DVYRO_TEST_HOOKS=ON "
              "(./test.sh does)");
#endif
        QDir(walkFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(walkFolder()));
    }

    // The walk's leak check passes over what unloaded system libraries left, and nothing else.
    void onlyLeaksOfUnloadedLibrariesAreLeftOut() {
        const QString report =
            QStringLiteral("==1==ERROR: LeakSanitizer: detected memory leaks\n\n"
                           "Indirect leak of 56 byte(s) in 1 object(s) allocated from:\n"
                           "    #0 0x7f in __interceptor_malloc asan_malloc_linux.cpp:69\n"
                           "    #1 0x7f13794bc8e0  (<unknown module>)\n\n"
                           "Direct leak of 16 byte(s) in 1 object(s) allocated from:\n"
                           "    #0 0x7f in operator new(unsigned long) asan_new_delete.cpp:95\n"
                           "    #1 0x55 in HttpTask::begin() src/platform/HttpTask.cpp:80\n"
                           "    #2 0x7f13794bc8e0  (<unknown module>)\n\n"
                           "Indirect leak of 80 byte(s) in 2 object(s) allocated from:\n"
                           "    #0 0x7f in __interceptor_realloc asan_malloc_linux.cpp:85\n"
                           "    #1 0x7f08 (/lib/x86_64-linux-gnu/libSDL2-2.0.so.0+0xa1fc1)\n\n"
                           "SUMMARY: AddressSanitizer: 152 byte(s) leaked in 4 allocation(s).\n");
        QCOMPARE(leaksThatCanBeOurs(report),
                 (QStringList{"leak of 16 byte(s) in 1 object(s) allocated from:",
                              "leak of 80 byte(s) in 2 object(s) allocated from:"}));
        QVERIFY(leaksThatCanBeOurs(QStringLiteral("no report")).isEmpty());
    }

    void walkThroughEveryScreen() {
        m_walk = std::make_unique<Walk>();
        QString why;
        QVERIFY2(m_walk->start(&why), qPrintable(why));
        Walk &walk = *m_walk;

        begin("home");
        QVERIFY2(walk.waitForEvent("window shown"), walk.errors().constData());
        expect({"/v1/channel/getMinorList"});
        expect({"/v1/channel/getMinorDetail"});
        expect({"/poster/"});
        shot();

        begin("channel-panel");
        command("click 全部频道");
        expect({"/v1/channel/getMajorList"});
        expect({"/v2/channel/getTreeList", {{"channelId", "2"}}});
        // The tree's top level comes in two pages: the second as it scrolls to its end.
        const Expected secondPage{"/v2/channel/getTreeList",
                                  {{"channelId", "2"}, {"pageCount", "2"}}};
        QTest::qWait(1000);
        for (int turn = 0; turn < 12 && !walk.waitForRequest(secondPage, m_stepMark, 300); ++turn)
            command("wheel ChannelTreeOutlineView -360");
        expect(secondPage);
        QTest::qWait(700); // the panel has slid in
        shot();
        command("click 全部频道");

        begin("template-play");
        // A click on the picture above the poster's title.
        command("clickat 星河旅人 120 -50");
        expect({"/v2/video/getSource"});
        expect({"/dispatch/vod/"});
        expect({"/media/"});
        if (!walk.waitForEvent("player play"))
            problem("the video does not play");
        shot();

        begin("definition");
        command("click definition");
        command("click 超清");
        expect({"/dispatch/vod/1080p"});
        shot();

        begin("fullscreen-in");
        command("click full");
        QTest::qWait(1000);
        if (!query("state MainWindow").value_or(QString()).contains("fullscreen=1"))
            problem("the window is not full screen");
        shot();
        begin("fullscreen-out");
        command("click full");
        QTest::qWait(1000);
        if (!query("state MainWindow").value_or(QString()).contains("fullscreen=0"))
            problem("the window is still full screen");
        shot();

        begin("related");
        command("click assemble");
        expect({"/v1/video/getRelative"});
        shot();

        begin("live");
        command("live 501 1");
        expect({"/v2/live/getSource", {{"cameraId", "1"}}});
        expect({"/v2/live/getList"});
        expect({"/live/index.m3u8"});
        QTest::qWait(1000);
        // A click on the camera's picture, left of its name.
        command("clickat 第二机位 -60 10");
        expect({"/v2/live/getSource", {{"cameraId", "2"}}});
        shot();

        begin("search-typing");
        command("click TopPanelView");
        QTest::qWait(500); // the box selects the word it shows
        command("type 星河");
        expect({"/v1/search/getAutoComplete"});
        command("key Return");
        expect({"/v1/search/getResult", {{"keywords", "星河"}}});
        shot();

        begin("search-hotword");
        // The emptied box offers the hot words; one of them searches.
        command("click fork");
        command("click TopPanelView");
        QTest::qWait(500);
        command("click 美食");
        expect({"/v1/search/getResult", {{"keywords", "美食"}}});
        shot();

        begin("search-grid");
        // The grid of other videos pages as it scrolls to its end.
        const Expected gridPage{"/v1/search/getResult", {{"pageCount", "2"}}};
        for (int turn = 0; turn < 30 && !walk.waitForRequest(gridPage, m_stepMark, 300); ++turn)
            command(turn < 10 ? "wheel SearchResultList -960"
                              : "wheel LibViewTableView@SearchViewController -480");
        expect(gridPage);
        clickFor("其他@SearchViewController", {"/v1/search/getResult", {{"areaId", "9"}}});
        QTest::qWait(1000); // the empty answer shown
        shot();

        begin("catalogue");
        command("click 首页");
        command("click 电影");
        expect({"/v1/channel/getLibraryCategories"});
        expect({"/v1/channel/getLibraryList", {{"libId", "3"}}});
        command("click 最热");
        expect({"/v1/channel/getLibraryList", {{"orderType", "hot"}}});
        clickFor("其他@LibViewController", {"/v1/channel/getLibraryList", {{"areaId", "10"}}});
        shot();

        begin("login-refused");
        command("click 用户");
        command("click userNameText");
        command("type walker");
        command("click passwordText");
        command("type wrong-password");
        command("click loginBtn");
        expect({"/v1/user/login"});
        QTest::qWait(1000);
        if (!query("state errorText")
                 .value_or(QString())
                 .contains(FakeSignIn::WrongPasswordMessage))
            problem("the refusal is not shown");
        shot();

        begin("login");
        command("click passwordText");
        command("key Ctrl+A");
        command("key Backspace");
        command("type " + kPassword);
        command("click loginBtn");
        expect({"/v1/user/login"});
        if (!walk.waitForGone("UserLoginWindow"))
            problem("the login window stays open");
        shot();

        begin("user-popover");
        // A sign-in opens the popover by itself; the user button opens it again.
        if (!walk.command("state 退出登录", 3000)) {
            command("click 用户");
        }
        if (!walk.command("state 退出登录"))
            problem("the user popover does not show");
        shot();

        begin("sign-out");
        command("click 退出登录");
        expect({"/v1/user/logout"});
        shot();

        begin("play-records");
        command("click 播放记录");
        command("hover 演示影片");
        command("click PlayRecordPlay");
        expect({"/v2/video/getSource"});
        shot();
        command("click 播放记录");
        QTest::qWait(500);
        command("hover PlayRecordCell");
        command("click PlayRecordDelete");
        QTest::qWait(500);
        shot();
        command("click 播放记录");

        begin("help");
        command("trigger 帮助与反馈");
        expect({"/v1/helper/feedback"});
        QTest::qWait(500);
        shot();
        command("click 关闭");

        begin("update-check");
        command("trigger 检查更新…");
        expect({"/v1/detect/update"});
        if (!walk.command("state UpdateVersionWindow"))
            problem("the update window does not show");
        QTest::qWait(500);
        shot();
        command("click 以后再说");

        begin("quit");
        const qint64 rss = residentKb(walk.pid());
        // bench/run-all picks this line up.
        qInfo().noquote() << QStringLiteral("walkthrough resident memory: %1 MB")
                                 .arg(double(rss) / 1024.0, 0, 'f', 1);
        command("quit");
        const bool ended = QTest::qWaitFor([&] { return !walk.running(); }, 60000);
        // The client's whole error output stays beside the pictures.
        const QString log = walkFolder() + "/client-stderr.log";
        ClientBundle::writeFile(log, walk.errors());
        QByteArray requests;
        for (const FakeRequest &request : walk.service().requests())
            requests += request.requestLine + '\n';
        ClientBundle::writeFile(walkFolder() + "/requests.log", requests);
        if (!ended)
            problem("the client did not quit");
        else if (const QString exit = walk.exitProblem(); !exit.isEmpty())
            problem(exit + " (" + log + ")");
        const QString err = QString::fromUtf8(walk.errors());
        static const QRegularExpression sanitizer(
            QStringLiteral("ERROR: AddressSanitizer|runtime error:"));
        if (sanitizer.match(err).hasMatch())
            problem("a sanitizer report (" + log + ")");
        if (const QStringList leaks = leaksThatCanBeOurs(err); !leaks.isEmpty())
            problem("leaks: " + leaks.join("; ") + " (" + log + ")");
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join('\n')));
    }
};

// Posters are drawn with fonts, which need a GUI application.
VYRO_TEST_MAIN(TestWalkthrough)
#include "tst_walkthrough.moc"
