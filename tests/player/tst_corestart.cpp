// A media core starts on a thread of its own, and the main thread never waits for a start
// it does not need: leaving the player right after the click that started a video returns
// while the core is still starting (its start held back here), and the core, dropped, is
// destroyed by its start's thread. A quit during a start waits for it and ends cleanly.
#include "HeadlessMpv.h"
#include "PlayerRig.h"
#include "player/MpvPlayer.h"
#include "player/PlayerDefaultViewController.h"
#include "player/PlayerViewController.h"
#include "player/QKVideoPlayer.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerView.h"
#include "player/VideoView.h"
#include "player/VideoViewController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/HttpTask.h"
#include "uikit/MainWindowAccess.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/PointerEvents.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

namespace {
class LeavingAccess : public MainWindowAccess {
public:
    int backs = 0;
    void backFromPlayer() override { ++backs; }
};

// Holds every core's start until opened. Should nothing open it (a main thread that waits
// for the start could not), it opens itself after a while, so that such a test fails
// rather than hangs.
class StartGate {
public:
    static constexpr std::chrono::seconds kSelfOpening{10};

    void hold() {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, kSelfOpening, [this] { return m_open; }))
            m_open = true;
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    bool isOpen() {
        std::lock_guard lock(m_mutex);
        return m_open;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};
} // namespace

class TestCoreStart : public QObject {
    Q_OBJECT
    FakeService m_service;
    LeavingAccess m_access;

private slots:
    void initTestCase() {
        MpvPlayer::setDefaultOptions(headlessMpvOptions(5));
        // The source never answers: nothing asks for the core before the user leaves.
        m_service.route("GET", "/v2/video/getSource", FakeResponse::hanging());
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        MainWindowAccess::setShared(&m_access);
    }

    // The click brings the VOD screen up and its core starts; Back, clicked through the
    // window, returns to the idle page and the screen and its engine go while the start is
    // still held back.
    void leavingRightAfterTheClickDoesNotWaitForTheStart() {
        StartGate gate;
        MpvPlayer::setStartHold([&gate] { gate.hold(); });
        auto noHold = qScopeGuard([] { MpvPlayer::setStartHold(nullptr); });
        auto tab = CocoaBaseViewController::create<PlayerViewController>();
        QWidget *window = tab->view();
        window->resize(1000, 600);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));

        tab->switchVideoViewController("7");
        VideoViewController *screen = tab->videoViewController();
        QVERIFY(screen);
        QPointer<QKVideoPlayer> engine = screen->videoView()->videoPlayer();
        QVERIFY(engine);
        QCOMPARE(MpvPlayer::startsUnderWay(), 1);
        VideoControlView *bar = screen->videoView()->playerView()->controlView();
        PointerEvents::clickThroughWindow(bar->back());
        QCOMPARE(m_access.backs, 1);
        QVERIFY(tab->playerDefaultViewController());
        // The engine goes from the event loop, its core with it.
        QTRY_VERIFY(engine.isNull());
        QVERIFY2(!gate.isOpen(), "the main thread waited for the core's start");

        // Let go, the start ends on its thread, which destroys the core it made.
        gate.open();
        QTRY_COMPARE_WITH_TIMEOUT(MpvPlayer::startsUnderWay(), 0, 20000);
    }

    // A stream the engine opens while its core still starts (the click came while the
    // library loaded) is not waited for on the main thread: the load goes once the start
    // is over, and the video plays.
    void aStreamOpenedDuringTheStartGoesOnceItIsOver() {
        const QString clip = MediaFixtures::clip(4.0);
        QVERIFY2(!clip.isEmpty(), qPrintable(MediaFixtures::lastError()));
        FakeService server;
        server.route("GET", "/clip.mp4", FakeResponse::file(clip, "video/mp4"));
        QVERIFY(server.start());
        StartGate gate;
        MpvPlayer::setStartHold([&gate] { gate.hold(); });
        auto noHold = qScopeGuard([] { MpvPlayer::setStartHold(nullptr); });

        QStringList log;
        RecordingTrack track(&log);
        track.url = server.url("/clip.mp4");
        QKVideoPlayer engine;
        engine.loadVideoWithTrack(&track);
        QCoreApplication::processEvents();
        QVERIFY2(!gate.isOpen(), "the main thread waited for the core's start");
        QCOMPARE(server.requestCount("/clip.mp4"), 0);
        QCOMPARE(engine.state(), int(QKVideoPlayerStateLoading));

        gate.open();
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 20000);
        QCOMPARE(server.requestCount("/clip.mp4") > 0, true);
        QVERIFY2(!log.join(',').contains("error"), qPrintable(log.join(',')));
    }

    // The client quits while a core's start is held back, which goes on as the event loop
    // ends: the quit waits for it, and the process ends with status 0, no start left under
    // way and nothing for the sanitizers to say.
    void quittingDuringAStartEndsCleanly() {
        ProcessRunner helper(ProcessRunner::helperPath("player_helper_corequit"));
        QTemporaryDir home;
        helper.setHome(home.path());
        helper.setEnv("QT_QPA_PLATFORM", "offscreen");
        const ProcessResult result = helper.run({}, 60000);
        QVERIFY2(result.ok(), result.err.constData());
        QCOMPARE(result.out.trimmed(), QByteArray("starts under way at exit: 0"));
        QVERIFY2(!result.err.contains("Sanitizer") && !result.err.contains("runtime error:"),
                 result.err.constData());
    }

    void cleanupTestCase() { QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000); }
};

VYRO_TEST_MAIN(TestCoreStart)
#include "tst_corestart.moc"
