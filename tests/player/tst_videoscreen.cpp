// The VOD screen on the player tab: the display kept awake from its appearance to its
// disappearance (a fake screen saver on a bus of the test's own), the related-video panel
// sliding in and out on the playback view's screen events, on a video started from
// outside, on full screen and on its retract button, a choice in the panel, following the
// next video, and leaving the player, whose idle page then shows the video just left.
#include "ScriptedPlayer.h"

#include "player/LiveViewController.h"
#include "player/PlayerDefaultViewController.h"
#include "player/PlayerRecordView.h"
#include "player/PlayerViewController.h"
#include "player/QKVideoPlayer.h"
#include "player/VideoView.h"
#include "player/VideoViewController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "account/VyroTVPlayRecords.h"
#include "browse/VideoAssembleViewController.h"
#include "platform/DisplaySleepAssertion.h"
#include "platform/NotificationBus.h"
#include "support/FakeScreenSaver.h"
#include "support/FakeService.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/RowListView.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The panel asks this path once its slide in has ended, so the number of requests for it also
// tells whether a slide in was completed.
const char *kRelativePath = "/v1/video/getRelative";
// Slides run at a fifth of their real length. Waits for the length of a slide multiply
// kSlideMilliseconds by this same factor, so they follow a change made here.
constexpr double kVideoSlideScale = 0.2;

// Takes the place of the main window and writes down that the player asked to go back, which the
// test of leaving reads.
class VideoScreenAccess : public MainWindowAccess {
public:
    QStringList calls;
    void backFromPlayer() override { calls << "back"; }
};

// Builds the body answered for kRelativePath, one row for an id and in the order given, so an id's
// place in the list is its row in the panel: of "1", "2", "3", video "2" is row 1. The ids go into
// the JSON unescaped, so keep them to plain digits.
QByteArray related(const QStringList &ids) {
    QByteArrayList rows;
    for (const QString &id : ids)
        rows << R"({"type":"single","templateData":[{"videoId":")" + id.toUtf8() +
                    R"(","videoName":"n"}]})";
    return R"({"err_code":200,"err_msg":"","data":[)" + rows.join(',') + "]}";
}

} // namespace

// The service and the bus live for the whole run, while init() makes a new saver and new bus
// connections for every test. The tests work on a real tab and read the outcome from the saver's
// log, the service's request log and the panel's position.
class TestVideoScreen : public QObject {
    Q_OBJECT
    FakeService m_service;
    PrivateBus m_bus;
    std::unique_ptr<FakeScreenSaver> m_saver;
    VideoScreenAccess m_access;
    // Number used in the names of the bus connections; it goes up by one with each init().
    int m_connections = 0;
    // The log of scripted media cores, which go after the test that made them.
    QStringList m_coreLog;

    // The position checks count on this size: 1000 is the x where a slide in starts and 600 the
    // height the panel is centred in. The caller holds the tab, and letting it go ends the test's
    // screen as well.
    std::shared_ptr<PlayerViewController> openTab() {
        auto tab = CocoaBaseViewController::create<PlayerViewController>();
        tab->view()->resize(1000, 600);
        tab->view()->show();
        return tab;
    }
    // The pointer is borrowed from the tab. Once the tab has switched to its live or idle page the
    // screen may be freed, so tests that look at it later hold a weak reference.
    VideoViewController *playOn(PlayerViewController &tab, const QString &id) {
        tab.switchVideoViewController(id);
        return tab.videoViewController();
    }
    // Null while the screen has no panel, so callers check the result before they use it.
    static QWidget *panelView(VideoViewController *screen) {
        return screen->videoAssembleVC() ? screen->videoAssembleVC()->view() : nullptr;
    }
    // Opens the panel with the playback view's panel event and waits out the slide.
    static bool openPanel(VideoViewController *screen) {
        // The event is a toggle: sent to an open panel it starts the slide out. Call this on a
        // screen whose panel is closed.
        screen->playerControlEvent(PlayerScreenEventPanel, {});
        // The panel exists from the first moment of its slide, so its existence alone would end
        // the wait too early; the slide must be over as well.
        return QTest::qWaitFor(
            [screen] { return screen->videoAssembleVC() && !screen->animating(); }, 3000);
    }
    // Closed means that the screen has let go of its panel controller. It is also true at once for
    // a screen that never had a panel, so it proves a closing only after the panel was there.
    static bool waitClosed(VideoViewController *screen) {
        return QTest::qWaitFor([screen] { return !screen->videoAssembleVC(); }, 3000);
    }

private slots:
    void initTestCase() {
        // The service comes first because its base URL is known only once it runs, and the bus
        // must be up before init() connects to it.
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        QVERIFY(m_bus.start());
        MainWindowAccess::setShared(&m_access);
        VideoViewController::setSlideScale(kVideoSlideScale);
    }
    void init() {
        m_service.clearLog();
        // Sources never answer: the screen's own behaviour is what is watched here.
        m_service.route("GET", "/v2/video/getSource", FakeResponse::hanging());
        // Three rows, so videos "1", "2" and "3" are rows 0, 1 and 2 in every test that checks a
        // row or clicks on one.
        m_service.route("GET", kRelativePath, FakeResponse::json(related({"1", "2", "3"})));
        // Tests count requests from zero, so nothing kept from an earlier test may stand in for
        // one.
        JsonDataCache::singleton().clear();
        m_access.calls.clear();
        // A new saver starts with an empty log and hands out 100 as its first id; the expected
        // call lists rely on both.
        m_saver = std::make_unique<FakeScreenSaver>();
        QVERIFY(m_saver->registerOn(m_bus.connect(QStringLiteral("saver%1").arg(m_connections))));
        // The number goes up here and not at the saver's connection, so both sides of one test
        // share it: saver0 with client0, then saver1 with client1. The saver is registered before
        // the client gets its bus, so it is there for the first call.
        DisplaySleepAssertion::setBus(
            m_bus.connect(QStringLiteral("client%1").arg(m_connections++)));
    }
    void cleanup() {
        // The test's screens have gone: their assertions are given back to this saver.
        QTRY_VERIFY(m_saver->held.isEmpty());
        // Reached once nothing is held any more: a saver taken away earlier would miss a release
        // still on its way over the bus.
        m_saver.reset();
    }

