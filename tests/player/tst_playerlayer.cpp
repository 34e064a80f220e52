// The layer view shows the core's video, drawn in software by the core's renderer on a
// thread of its own: a frame of the clip at the view's size, black around loads and stops,
// never an earlier video's picture, and the window it is in stays the window it was.
#include "PlayerRig.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/TempHome.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/NotificationBus.h"
#include "player/LivePlayerView.h"
#include "player/LiveViewController.h"
#include "player/MpvPlayer.h"
#include "player/PlaybackPreparation.h"
#include "player/PlayerViewController.h"
#include "uikit/MaskImageView.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace {
// The colour channel (0 red, 1 green, 2 blue) that fills the picture, or -1.
int fillColour(const QImage &image) {
    qint64 sum[3] = {0, 0, 0};
    qint64 count = 0;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8) {
            const QRgb p = image.pixel(x, y);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
            ++count;
        }
    for (int c = 0; c < 3; ++c)
        if (count && sum[c] / count > 150 && sum[(c + 1) % 3] / count < 80 &&
            sum[(c + 2) % 3] / count < 80)
            return c;
    return -1;
}

// The mean grey level of the picture: 0 for black.
int brightness(const QImage &image) {
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    return count ? int(sum / count) : 0;
}

// How many renderers a core made, how many went, and the frames they handed over.
struct WatchedRenderers {
    int made = 0;
    int gone = 0;
    std::atomic<int> frames{0};
};

class WatchedRenderer : public QKPlayerRenderer {
public:
    WatchedRenderer(std::unique_ptr<QKPlayerRenderer> renderer, WatchedRenderers *watched)
        : m_renderer(std::move(renderer)), m_watched(watched) {}
    ~WatchedRenderer() override {
        m_renderer.reset(); // its thread ends here
        ++m_watched->gone;
    }
    void setTargetSize(QSize size) override { m_renderer->setTargetSize(size); }
    void setCoreClosingCallback(std::function<void()> callback) override {
        m_renderer->setCoreClosingCallback(std::move(callback));
    }

private:
    std::unique_ptr<QKPlayerRenderer> m_renderer;
    WatchedRenderers *m_watched;
};

// A core whose renderers are watched.
class WatchedCore : public MpvPlayer {
public:
    explicit WatchedCore(WatchedRenderers *watched) : m_watched(watched) {}
    std::unique_ptr<QKPlayerRenderer> createRenderer(QKPlayerRenderer::FrameSink sink) override {
        auto renderer = MpvPlayer::createRenderer(
            [watched = m_watched, sink = std::move(sink)](const QImage &frame) {
                ++watched->frames;
                sink(frame);
            });
        if (!renderer)
            return nullptr;
        ++m_watched->made;
        return std::make_unique<WatchedRenderer>(std::move(renderer), m_watched);
    }

private:
    WatchedRenderers *m_watched;
};

// A view of the picture's size, shown at once unless told otherwise.
struct ShownView : RecordingView {
    explicit ShownView(QStringList *log, bool showNow = true) : RecordingView(log) {
        resize(320, 240);
        playerLayerView()->setGeometry(0, 0, 320, 240);
        if (showNow)
            show();
    }
};

// mpv's own log lines (the player passes them on at VYRO_MPV_LOG's level) while it lives.
class MpvLog {
public:
    MpvLog() {
        qputenv("VYRO_MPV_LOG", "v");
        s_lines = &m_lines;
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
                if (s_lines && text.startsWith(QLatin1String("mpv [")))
                    s_lines->append(text);
            });
    }
    ~MpvLog() {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
        qunsetenv("VYRO_MPV_LOG");
    }
    QStringList lines() const { return m_lines; }

