// A user's walk through the whole client: the real program (built with its test hooks and
// the sanitizers) against the demo catalogue, driven through its command channel from the
// home page to the manual update check. Every step asks for what the user does (a click,
// keys, a menu item) and waits for the requests that must reach the service; a picture of
// the windows after each step is kept under <build>/walkthrough/. The walk fails on a step
// whose request never comes, on a crash, on a sanitizer's report, or on an unclean quit.
#include "DemoClient.h"

#include "support/ProcessRunner.h"
#include "support/ResidentMemory.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QString walkFolder() {
    return QDir(ProcessRunner::binaryDir()).absoluteFilePath(QStringLiteral("walkthrough"));
}

} // namespace

class TestWalkthrough : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoWalk::DemoClient> m_walk;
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
        problem("\"" + command +
                "\" was not carried out (the client answered: " + m_walk->lastAnswer() + ")");
        return false;
    }
    std::optional<QString> query(const QString &command) {
        const std::optional<QString> result = m_walk->command(command);
        if (!result)
            problem("\"" + command + "\" was not answered");
        return result;
    }
    // Asks the main window's state until it says `what` (a switch of full screen makes the
    // window's surface again, which a loaded machine can take seconds over).
    bool becomesState(const QString &what) {
        return QTest::qWaitFor(
            [&] {
                const std::optional<QString> state =
                    m_walk->command(QStringLiteral("state MainWindow"));
                return state && state->contains(what);
            },
            DemoWalk::kStepTimeoutMs);
    }
    // Asks for the widget named `name` until it shows, for up to `timeoutMs`.
    bool shows(const QString &name, int timeoutMs) {
        return QTest::qWaitFor(
            [&] {
                const std::optional<QString> state = m_walk->command("state " + name);
                return state && state->contains(QStringLiteral("visible=1"));
            },
            timeoutMs);
    }
    // Waits for a request made since the step began.
    std::optional<FakeRequest> expect(const DemoWalk::Expected &expected,
                                      int timeoutMs = DemoWalk::kStepTimeoutMs) {
        const std::optional<FakeRequest> request =
            m_walk->waitForRequest(expected, m_stepMark, timeoutMs);
        if (!request)
            problem("no request to " + expected.describe());
        return request;
    }
    // Clicks until the request comes: a screen takes no choice while it loads.
    void clickFor(const QString &name, const DemoWalk::Expected &expected) {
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
        VYRO_SKIP_WITHOUT_TEST_HOOKS();
        QDir(walkFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(walkFolder()));
    }

    // The walk's leak check passes over what unloaded system libraries left (the GL
    // driver's two blocks, whatever library is named where its code was), and nothing else.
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
                           "Direct leak of 56 byte(s) in 1 object(s) allocated from:\n"
                           "    #0 0x7f in __interceptor_calloc asan_malloc_linux.cpp:77\n"
                           "    #1 0x7fb1  (/usr/lib/x86_64-linux-gnu/libpango-1.0.so.0+0xadd3)\n\n"
                           "Indirect leak of 56 byte(s) in 1 object(s) allocated from:\n"
                           "    #0 0x7f in __interceptor_calloc asan_malloc_linux.cpp:77\n"
                           "    #1 0x7fe8  (/work/build/VyroTV+0x398edaf)\n\n"
                           "Indirect leak of 80 byte(s) in 2 object(s) allocated from:\n"
                           "    #0 0x7f in __interceptor_realloc asan_malloc_linux.cpp:85\n"
                           "    #1 0x7f08 (/lib/x86_64-linux-gnu/libSDL2-2.0.so.0+0xa1fc1)\n\n"
                           "SUMMARY: AddressSanitizer: 264 byte(s) leaked in 6 allocation(s).\n");
        QCOMPARE(DemoWalk::leaksThatCanBeOurs(report),
                 (QStringList{"leak of 16 byte(s) in 1 object(s) allocated from:",
                              "leak of 80 byte(s) in 2 object(s) allocated from:"}));
        QVERIFY(DemoWalk::leaksThatCanBeOurs(QStringLiteral("no report")).isEmpty());
    }

    void walkThroughEveryScreen() {
        m_walk = std::make_unique<DemoWalk::DemoClient>();
        QString why;
        QVERIFY2(m_walk->start(&why), qPrintable(why));
        DemoWalk::DemoClient &walk = *m_walk;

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
        const DemoWalk::Expected secondPage{"/v2/channel/getTreeList",
                                            {{"channelId", "2"}, {"pageCount", "2"}}};
        QTest::qWait(1000);
        for (int turn = 0; turn < 12 && !walk.waitForRequest(secondPage, m_stepMark, 300); ++turn)
            if (!command("wheel ChannelTreeOutlineView -360"))
                break;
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
        if (!becomesState(QStringLiteral("fullscreen=1")))
            problem("the window is not full screen");
        shot();
        begin("fullscreen-out");
        command("click full");
        if (!becomesState(QStringLiteral("fullscreen=0")))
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
        // The box takes the keys once it has the focus, which a loaded machine may give it
        // late: clicked again, its text replaced, until the typing asks for completions.
        for (int attempt = 0; attempt < 5; ++attempt) {
            command("click TopPanelView");
            QTest::qWait(500); // the box selects the word it shows
            command("key Ctrl+A");
            command("type 星河");
            if (walk.waitForRequest({"/v1/search/getAutoComplete"}, m_stepMark, 4000))
                break;
        }
        expect({"/v1/search/getAutoComplete"});
        command("key Return");
        expect({"/v1/search/getResult", {{"keywords", "星河"}}});
        shot();

        begin("search-hotword");
        // The emptied box offers the hot words; one of them searches. A loaded machine may
        // show the list late: the box is clicked again until the word shows.
        command("click fork");
        command("click TopPanelView");
        for (int attempt = 0; attempt < 5 && !shows("美食", 4000); ++attempt)
            m_walk->command("click TopPanelView");
        command("click 美食");
        expect({"/v1/search/getResult", {{"keywords", "美食"}}});
        shot();

        begin("search-grid");
        // The grid of other videos pages as it scrolls to its end.
        const DemoWalk::Expected gridPage{"/v1/search/getResult", {{"pageCount", "2"}}};
        // A list that is not there ends the turns (a report, not the test's time run out).
        for (int turn = 0; turn < 30 && !walk.waitForRequest(gridPage, m_stepMark, 300); ++turn)
            if (!command(turn < 10 ? "wheel SearchResultList -960"
                                   : "wheel LibViewTableView@SearchViewController -480"))
                break;
        expect(gridPage);
        clickFor("其他@SearchViewController", {"/v1/search/getResult", {{"areaId", "9"}}});
        QTest::qWait(1000); // the empty answer shown
        shot();

        begin("catalogue");
        command("click 首页");
        // A loaded machine may still be laying the page out when the first click comes.
        clickFor("电影", {"/v1/channel/getLibraryCategories"});
        expect({"/v1/channel/getLibraryList", {{"libId", "3"}}});
        clickFor("最热", {"/v1/channel/getLibraryList", {{"orderType", "hot"}}});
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
        command("type " + DemoWalk::kPassword);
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
        // The popover lays its rows out anew when a record changes (the video that just
        // started writes its own, late on a loaded machine), which takes the pointer's hover
        // off the row: the row is pointed at again until its delete button takes the click.
        if (!QTest::qWaitFor(
                [&] {
                    return m_walk->command("hover PlayRecordCell", 2000).has_value() &&
                           m_walk->command("click PlayRecordDelete", 1000).has_value();
                },
                DemoWalk::kStepTimeoutMs))
            problem("the record's delete button never took a click (the client answered: " +
                    m_walk->lastAnswer() + ")");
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
        const qint64 rss = residentKiB(walk.pid());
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
        for (const QString &report : DemoWalk::sanitizerProblems(QString::fromUtf8(walk.errors())))
            problem(report + " (" + log + ")");
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join('\n')));
    }
};

// Posters are drawn with fonts, which need a GUI application.
VYRO_TEST_MAIN(TestWalkthrough)
#include "tst_walkthrough.moc"
