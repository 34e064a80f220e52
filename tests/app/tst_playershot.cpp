// A poster click on the home page plays the video in the main window, drawn through
// OpenGL under a real display, with the related-video panel open beside it; saved as a
// screenshot. The demo catalogue gives the page; the video's source, its CDN dispatch,
// the clip and the related list come from the same fake service.
#include "SearchBoxRig.h"

#include "app/ContentViewController.h"
#include "app/MainWindow.h"
#include "app/TopSwitchView.h"
#include "app/TopViewController.h"
#include "browse/CoverFlowCell.h"
#include "browse/CoverFlowItemView.h"
#include "browse/PosterPictureView.h"
#include "browse/TemplateViewController.h"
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
#include "support/HomePosters.h"
#include "support/MediaFixtures.h"
#include "support/PointerEvents.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/MaskImageView.h"
#include "uikit/PictureDecoder.h"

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

// Moves the pointer through the main window onto the middle of `widget`, from just beside
// it, as a person's hand brings it there.
void pointAt(QWidget *widget) {
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QTest::mouseMove(window->windowHandle(), at - QPoint(10, 10));
    QTest::mouseMove(window->windowHandle(), at);
}

// Moves it off onto the window's top left corner, which no poster covers.
void pointAway(QWidget *window) {
    QTest::mouseMove(window->windowHandle(), QPoint(2, 2));
}

// Where the source answer's dispatch domain and source path lead.
const QString kDispatchPath = QStringLiteral("/dispatch/vod");

QByteArray envelope(const QJsonValue &data) {
    return QJsonDocument(QJsonObject{{"err_code", 200}, {"err_msg", ""}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}
} // namespace

class TestPlayerShot : public QObject {
    Q_OBJECT
    FakeService m_service;

    MaskImageView *poster() const {
        return playablePoster(
            qobject_cast<TemplateViewController *>(mwc()->templateViewController()));
    }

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
    }

    void aPosterClickPlaysTheVideoWithThePanelOpen() {
        const QString path = QStringLiteral("/v2/video/getSource");
        QTRY_VERIFY_WITH_TIMEOUT(poster(), 10000);
        // The pointer rests on the poster before the click, as a person's does; nothing of the
        // video is asked for before the click.
        const QString stream = QStringLiteral("/media/clip.mp4");
        m_service.clearLog();
        pointAt(poster());
        QTest::qWait(300);
        QCOMPARE(m_service.requestCount(path), 0);
        QCOMPARE(m_service.requestCount(kDispatchPath), 0);
        QCOMPARE(m_service.requestCount(stream), 0);
        clickAt(poster());

        QCOMPARE(mwc()->contentViewController()->currentViewController(),
                 ContentViewController::Player);
        VideoViewController *screen = mwc()->videoViewController();
        QVERIFY(screen);
        QVERIFY(!screen->videoId().isEmpty());
        QCOMPARE(m_service.lastRequest(path)->queryItem("vid"), screen->videoId());
        VideoView *video = screen->videoView();
        QKVideoPlayerLayerView *layer = video->playerView()->playerLayerView();
        QVERIFY(layer);
        QTRY_COMPARE_WITH_TIMEOUT(video->videoPlayer()->state(), int(QKVideoPlayerStatePlaying),
                                  20000);
        QVERIFY(layer->hasRenderer());
        QCOMPARE(m_service.requestCount(path), 1);
        QCOMPARE(m_service.requestCount(kDispatchPath), 1);
        QCOMPARE(m_service.lastRequest(kDispatchPath)->queryItem("id"), screen->videoId());
        // mpv may read the stream in more than one request, all after the click.
        QVERIFY(m_service.requestCount(stream) >= 1);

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

    // While a video plays over the home page, the page's posters hold their pictures' bytes
    // only; back on the page (the bar's browse button), every poster is drawn as it was.
    void theHomePagePicturesGoWhileAVideoPlaysAndComeBackAsTheyWere() {
        QWidget *window = mwc()->mainWindow();
        BaseButton *browse = mwc()->topViewController()->topSwitchView()->buttonByType(0);
        if (mwc()->contentViewController()->currentViewController() !=
            ContentViewController::Home) {
            clickAt(browse);
            QTRY_COMPARE(mwc()->contentViewController()->currentViewController(),
                         ContentViewController::Home);
        }
        QTRY_VERIFY_WITH_TIMEOUT(poster(), 10000);
        auto *page = qobject_cast<TemplateViewController *>(mwc()->templateViewController());
        QWidget *home =
            mwc()->contentViewController()->controllerInSlot(ContentViewController::Home)->view();
        // The posters on screen, their pictures arrived and faded in.
        QList<PosterPictureView *> shown;
        for (auto *picture : page->view()->findChildren<PosterPictureView *>())
            if (picture->isVisible() &&
                picture->visibleRegion().boundingRect().size() == picture->size())
                shown << picture;
        QVERIFY(shown.size() >= 6);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(shown.begin(), shown.end(),
                                             [](auto *p) { return p->imageURL().isEmpty(); }),
                                 10000);
        QTest::qWait(PosterPictureView::kFadeMilliseconds + 200);
        QList<QImage> before;
        for (auto *picture : shown)
            before << picture->grab().toImage();
        const qint64 keptBefore = PictureDecoder::keptBytes();

        pointAt(poster());
        QTest::qWait(100);
        clickAt(poster());
        VideoView *video = mwc()->videoViewController()->videoView();
        QTRY_COMPARE_WITH_TIMEOUT(video->videoPlayer()->state(), int(QKVideoPlayerStatePlaying),
                                  20000);
        QVERIFY(!home->isVisible());
        const auto pictures = home->findChildren<PosterPictureView *>();
        QVERIFY(std::count_if(pictures.begin(), pictures.end(),
                              [](auto *p) { return p->hasLetGoOfPicture(); }) >= 6);
        QVERIFY2(PictureDecoder::keptBytes() < keptBefore,
                 qPrintable(QStringLiteral("%1 -> %2 bytes kept")
                                .arg(keptBefore)
                                .arg(PictureDecoder::keptBytes())));

        pointAway(window);
        clickAt(browse);
        QTRY_COMPARE(mwc()->contentViewController()->currentViewController(),
                     ContentViewController::Home);
        // The window's repaint takes the pictures back, the carousel's banners in sight too.
        QList<PosterPictureView *> banners;
        for (auto *carousel : home->findChildren<CoverFlowCell *>())
            for (QWidget *item : carousel->coverFlowView()->visibleItemViews())
                banners << qobject_cast<CoverFlowItemView *>(item)->pic();
        QVERIFY(!banners.isEmpty());
        const auto drawn = [](const QList<PosterPictureView *> &views) {
            return std::none_of(views.begin(), views.end(),
                                [](auto *p) { return p->hasLetGoOfPicture(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(shown) && drawn(banners), 3000);
        for (qsizetype i = 0; i < shown.size(); ++i)
            QVERIFY2(shown[i]->grab().toImage() == before[i], qPrintable(QString::number(i)));
    }
};

VYRO_TEST_MAIN(TestPlayerShot)
#include "tst_playershot.moc"
