// The live screen end to end on real libmpv (no picture, no sound): a camera's source
// answer is dispatched to a live playlist of the fake service whose window slides on with
// time and never ends; the engine takes it for live, plays it and keeps playing past the
// segments it first saw, with the play and heartbeat events sent and the stop event when
// the screen goes. The demo's live channel plays the same way. After a switch to a camera
// whose source fails, the bar's stop and play, clicked through the window, reopen none of
// the camera before's streams.
#include "HeadlessMpv.h"
#include "PlaybackLook.h"
#include "player/CDNDispatchQueue.h"
#include "player/LiveControlView.h"
#include "player/LiveViewController.h"
#include "player/MpvPlayer.h"
#include "player/QKVideoPlayer.h"

#include "browse/LiveAssembleViewController.h"
#include "uikit/RowListView.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "StatisticsModel/StatisticsModel.h"
#include "platform/HttpTask.h"
#include "platform/NotificationBus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "support/FakeDirectory.h"
#include "support/FakeLiveStream.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/PointerEvents.h"
#include "support/TempHome.h"

namespace {
constexpr int kSegments = 6;
constexpr int kSegmentSeconds = 1;
} // namespace

class TestLivePlayback : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_fake;
    QString m_segments;
    QStringList m_events;

    QString base() const { return m_fake->baseUrl().toString(); }