private:
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class tst_PlayerLayer : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QByteArray m_clip;
    QList<QByteArray> m_colours; // red, green and blue pictures
    QByteArray m_longRed;        // a red picture long enough to play on under a loaded machine

    // `seconds` of a lavfi source's 320x240 pictures as H.264 in MP4; empty on failure.
    QByteArray makeClip(const QString &name, const QString &source, int seconds = 3) {
        const QString path = m_dir.filePath(name + ".mp4");
        if (QProcess::execute("ffmpeg",
                              {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-t",
                               QString::number(seconds), "-c:v", "libx264", "-preset", "ultrafast",
                               "-pix_fmt", "yuv420p", "-movflags", "+faststart", path}) != 0)
            return {};
        QFile clip(path);
        return clip.open(QIODevice::ReadOnly) ? clip.readAll() : QByteArray();
    }

    // The service's live camera 501/1, whose stream is the clip at `path`.
    static void routeCamera(FakeService &server, const QString &path) {
        const QJsonObject camera{
            {"videoId", "501"},
            {"videoName", "演播室"},
            {"cameraId", "1"},
            {"haveList", 0},
            {"videoDomains", QJsonArray{server.baseUrl().toString() + "/dispatch"}},
            {"videoSources",
             QJsonArray{QJsonObject{{"definition", 1}, {"name", "标清"}, {"url", "/cam?c=1"}}}}};
        server.route("GET", "/v2/live/getSource",
                     FakeResponse::json(
                         QJsonDocument(QJsonObject{{"err_code", 200}, {"data", camera}}).toJson()));
        server.route(
            "GET", "/dispatch/cam",
            FakeResponse::json(
                QJsonDocument(QJsonObject{{"status", "OK"}, {"info", server.url(path).toString()}})
                    .toJson()));
        MacJsonHttpOperationConfig::singleton().setBase_url(server.baseUrl().toString());
    }

    // Starts `server` with camera 501/1 showing the long red clip.
    bool servesRedCamera(FakeService &server) const {
        server.route("GET", "/red.mp4", FakeResponse::bytes(m_longRed, "video/mp4"));
        if (!server.start())
            return false;
        routeCamera(server, "/red.mp4");
        return true;
    }

    // Shows the player tab in a window of its own and opens camera 501/1 in it.
    static bool showsCamera(PlayerViewController &tab) {
        tab.view()->resize(640, 360);
        tab.view()->show();
        if (!QTest::qWaitForWindowExposed(tab.view()))
            return false;
        tab.switchLiveViewController(501, 1);
        return tab.liveViewController() != nullptr;
    }

    // A shown window whose poster, pointed at, has its preparation start a core, as the main
    // window's does; screens show in the area `makeArea` makes.
    struct PointedWindow {
        QWidget window;
        std::unique_ptr<PlaybackPreparation> preparation;
        explicit PointedWindow(const std::function<QWidget *(QWidget *)> &makeArea) {
            window.resize(640, 520);
            QWidget *area = makeArea(&window);
            area->setGeometry(0, 40, 640, 360); // below a bar, as in the main window
            auto *poster = new MaskImageView(&window);
            poster->setGeometry(20, 420, 120, 80);
            preparation = std::make_unique<PlaybackPreparation>(&window);
            NotificationBus::shared().subscribe(
                QString::fromLatin1(MaskImageView::kPointerMovedOnto), preparation.get(),
                [p = preparation.get()](const Notification &) { p->prepare(); });
            window.show();
        }
        // The pointer comes onto the poster from elsewhere and moves on it.
        void pointAtThePoster() {
            QTest::mouseMove(window.windowHandle(), QPoint(300, 480));
            QTest::mouseMove(window.windowHandle(), QPoint(50, 440));
            QTest::mouseMove(window.windowHandle(), QPoint(60, 450));
        }
    };

