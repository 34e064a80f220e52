// A poster click on the home page plays the video in the main window, drawn through
// OpenGL under a real display, with the related-video panel open beside it; saved as a
// screenshot. The demo catalogue gives the page; the video's source, its CDN dispatch,
// the clip and the related list come from the same fake service.
#include "SearchBoxRig.h"

#include "app/ContentViewController.h"
#include "app/MainWindow.h"
#include "browse/VideoAssembleViewController.h"
#include "player/MpvPlayer.h"
#include "player/QKVideoPlayer.h"
#include "player/QKVideoPlayerLayerView.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerView.h"
#include "player/VideoView.h"
#include "player/VideoViewController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/HttpTask.h"
#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/GlDriver.h"
#include "support/HomePosters.h"
#include "support/MediaFixtures.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace searchboxrig;

namespace {
// The mean grey level of `area` of `image`: 0 for black.
int brightness(const QImage &image, const QRect &area) {
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 6)
        for (int x = area.left(); x <= area.right(); x += 6) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    return count ? int(sum / count) : 0;
}

QByteArray envelope(const QJsonValue &data) {
    return QJsonDocument(QJsonObject{{"err_code", 200}, {"err_msg", ""}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}
} // namespace

class TestPlayerShot : public QObject {
    Q_OBJECT
    FakeService m_service;

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        const QString clip = MediaFixtures::clip(8.0, 640, 360);
        QVERIFY2(!clip.isEmpty(), qPrintable(MediaFixtures::lastError()));
        MpvPlayer::Options options = MpvPlayer::defaultOptions();
        options.audioOutput = QStringLiteral("null");
        options.networkTimeoutSeconds = 5;
        MpvPlayer::setDefaultOptions(options);

        QVERIFY(m_service.start());
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(m_service);
        const QString base = m_service.baseUrl().toString();
        m_service.route("GET", "/v2/video/getSource", [base](const FakeRequest &request) {
            const QString id = request.queryItem("vid");
            const QJsonObject data{
                {"videoId", id},
                {"videoName", "山河故人 第3集"},
                {"hasList", 1},
                {"videoSources",
                 QJsonArray{
                     QJsonObject{{"definition", 1}, {"name", "标清"}, {"url", "/vod?id=" + id}}}},
                {"videoDomains", QJsonArray{base + "/dispatch"}}};
            return FakeResponse::json(envelope(data));
        });
        m_service.routePrefix(
            "GET", "/dispatch/",
            FakeResponse::json(
                QJsonDocument(
                    QJsonObject{{"status", "OK"}, {"info", base + "/media/clip.mp4?uuid=shot"}})
                    .toJson()));
        m_service.route("GET", "/media/clip.mp4", FakeResponse::file(clip, "video/mp4"));
        // The related list: the playing video first, then two others.
        m_service.route("GET", "/v1/video/getRelative", [base](const FakeRequest &request) {
            QJsonArray rows;
            for (const QString &id : {request.queryItem("vid"), QString("9001"), QString("9002")})
                rows.append(QJsonObject{
                    {"type", "single"},
                    {"templateData",
                     QJsonArray{QJsonObject{
                         {"videoId", id},
                         {"videoName", "相关视频 " + id},
                         {"videoDesc", "简介"},
                         {"imageUrl", base + "/poster/160x90/3a6ea5/" + id + ".png"}}}}});
            return FakeResponse::json(envelope(rows));
        });
        MacJsonHttpOperationConfig::singleton().setBase_url(base);

        mwc()->mainWindow()->makeKeyAndOrderFront();
        QVERIFY(QTest::qWaitForWindowExposed(mwc()->mainWindow()));
    }

    // Requests still running at the end (pictures, the stream) would outlive the event loop.
    void cleanupTestCase() {
        mwc()->contentViewController()->switchHomeViewController();
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
        QVERIFY(keepGlDriverMapped());
    }

    void aPosterClickPlaysTheVideoWithThePanelOpen() {
        QTRY_VERIFY_WITH_TIMEOUT(
            playablePoster(qobject_cast<TemplateViewController *>(mwc()->templateViewController())),
            10000);
        clickAt(playablePoster(
            qobject_cast<TemplateViewController *>(mwc()->templateViewController())));

        QCOMPARE(mwc()->contentViewController()->currentViewController(),
                 ContentViewController::Player);
        VideoViewController *screen = mwc()->videoViewController();
        QVERIFY(screen);
        QVERIFY(!screen->videoId().isEmpty());
        VideoView *video = screen->videoView();
        QKVideoPlayerLayerView *layer = video->playerView()->playerLayerView();
        QVERIFY(layer);
        QTRY_COMPARE_WITH_TIMEOUT(video->videoPlayer()->state(), int(QKVideoPlayerStatePlaying),
                                  20000);
        QVERIFY(layer->hasRenderer());

        // The bar's panel button opens the related videos, marked on the playing one.
        BaseButton *panelButton = video->playerView()->controlView()->assemble();
        QTRY_VERIFY(panelButton->isEnabled());
        clickAt(panelButton);
        QTRY_VERIFY_WITH_TIMEOUT(screen->videoAssembleVC() && !screen->animating(), 3000);
        VideoAssembleViewController *panel = screen->videoAssembleVC();
        QTRY_VERIFY_WITH_TIMEOUT(panel->rowAt(2), 5000);
        QCOMPARE(panel->currentRow(), 0);
        QWidget *panelView = panel->view();
        QVERIFY(panelView->isVisible());
        QCOMPARE(panelView->geometry().right() + 1,
                 screen->view()->width() - VideoViewController::kPanelInset);
        QTest::qWait(800); // the panel's pictures

        // The window's picture shows the clip in the video area left of the panel.
        const QImage shot = mwc()->mainWindow()->grab().toImage();
        const QRect videoArea(layer->mapTo(mwc()->mainWindow(), QPoint(0, 0)),
                              QSize(layer->width(), layer->height()));
        const QRect panelArea(panelView->mapTo(mwc()->mainWindow(), QPoint(0, 0)),
                              panelView->size());
        const QRect beside(videoArea.left() + 20, videoArea.top() + 20,
                           panelArea.left() - videoArea.left() - 40, videoArea.height() / 2);
        QVERIFY(beside.width() > 100);
        QVERIFY2(brightness(shot, beside) > 40, "the video area is black");
        QVERIFY(!Screenshot::save(mwc()->mainWindow(), QStringLiteral("player-playing")).isEmpty());
    }
};

VYRO_TEST_MAIN(TestPlayerShot)
#include "tst_playershot.moc"
