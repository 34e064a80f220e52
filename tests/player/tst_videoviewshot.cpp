// The VOD playback view in a real window (needs a display): the picture drawn through
// OpenGL under the control bar, with the video's title and times, and the notice that takes
// its place once the video is given up. Saves screenshots in <build>/screenshots.
#include "player/MpvPlayer.h"
#include "player/PlaybackFailureNotice.h"
#include "player/QKVideoPlayer.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerView.h"
#include "player/VideoView.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/CredentialStore.h"
#include "platform/HttpTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"

// One test takes a single window from playing to given up. The steps share that window, so the
// failure part needs the playing part to have passed.
class TestVideoViewShot : public QObject {
    Q_OBJECT

private slots:
    // Requests can outlive the view that began them. This waits up to 10 seconds for the count to
    // reach zero, so none is still running when the process ends.
    void cleanupTestCase() { QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000); }

    void playingViewWithItsBar() {
        const QString clip = MediaFixtures::clip(8.0, 640, 360);
        QVERIFY2(!clip.isEmpty(), qPrintable(MediaFixtures::lastError()));
        // With "libmpv" as video output, mpv draws into the widget's own OpenGL context and opens
        // no window. The "null" audio output lets the test run without a sound device.
        MpvPlayer::Options options;
        options.videoOutput = QStringLiteral("libmpv");
        options.audioOutput = QStringLiteral("null");
        options.networkTimeoutSeconds = 5;
        MpvPlayer::setDefaultOptions(options);

        // Declared before the view and so destroyed after it: the server can still answer whatever
        // the view asks while it is torn down.
        FakeService fake;
        QVERIFY(fake.start());
        const QString base = fake.baseUrl().toString();
        // The source urls are paths and the domain holds the address. Joined, "/dispatch" and
        // "/vod?id=3" give "/dispatch/vod?id=3", which the "/dispatch/" prefix route below answers
        // with the address of the clip itself.
        const QJsonObject data{
            {"videoId", "3"},
            {"videoName", "山河故人 第3集"},
            {"nextVideoId", "4"},
            {"hasList", 1},
            {"videoSources",
             QJsonArray{QJsonObject{{"definition", 1}, {"name", "标清"}, {"url", "/vod?id=3"}},
                        QJsonObject{{"definition", 2}, {"name", "高清"}, {"url", "/hd?id=3"}}}},
            {"videoDomains", QJsonArray{base + "/dispatch"}}};
        fake.route("GET", "/v2/video/getSource",
                   FakeResponse::json(
                       QJsonDocument(QJsonObject{{"err_code", 200}, {"data", data}}).toJson()));
        fake.routePrefix(
            "GET", "/dispatch/",
            FakeResponse::json(
                QJsonDocument(QJsonObject{{"status", "OK"}, {"info", base + "/clip.mp4?uuid=shot"}})
                    .toJson()));
        fake.route("GET", "/clip.mp4", FakeResponse::file(clip, "video/mp4"));
        fake.routePrefix("GET", "/", FakeResponse::text("ok"));
        MacJsonHttpOperationConfig::singleton().setBase_url(base);
        // The process id keeps the credentials of two runs at the same time apart.
        CredentialStore::shared().setScope(
            QStringLiteral("test-videoviewshot-%1").arg(QCoreApplication::applicationPid()));
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("G-3"), "vyrotv.mac.guid");

        VideoView view;
        view.resize(800, 450);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QKVideoPlayerLayerView *layer = view.playerView()->playerLayerView();
        QVERIFY(layer);
        view.playVideoById("3");
        QTRY_COMPARE_WITH_TIMEOUT(view.videoPlayer()->state(), int(QKVideoPlayerStatePlaying),
                                  20000);
        // Adds up the gray, 0 to 255, of every eighth pixel each way. A picture of 800 by 450
        // pixels gives 100 * 57 = 5700 samples, so the limit of 1000 is an average below 0.2:
        // black stays under it, while a real frame goes far over.
        auto bright = [&] {
            const QImage image = layer->grab().toImage();
            qint64 sum = 0;
            for (int y = 0; y < image.height(); y += 8)
                for (int x = 0; x < image.width(); x += 8)
                    sum += qGray(image.pixel(x, y));
            return sum;
        };
        // The playing state may come before the first frame is drawn, hence the polling.
        QTRY_VERIFY_WITH_TIMEOUT(bright() > 1000, 5000);
        VideoControlView *bar = view.playerView()->controlView();
        QTRY_VERIFY_WITH_TIMEOUT(bar->currentTime() >= 1, 10000);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->title()->text(), QString("山河故人 第3集"));
        QVERIFY(!Screenshot::save(&view, QStringLiteral("videoview-playing")).isEmpty());

        // Given up: the picture goes and the notice stands in the middle, over the bar.
        view.videoPlayer()->handleErrorCode(905, view.currentVideoTrack());
        const PlaybackFailureNotice *notice = view.playerView()->playbackFailureNotice();
        QVERIFY(notice && notice->isVisible());
        // geometry() is in the coordinates of the notice's parent, so this check relies on that
        // parent starting at the view's top left corner.
        QVERIFY(view.rect().contains(notice->geometry()));
        // The last frame must not stay behind the notice.
        QTRY_VERIFY_WITH_TIMEOUT(bright() < 1000, 5000);
        QVERIFY(!Screenshot::save(&view, QStringLiteral("videoview-cannot-play")).isEmpty());
        view.didDisappear();
    }
};

VYRO_TEST_MAIN(TestVideoViewShot)
#include "tst_videoviewshot.moc"