private slots:
    void initTestCase() {
        MpvPlayer::Options options;
        options.videoOutput = QStringLiteral("libmpv");
        options.audioOutput = QStringLiteral("null");
        options.networkTimeoutSeconds = 5;
        MpvPlayer::setDefaultOptions(options);
        m_clip = makeClip("clip", "testsrc=size=320x240:rate=25");
        QVERIFY(!m_clip.isEmpty());
        for (const char *colour : {"red", "lime", "blue"}) {
            m_colours << makeClip(colour,
                                  QStringLiteral("color=c=%1:size=320x240:rate=25").arg(colour));
            QVERIFY(!m_colours.last().isEmpty());
        }
        m_longRed = makeClip("red-long", "color=c=red:size=320x240:rate=25", 20);
        QVERIFY(!m_longRed.isEmpty());
    }

    void showsAFrameOfTheClip() {
        FakeService server;
        server.route("GET", "/clip.mp4", FakeResponse::bytes(m_clip, "video/mp4"));
        QVERIFY(server.start());

        QStringList log;
        ShownView view(&log);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const WId native = view.winId();
        RecordingTrack track(&log);
        track.url = server.url("/clip.mp4");
        QKVideoPlayer engine(&view);

        engine.loadVideoWithTrack(&track);
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);
        QVERIFY(!log.join(',').contains("error"));
        // The picture is shown once Playing; wait for a drawn frame that is not black.
        auto bright = [&] {
            const QImage image = view.playerLayerView()->grab().toImage();
            qint64 sum = 0;
            for (int y = 0; y < image.height(); y += 8)
                for (int x = 0; x < image.width(); x += 8)
                    sum += qGray(image.pixel(x, y));
            return sum;
        };
        QTRY_VERIFY_WITH_TIMEOUT(bright() > 1000, 5000);
        QVERIFY(view.playerLayerView()->hasRenderer());
        // Drawn in the window as it was: it is neither remade nor turned to OpenGL.
        QCOMPARE(view.winId(), native);
        QCOMPARE(view.windowHandle()->surfaceType(), QSurface::RasterSurface);

        // Stopping hides the picture: the view draws black.
        engine.stop();
        QVERIFY(view.playerLayerView()->isPlayerHidden());
        QTRY_COMPARE(bright(), 0);
    }

    // A load started before the view ever appeared (the player tab brought forward by the
    // click that started it) neither waits for the view nor loses the picture: once the
    // view appears it shows the clip, also for a clip without sound and while paused.
    void showsTheClipWhenTheViewAppearsAfterTheLoad_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("paused");
        QTest::newRow("silent clip, playing") << true << false;
        QTest::newRow("clip with sound, paused") << false << true;
    }
    void showsTheClipWhenTheViewAppearsAfterTheLoad() {
        QFETCH(bool, silent);
        QFETCH(bool, paused);
        const QString withSound = MediaFixtures::clip(20.0);
        QVERIFY2(!withSound.isEmpty(), qPrintable(MediaFixtures::lastError()));
        FakeService server;
        server.route("GET", "/clip.mp4",
                     silent ? FakeResponse::bytes(m_longRed, "video/mp4")
                            : FakeResponse::file(withSound, "video/mp4"));
        QVERIFY(server.start());

        QStringList log;
        ShownView view(&log, false);
        QKVideoPlayerLayerView *layer = view.playerLayerView();
        RecordingTrack track(&log);
        track.url = server.url("/clip.mp4");
        RecordingDelegate delegate(&log);
        QKVideoPlayer engine(&view);
        engine.setDelegate(&delegate);
        engine.loadVideoWithTrack(&track);
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);
        if (paused) {
            engine.pause();
            QTRY_COMPARE(engine.state(), int(QKVideoPlayerStatePaused));
        }

        bool drawn = false;
        connect(layer, &QKVideoPlayerLayerView::videoFrameDrawn, this, [&] { drawn = true; });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(layer->hasRenderer());
        // The first frame drawn is the clip's picture.
        QTRY_VERIFY_WITH_TIMEOUT(drawn, 5000);
        const QImage picture = layer->grab().toImage();
        if (silent)
            QCOMPARE(fillColour(picture), 0);
        else
            QVERIFY(brightness(picture) > 40);
        QCOMPARE(engine.state(),
                 int(paused ? QKVideoPlayerStatePaused : QKVideoPlayerStatePlaying));
        QVERIFY2(!log.join(',').contains("error"), qPrintable(log.join(',')));
    }

    // Frames are drawn at the view's size in device pixels: a resized view gets frames of
    // its new size, drawn whole, with no scaling left to the paint.
    void framesFollowTheViewsSize() {
        FakeService server;
        server.route("GET", "/red.mp4", FakeResponse::bytes(m_longRed, "video/mp4"));
        QVERIFY(server.start());
        QStringList log;
        ShownView view(&log);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QKVideoPlayerLayerView *layer = view.playerLayerView();
        RecordingTrack track(&log);
        track.url = server.url("/red.mp4");
        QKVideoPlayer engine(&view);
        engine.loadVideoWithTrack(&track);
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);
        const qreal ratio = layer->devicePixelRatio();
        QTRY_COMPARE_WITH_TIMEOUT(layer->currentFrame().size(), QSize(320, 240) * ratio, 5000);

        // The clip's own shape, so the picture fills the frame with no bars.
        view.resize(400, 300);
        layer->setGeometry(0, 0, 400, 300);
        QTRY_COMPARE_WITH_TIMEOUT(layer->currentFrame().size(), QSize(400, 300) * ratio, 5000);
        QCOMPARE(fillColour(layer->grab().toImage()), 0);
        QVERIFY(!log.join(',').contains("error"));
    }

    // Three videos in a row on one layer view: two loaded by one engine, the third by
    // an engine that replaces it. Each shows its own picture, never an earlier one's.
    void showsThreeVideosInARow() {
        FakeService server;
        const QStringList names{"/red.mp4", "/green.mp4", "/blue.mp4"};
        for (int i = 0; i < 3; ++i)
            server.route("GET", names[i], FakeResponse::bytes(m_colours[i], "video/mp4"));
        QVERIFY(server.start());

        QStringList log;
        ShownView view(&log);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QKVideoPlayerLayerView *layer = view.playerLayerView();
        auto play = [&](QKVideoPlayer &engine, RecordingTrack &track, int colour) {
            track.url = server.url(names[colour]);
            engine.loadVideoWithTrack(&track);
            QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(fillColour(layer->grab().toImage()), colour, 5000);
        };

        RecordingTrack red(&log), green(&log), blue(&log);
        auto first = std::make_unique<QKVideoPlayer>(&view);
        play(*first, red, 0);
        play(*first, green, 1);
        QKVideoPlayer second(&view);
        first.reset();
        QCOMPARE(layer->player(), second.mediaPlayer());
        QVERIFY(layer->hasRenderer());
        play(second, blue, 2);
        QVERIFY(!log.join(',').contains("error"));
    }

    // A screen the player tab replaces while it plays lets its renderer go with it, and the
    // renderer's thread ends: nothing of it is drawn or posted afterwards.
    void aScreenLeftLetsItsRendererGo() {
        FakeService server;
        QVERIFY(servesRedCamera(server));

        WatchedRenderers watched;
        QKVideoPlayer::setPlayerFactory(
            [&watched] { return std::make_unique<WatchedCore>(&watched); });
        auto plainCores = qScopeGuard([] { QKVideoPlayer::setPlayerFactory(nullptr); });

        auto tab = CocoaBaseViewController::create<PlayerViewController>();
        QVERIFY(showsCamera(*tab));
        LiveViewController *screen = tab->liveViewController();
        QKVideoPlayerLayerView *layer = screen->livePlayerView()->playerLayerView();
        bool drawn = false;
        connect(layer, &QKVideoPlayerLayerView::videoFrameDrawn, this, [&drawn] { drawn = true; });
        QTRY_COMPARE_WITH_TIMEOUT(screen->livePlayer()->state(), int(QKVideoPlayerStatePlaying),
                                  20000);
        QTRY_VERIFY_WITH_TIMEOUT(drawn, 15000);
        QCOMPARE(watched.made, 1);

        tab->switchDefaultViewController();
        QTRY_COMPARE(watched.gone, 1);
        const int frames = watched.frames;
        QTest::qWait(300);
        QCOMPARE(watched.frames.load(), frames);
    }

    // Pointing at a poster starts a core ahead (no screen, no view, nothing of the window
    // changes); the first screen made plays on that core, and the window is never remade.
    void aPointedPosterReadiesACoreForTheFirstScreen() {
        FakeService server;
        QVERIFY(servesRedCamera(server));

        auto tab = CocoaBaseViewController::create<PlayerViewController>();
        PointedWindow pointed([&tab](QWidget *window) {
            tab->view()->setParent(window);
            return tab->view();
        });
        tab->setPreparation(pointed.preparation.get());
        QWidget &window = pointed.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const WId native = window.winId();

        pointed.pointAtThePoster();
        QPointer<MpvPlayer> ahead = pointed.preparation->core();
        QVERIFY(ahead);
        QTRY_VERIFY_WITH_TIMEOUT(ahead->hasStarted(), 20000);
        // Pointed at again: nothing more is started.
        pointed.pointAtThePoster();
        QCOMPARE(pointed.preparation->core(), ahead.data());
        QCOMPARE(MpvPlayer::startsUnderWay(), 0);

        bool drawn = false;
        tab->switchLiveViewController(501, 1);
        LiveViewController *screen = tab->liveViewController();
        QVERIFY(screen);
        QCOMPARE(screen->livePlayer()->mediaPlayer(), ahead.data());
        QVERIFY(!pointed.preparation->core());
        connect(screen->livePlayerView()->playerLayerView(),
                &QKVideoPlayerLayerView::videoFrameDrawn, &window, [&] { drawn = true; });
        QTRY_COMPARE_WITH_TIMEOUT(screen->livePlayer()->state(), int(QKVideoPlayerStatePlaying),
                                  20000);
        QTRY_VERIFY_WITH_TIMEOUT(drawn, 15000);
        QCOMPARE(fillColour(screen->livePlayerView()->playerLayerView()->grab().toImage()), 0);
        // A screen plays: pointing readies nothing meanwhile.
        pointed.pointAtThePoster();
        QVERIFY(!pointed.preparation->core());
        QCOMPARE(window.winId(), native);
        QCOMPARE(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
    }

    // The core readied and not taken goes once the pointer has not come onto a poster for
    // a while, and when the window hides; pointing again readies another.
    void aCoreNoScreenTookGoes() {
        PointedWindow pointed([](QWidget *window) { return new QWidget(window); });
        PlaybackPreparation &preparation = *pointed.preparation;
        QVERIFY(QTest::qWaitForWindowExposed(&pointed.window));
        pointed.pointAtThePoster();
        QVERIFY(preparation.core());
        QTRY_VERIFY_WITH_TIMEOUT(preparation.core()->hasStarted(), 20000);
        // Kept while the pointer comes back onto posters; from the last time on, a short while.
        preparation.setKeepMs(300);
        pointed.pointAtThePoster();
        QVERIFY(preparation.core());
        QTRY_VERIFY_WITH_TIMEOUT(!preparation.core(), 5000);
        QCOMPARE(MpvPlayer::startsUnderWay(), 0);

        preparation.setKeepMs(PlaybackPreparation::kKeepMs);
        pointed.pointAtThePoster();
        QVERIFY(preparation.core());
        // Hidden: it goes at once, even while it still starts.
        pointed.window.hide();
        QVERIFY(!preparation.core());
    }

    // A view out of sight (its window hidden) keeps the video going: the renderer takes
    // every frame, and the view shows the video again as soon as it shows.
    void aViewOutOfSightKeepsTheVideoGoing() {
        FakeService server;
        server.route("GET", "/red.mp4", FakeResponse::bytes(m_longRed, "video/mp4"));
        QVERIFY(server.start());
        QStringList log;
        ShownView view(&log);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        RecordingTrack track(&log);
        track.url = server.url("/red.mp4");
        WatchedRenderers watched;
        QKVideoPlayer engine(&view, std::make_unique<WatchedCore>(&watched));
        engine.loadVideoWithTrack(&track);
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);

        view.hide();
        const double hiddenAt = engine.currentTime();
        const int frames = watched.frames;
        QTRY_VERIFY_WITH_TIMEOUT(engine.currentTime() > hiddenAt + 1, 15000);
        QVERIFY(watched.frames > frames);
        QCOMPARE(engine.state(), int(QKVideoPlayerStatePlaying));

        bool drawn = false;
        connect(view.playerLayerView(), &QKVideoPlayerLayerView::videoFrameDrawn, this,
                [&] { drawn = true; });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY_WITH_TIMEOUT(drawn, 5000);
        QVERIFY(!log.join(',').contains("error"));
    }

    // A view made before its core has started gets its renderer once the start is over,
    // before the stream opens: the core draws to it from the first frame, never to the null
    // output first (whose switch decodes the first frame again).
    void theCoreDrawsToTheViewFromTheFirstFrame() {
        FakeService server;
        server.route("GET", "/red.mp4", FakeResponse::bytes(m_longRed, "video/mp4"));
        QVERIFY(server.start());
        QStringList log;
        ShownView view(&log);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        RecordingTrack track(&log);
        track.url = server.url("/red.mp4");

        MpvLog mpv;
        QKVideoPlayer engine(&view);
        QTRY_VERIFY_WITH_TIMEOUT(view.playerLayerView()->hasRenderer(), 10000);
        bool drawn = false;
        connect(view.playerLayerView(), &QKVideoPlayerLayerView::videoFrameDrawn, this,
                [&] { drawn = true; });
        engine.loadVideoWithTrack(&track);
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(drawn, 5000);
        QCOMPARE(fillColour(view.playerLayerView()->grab().toImage()), 0);
        const QStringList outputs = mpv.lines().filter(QStringLiteral("] VO: ["));
        QVERIFY2(!outputs.isEmpty(), qPrintable(mpv.lines().join('\n')));
        QVERIFY2(outputs.filter(QStringLiteral("VO: [null]")).isEmpty(),
                 qPrintable(outputs.join('\n')));
        QVERIFY(!log.join(',').contains("error"));
    }
};

VYRO_TEST_MAIN(tst_PlayerLayer)
#include "tst_playerlayer.moc"