    // Compares the whole log of the saver, so a call too many fails the test just as a missing one
    // does.
    void displayStaysAwakeWhileTheScreenIsShown() {
        auto tab = openTab();
        VideoViewController *screen = playOn(*tab, "1");
        QTRY_COMPARE(m_saver->calls, QStringList{"Inhibit VyroTV/Play For Video -> 100"});
        QTRY_COMPARE(screen->sleepSuccess(), 0);
        QCOMPARE(screen->assertionSleepID(), 100u);
        // The next video keeps the same screen and the same assertion.
        playOn(*tab, "2");
        // A call that must not come cannot be waited for, so the test gives it 100 ms and then
        // checks that the log has not grown.
        QTest::qWait(100);
        QCOMPARE(m_saver->calls.size(), 1);
        // The live screen that replaces it holds one of its own.
        tab->switchLiveViewController(4, 0);
        // The order counts too: 100 is given back before the live screen is granted 101.
        QTRY_COMPARE(m_saver->calls,
                     (QStringList{"Inhibit VyroTV/Play For Video -> 100", "UnInhibit 100",
                                  "Inhibit VyroTV/Play For Video -> 101"}));
    }

    void aScreenGoneBeforeTheAnswerStillLetsTheDisplaySleep() {
        // The answer is still 300 ms away when the screen is replaced, so the id to release is not
        // known at that moment. The release of 100 can follow only after the answer has come.
        m_saver->answerDelayMs = 300;
        auto tab = openTab();
        playOn(*tab, "1");
        tab->switchDefaultViewController();
        QTRY_COMPARE(m_saver->calls,
                     (QStringList{"Inhibit VyroTV/Play For Video -> 100", "UnInhibit 100"}));
    }

    void aRefusedAssertionIsNeverReleased() {
        m_saver->refuse = true;
        auto tab = openTab();
        VideoViewController *screen = playOn(*tab, "1");
        QTRY_COMPARE(screen->sleepSuccess(), DisplaySleepAssertion::kFailed);
        tab->switchDefaultViewController();
        QTest::qWait(150);
        // The refused request is itself in the log, hence 1; a release would make it 2.
        QCOMPARE(m_saver->calls.size(), 1);
    }