private slots:
    void initTestCase() {
        m_segments = MediaFixtures::liveSegments(kSegments, kSegmentSeconds);
        QVERIFY2(!m_segments.isEmpty(), qPrintable(MediaFixtures::lastError()));
        MpvPlayer::setDefaultOptions(headlessMpvOptions(5));
        m_fake = std::make_unique<FakeService>();
        QVERIFY(m_fake->start());
        FakeLiveStream stream(m_segments, kSegmentSeconds);
        QCOMPARE(stream.segmentCount(), kSegments);
        stream.install(*m_fake, "/live/");
        const QJsonObject data{
            {"videoId", "501"},
            {"videoName", "演播室"},
            {"cameraId", "1"},
            {"haveList", 0},
            {"videoDomains", QJsonArray{base() + "/dispatch"}},
            {"videoSources",
             QJsonArray{QJsonObject{{"definition", 1}, {"name", "标清"}, {"url", "/cam?c=1"}}}}};
        const FakeResponse answer = FakeResponse::json(
            QJsonDocument(QJsonObject{{"err_code", 200}, {"data", data}}).toJson());
        // Camera 2's source fails.
        m_fake->route("GET", "/v2/live/getSource", [answer](const FakeRequest &request) {
            return request.queryItem("cameraId") == "2" ? FakeResponse::withStatus(500) : answer;
        });
        m_fake->route(
            "GET", "/dispatch/cam",
            FakeResponse::json(QJsonDocument(QJsonObject{{"status", "OK"},
                                                         {"info", base() + "/live/index.m3u8?c=1"}})
                                   .toJson()));
        MacJsonHttpOperationConfig::singleton().setBase_url(base());
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("G-4"), "vyrotv.mac.guid");
        NotificationBus::shared().subscribe(
            StatisticsModel::LivePlayerNotification, this, [this](const Notification &n) {
                m_events << n.object.toMap().value("act").toString();
            });
    }

    // The playlist has no end and its window moves on with time; the segments come round
    // again after a discontinuity.
    void thePlaylistSlidesWithTime() {
        const FakeLiveStream stream(m_segments, kSegmentSeconds, 3);
        const QByteArray first = stream.playlistAt(0);
        QVERIFY(first.contains("#EXT-X-MEDIA-SEQUENCE:0\n"));
        QVERIFY(first.contains("seg0.ts\n") && first.contains("seg2.ts\n"));
        QVERIFY(!first.contains("seg3.ts") && !first.contains("ENDLIST"));
        const QByteArray later = stream.playlistAt(4500);
        QVERIFY(later.contains("#EXT-X-MEDIA-SEQUENCE:4\n"));
        QVERIFY(later.contains("seg5.ts\n#EXT-X-DISCONTINUITY\n#EXTINF:1.000,\nseg6.ts\n"));
        QVERIFY(later.contains("#EXT-X-DISCONTINUITY-SEQUENCE:0\n"));
        QVERIFY(stream.playlistAt(7000).contains("#EXT-X-DISCONTINUITY-SEQUENCE:1\n"));
    }

    void aCameraPlaysLive() {
        auto screen = CocoaBaseViewController::create<LiveViewController>();
        screen->view()->resize(640, 360);
        screen->playLiveById(501, 1);
        QKVideoPlayer *engine = screen->livePlayer();
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), int(QKVideoPlayerStatePlaying), 20000);
        QVERIFY(screen->liveTrack()->isLiving());
        QCOMPARE(screen->liveTrack()->totalVideoDuration(), std::optional<double>(0));
        QCOMPARE(m_events, (QStringList{"play", "heartbeat"}));
        QCOMPARE(m_fake->lastRequest("/v2/live/getSource")->queryItem("cameraId"), "1");
        // It plays on into segments the first playlist did not list.
        QTRY_VERIFY_WITH_TIMEOUT(m_fake->requests("/live/seg5.ts").size() > 0, 15000);
        QCOMPARE(engine->state(), int(QKVideoPlayerStatePlaying));
        screen->didDisappear();
        QCOMPARE(m_events.last(), QStringLiteral("stop"));
    }

    // Camera 1 plays, then camera 2 is asked for and its source fails: the bar is left with
    // nothing of camera 1, and stop and play, clicked through the window, reopen none of
    // its streams.
    void aFailedSwitchReopensNothingOfTheCameraBefore() {
        auto screen = CocoaBaseViewController::create<LiveViewController>();
        QWidget *window = screen->view();
        window->resize(640, 360);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        screen->playLiveById(501, 1);
        QKVideoPlayer *engine = screen->livePlayer();
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), int(QKVideoPlayerStatePlaying), 20000);
        LiveControlView *bar = screen->livePlayerView()->controlView();
        QCOMPARE(bar->title()->text(), QString("演播室"));

        m_fake->clearLog();
        screen->playLiveById(501, 2);
        QTRY_COMPARE(playbackLook(*screen->livePlayerView()), QString("notice 500"));
        QCOMPARE(screen->cameraId(), qint64(2));
        QCOMPARE(bar->title()->text(), QString());
        QVERIFY(bar->defineList().isEmpty());

        // The pointer over the window brings the bar back should it have hidden itself.
        auto clickOnBar = [&](QWidget *button) {
            QTest::mouseMove(window->windowHandle(), bar->mapTo(window, bar->rect().center()));
            QVERIFY(QTest::qWaitFor([bar] { return bar->isVisible(); }));
            PointerEvents::clickThroughWindow(button);
        };
        clickOnBar(bar->stop());
        QVERIFY(bar->play()->isVisible());
        clickOnBar(bar->play());
        // Anything those clicks started would be under way now.
        QVERIFY(engine->state() != QKVideoPlayerStateLoading);
        QCOMPARE(CDNDispatchQueue::pendingCount(), 0);
        QTRY_COMPARE(HttpTask::tasksInFlight(), 0);
        QCOMPARE(m_fake->requestCount("/dispatch/cam"), 0);
        QCOMPARE(m_fake->requestCount("/v2/live/getSource"), 1);
        QCOMPARE(engine->state(), int(QKVideoPlayerStateDismissed));
        QCOMPARE(playbackLook(*screen->livePlayerView()), QString("notice 500"));
        screen->didDisappear();
    }

    // The demo's live channel: its cameras' answers lead to the service's own live stream
    // and its camera list opens with the camera playing marked.
    void theDemoChannelPlaysWithItsCameras() {
        FakeService demo;
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(demo);
        FakeLiveStream(m_segments, kSegmentSeconds).install(demo, "/live/");
        QVERIFY(demo.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(demo.baseUrl().toString());
        m_events.clear();
        auto screen = CocoaBaseViewController::create<LiveViewController>();
        screen->view()->resize(1000, 600);
        screen->playLiveById(1122, 2);
        QTRY_COMPARE_WITH_TIMEOUT(screen->livePlayer()->state(), int(QKVideoPlayerStatePlaying),
                                  20000);
        QVERIFY(screen->liveTrack()->isLiving());
        QCOMPARE(screen->livePlayerView()->controlView()->defineList().size(), 2);
        QVERIFY(screen->liveAssembleVC());
        QTRY_COMPARE(screen->liveAssembleVC()->tableView()->numberOfRows(), 3);
        QCOMPARE(screen->liveAssembleVC()->currentRow(), 1);
        QCOMPARE(m_events, (QStringList{"play", "heartbeat"}));
        screen->didDisappear();
        MacJsonHttpOperationConfig::singleton().setBase_url(base());
    }

    void cleanupTestCase() { QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000); }
};

VYRO_TEST_MAIN(TestLivePlayback)
#include "tst_liveplayback.moc"