    void panelSlidesInFromTheRightThenAsks() {
        auto tab = openTab();
        VideoViewController *screen = playOn(*tab, "2");
        screen->playerControlEvent(PlayerScreenEventPanel, {});
        QVERIFY(screen->animating());
        // Guarded, because closing may delete the widget; the last check accepts a deleted panel
        // as well as a hidden one.
        QPointer<QWidget> panel = panelView(screen);
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), screen->view());
        // It starts just past the right edge, vertically centred.
        QCOMPARE(panel->pos(), QPoint(1000, (600 - panel->height()) / 2));
        // A second press while it slides is ignored; nothing is asked before the end.
        screen->playerControlEvent(PlayerScreenEventPanel, {});
        QCOMPARE(m_service.requests(kRelativePath).size(), 0);
        QTRY_VERIFY(!screen->animating());
        // At rest the panel keeps 6 pixels from the right edge: one 300 wide would stand at x =
        // 1000 - 300 - 6 = 694.
        QCOMPARE(panel->pos(), QPoint(1000 - panel->width() - 6, (600 - panel->height()) / 2));
        QVERIFY(m_service.waitForRequest(kRelativePath));
        QCOMPARE(m_service.lastRequest(kRelativePath)->queryItem("vid"), QStringLiteral("2"));
        // Video "2" is the second row of the answer, so row 1 is marked, once the answer has been
        // read.
        QTRY_COMPARE(screen->videoAssembleVC()->currentRow(), 1);

        // The playback view moved on to the next video: the panel's mark follows.
        screen->videoView()->playVideoById("3");
        screen->playerControlEvent(PlayerScreenEventNextVideo, {});
        QCOMPARE(screen->videoAssembleVC()->currentRow(), 2);

        screen->playerControlEvent(PlayerScreenEventPanel, {});
        QVERIFY(screen->animating());
        QVERIFY(waitClosed(screen));
        QVERIFY(!panel || !panel->isVisible());
    }

    // A resize of the window, also during the slide, keeps the panel at its inset from
    // the right edge and centred.
    void panelKeepsItsPlaceWhenTheWindowIsResized() {
        auto tab = openTab();
        VideoViewController *screen = playOn(*tab, "1");
        QWidget *window = tab->view();
        screen->playerControlEvent(PlayerScreenEventPanel, {});
        QPointer<QWidget> panel = panelView(screen);
        QVERIFY(panel);
        // Comes while the slide in is under way, whose target was worked out for a window of 1000
        // by 600.
        window->resize(1300, 700);
        // Reads the panel's size at the time of the call, so the expected place stays right if the
        // panel's size changes with the window.
        auto placeIn = [&panel](QSize size) {
            return QPoint(size.width() - panel->width() - 6, (size.height() - panel->height()) / 2);
        };
        QTRY_VERIFY(!screen->animating());
        QCOMPARE(panel->pos(), placeIn({1300, 700}));
        // One size larger than the 1300 by 700 before it, then one smaller, so the panel has to
        // move both ways.
        for (const QSize size : {QSize(1600, 900), QSize(700, 400)}) {
            window->resize(size);
            QTRY_COMPARE(panel->pos(), placeIn(size));
        }
    }

    // The words are matched one by one in the test, whose last branch takes whatever is left. A
    // new row needs a branch of its own, or it runs as a video from outside.
    void panelClosesOnOutsideVideosFullScreenAndItsButtons_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("definition button") << "definition";
        QTest::newRow("volume button") << "volume";
        QTest::newRow("retract button") << "retract";
        QTest::newRow("entering full screen") << "enter";
        QTest::newRow("leaving full screen") << "exit";
        QTest::newRow("a video from outside") << "play";
    }
    void panelClosesOnOutsideVideosFullScreenAndItsButtons() {
        QFETCH(QString, trigger);
        auto tab = openTab();
        VideoViewController *screen = playOn(*tab, "1");
        QVERIFY(openPanel(screen));
        if (trigger == "definition")
            screen->playerControlEvent(PlayerScreenEventDefinition, {});
        else if (trigger == "volume")
            screen->playerControlEvent(PlayerScreenEventVolume, {});
        else if (trigger == "retract")
            screen->videoAssembleVC()->retractbuttonAction();
        else if (trigger == "enter")
            NotificationBus::shared().post(MainWindowAccess::kWillEnterFullScreen);
        else if (trigger == "exit")
            NotificationBus::shared().post(MainWindowAccess::kWillExitFullScreen);
        else
            tab->switchVideoViewController("9");
        // Checked without waiting: the trigger must have started the slide by the time it returns.
        QVERIFY(screen->animating());
        QVERIFY(waitClosed(screen));
        // Closing the panel leaves the video alone; only the row that plays "9" changes it.
        QCOMPARE(screen->videoId(), trigger == "play" ? QStringLiteral("9") : QStringLiteral("1"));
        // Without a panel they do nothing.
        NotificationBus::shared().post(MainWindowAccess::kWillEnterFullScreen);
        screen->playerControlEvent(PlayerScreenEventVolume, {});
        QVERIFY(!screen->animating());
    }

    void aChoiceInThePanelPlaysWithThePanelOpen() {
        auto tab = openTab();
        VideoViewController *screen = playOn(*tab, "1");
        QVERIFY(openPanel(screen));
        VideoAssembleViewController *panel = screen->videoAssembleVC();
        // The rows come with the answer to the panel's request, so the click has to wait for them.
        QTRY_COMPARE(panel->tableView()->numberOfRows(), 3);
        RowListView *list = panel->tableView();
        // rectOfRow() counts from the top of the whole list and the click from the top of the
        // visible part, hence the scroll offset taken off. Row 2 is video "3".
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(250, int(list->rectOfRow(2).center().y() - list->scrollY())));
        QCOMPARE(screen->videoId(), QStringLiteral("3"));
        // Waits out a full slide and 50 ms more, so a panel that had begun to close would be gone
        // by now.
        QTest::qWait(int(VideoViewController::kSlideMilliseconds * kVideoSlideScale) + 50);
        QCOMPARE(screen->videoAssembleVC(), panel);
        QVERIFY(!screen->animating());
    }

    void aSlideOutDuringTheSlideInReplacesIt() {
        auto tab = openTab();
        VideoViewController *screen = playOn(*tab, "1");
        screen->playerControlEvent(PlayerScreenEventPanel, {});
        // Long enough for the slide in to be under way, and it must stay shorter than the scaled
        // slide, or the panel would be open and would already have asked.
        QTest::qWait(30);
        screen->playerControlEvent(PlayerScreenEventVolume, {});
        QVERIFY(waitClosed(screen));
        // Gives a slide in that was still running beside the other one time to finish and send its
        // request, which the count below would show.
        QTest::qWait(int(VideoViewController::kSlideMilliseconds * kVideoSlideScale) + 50);
        // The replaced slide-in never completed: the panel asked for nothing.
        QCOMPARE(m_service.requests(kRelativePath).size(), 0);
    }

    void leavingShowsThePreviousPageAndTheIdlePage() {
        auto tab = openTab();
        VideoViewController *screen = playOn(*tab, "1");
        QVERIFY(openPanel(screen));
        // A weak reference does not keep the screen alive, so it can show that leaving frees it.
        // The plain pointer must not be used after the event below.
        std::weak_ptr<CocoaBaseViewController> gone = screen->sharedRef();
        screen->playerControlEvent(PlayerScreenEventBack, {});
        QCOMPARE(m_access.calls, QStringList{"back"});
        QVERIFY(tab->playerDefaultViewController());
        QTRY_VERIFY(gone.expired());
    }

    void theIdlePageShowsTheVideoJustLeft() {
        const QString base = m_service.baseUrl().toString();
        const QJsonObject data{
            {"videoId", "8"},
            {"videoName", "刚看过的"},
            {"videoSources", QJsonArray{QJsonObject{{"definition", 1}, {"url", "/vod?id=8"}}}},
            {"videoDomains", QJsonArray{base + "/dispatch"}}};
        // Takes the place of the hanging route from init(), as this test needs a video that really
        // plays; init() sets the hanging one again for the next test.
        m_service.route(
            "GET", "/v2/video/getSource",
            FakeResponse::json(
                QJsonDocument(QJsonObject{{"err_code", 200}, {"data", data}}).toJson()));
        // The dispatch domain and the source's url join to /dispatch/vod?id=8, and the address in
        // "info" is the stream the core then opens.
        m_service.routePrefix(
            "GET", "/dispatch/",
            FakeResponse::json(
                QJsonDocument(QJsonObject{{"info", base + "/media/8.mp4?"}}).toJson()));
        ScriptedPlayer *core = nullptr;
        // The engine owns the core and the test keeps a plain pointer to drive it. The lambda
        // writes to a local variable, so the factory is taken back once the screen has been left.
        QKVideoPlayer::setPlayerFactory([&] {
            auto made = std::make_unique<ScriptedPlayer>(&m_coreLog);
            core = made.get();
            return made;
        });
        // With the stored records emptied too, the first tile can only come from the video played
        // here.
        VyroTVPlayRecords::singleton().clear();
        VyroTVPlayRecords::singleton().save();

        auto tab = openTab();
        VideoViewController *screen = playOn(*tab, "8");
        QTRY_VERIFY(core && core->openCount == 1);
        // The duration and the time are set before ready(), which starts the playing.
        core->loaded(120);
        core->time = 30;
        core->ready();
        QKVideoPlayer *engine = screen->videoView()->videoPlayer();
        QCOMPARE(engine->state(), int(QKVideoPlayerStatePlaying));
        // The tick is sent by hand: it reports 30 of the 120 seconds before the player is left.
        engine->periodicTimeObserver(30);
        screen->playerControlEvent(PlayerScreenEventBack, {});
        QKVideoPlayer::setPlayerFactory(nullptr);

        PlayerDefaultViewController *idle = tab->playerDefaultViewController();
        QVERIFY(idle);
        QVERIFY(idle->noRecord()->isHidden());
        // With no tiles value(0) gives an empty one, whose null view fails the next check without
        // a read out of range.
        const auto tile = idle->playerRecordView()->tiles().value(0);
        QVERIFY(tile.view && !tile.view->isHidden());
        QCOMPARE(tile.name->text(), QString("刚看过的"));
    }
};

VYRO_TEST_MAIN(TestVideoScreen)
#include "tst_videoscreen.moc"
