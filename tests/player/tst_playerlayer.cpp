// The layer view draws the core's video through OpenGL (needs a display), and frees the
// core's render context in its own GL context when it leaves its window.
#include "PlayerRig.h"
#include "support/FakeService.h"
#include "support/GlDriver.h"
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
#include <QOpenGLContext>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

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

// A view whose layer view is made as the screens make theirs: waiting out of the window
// in a black place that fills the view.
class PlacedView : public QKVideoPlayerViewTemple {
public:
    PlacedView() : m_place(createPlayerLayerView()) { resize(320, 240); }
    QWidget *place() const { return m_place; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QKVideoPlayerViewTemple::resizeEvent(event);
        m_place->setGeometry(rect());
    }

private:
    QWidget *m_place;
};

// A window holding two placed views, one above the other.
struct TwoPlaces {
    QWidget window;
    PlacedView *first = new PlacedView;
    PlacedView *second = new PlacedView;
    TwoPlaces() {
        window.resize(320, 480);
        first->setParent(&window);
        first->setGeometry(0, 0, 320, 240);
        second->setParent(&window);
        second->setGeometry(0, 240, 320, 240);
    }
};

// Where the cores' render contexts were freed: "in its context" when the GL context they
// were made in was current then, else "elsewhere".
struct FreedRenderers {
    int made = 0;
    QStringList where;
};

// How the view answered its core's render requests while counted: the requests (the core's
// update callback, on its own thread), and the frames taken undrawn or drawn.
struct FrameAnswers {
    std::atomic<bool> counting{false};
    std::atomic<int> requests{0};
    int skipped = 0;
    int rendered = 0;
    // The view's own answer to a request, to ask as the core does (not counted above).
    std::function<void()> ask;
};

class WatchedRenderer : public QKPlayerRenderer {
public:
    WatchedRenderer(std::unique_ptr<QKPlayerRenderer> renderer, FreedRenderers *freed,
                    FrameAnswers *answers)
        : m_renderer(std::move(renderer)), m_context(QOpenGLContext::currentContext()),
          m_freed(freed), m_answers(answers) {}
    ~WatchedRenderer() override {
        const bool inItsContext = m_context && QOpenGLContext::currentContext() == m_context;
        m_freed->where << QString::fromLatin1(inItsContext ? "in its context" : "elsewhere");
    }
    bool render(unsigned fbo, int width, int height) override {
        if (m_answers && m_answers->counting)
            ++m_answers->rendered;
        return m_renderer->render(fbo, width, height);
    }
    bool skip() override {
        if (m_answers && m_answers->counting)
            ++m_answers->skipped;
        return m_renderer->skip();
    }
    void setUpdateCallback(std::function<void()> callback) override {
        if (!callback || !m_answers) {
            m_renderer->setUpdateCallback(std::move(callback));
            return;
        }
        m_answers->ask = callback;
        m_renderer->setUpdateCallback([answers = m_answers, callback = std::move(callback)] {
            if (answers->counting)
                ++answers->requests;
            callback();
        });
    }
    void setCoreClosingCallback(std::function<void()> callback) override {
        m_renderer->setCoreClosingCallback(std::move(callback));
    }

private:
    std::unique_ptr<QKPlayerRenderer> m_renderer;
    QPointer<QOpenGLContext> m_context;
    FreedRenderers *m_freed;
    FrameAnswers *m_answers;
};

// A core whose renderers are watched.
class WatchedCore : public MpvPlayer {
public:
    explicit WatchedCore(FreedRenderers *freed, FrameAnswers *answers = nullptr)
        : m_freed(freed), m_answers(answers) {}
    std::unique_ptr<QKPlayerRenderer> createRenderer(GetProcAddress getProcAddress,
                                                     void *context) override {
        auto renderer = MpvPlayer::createRenderer(getProcAddress, context);
        if (!renderer)
            return nullptr;
        ++m_freed->made;
        return std::make_unique<WatchedRenderer>(std::move(renderer), m_freed, m_answers);
    }

private:
    FreedRenderers *m_freed;
    FrameAnswers *m_answers;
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

// A shown view playing a clip of the fake service through a core whose renderers are watched.
struct WatchedPlay {
    FakeService server;
    QStringList log;
    ShownView view{&log};
    RecordingTrack track{&log};
    FreedRenderers freed;
    FrameAnswers answers;
    std::optional<QKVideoPlayer> engine;
};

class tst_PlayerLayer : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QByteArray m_clip;
    QList<QByteArray> m_colours; // red, green and blue pictures
    QByteArray m_longRed;        // a red picture long enough to play on under a loaded machine

    // Starts `play` on the long red clip, to its first frame drawn.
    void startWatched(WatchedPlay &play) {
        play.server.route("GET", "/red.mp4", FakeResponse::bytes(m_longRed, "video/mp4"));
        QVERIFY(play.server.start());
        QVERIFY(QTest::qWaitForWindowExposed(&play.view));
        play.track.url = play.server.url("/red.mp4");
        play.engine.emplace(&play.view, std::make_unique<WatchedCore>(&play.freed, &play.answers));
        play.engine->loadVideoWithTrack(&play.track);
        QTRY_COMPARE_WITH_TIMEOUT(play.engine->state(), int(QKVideoPlayerStatePlaying), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(fillColour(play.view.playerLayerView()->grabFramebuffer()), 0,
                                  5000);
    }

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

    // A shown window whose poster, pointed at, has its preparation ready the window for
    // videos shown in `area` (the spare view) and start a core, as the main window does.
    struct PointedWindow {
        QWidget window;
        std::unique_ptr<PlaybackPreparation> preparation;
        explicit PointedWindow(const std::function<QWidget *(QWidget *)> &makeArea) {
            window.resize(640, 520);
            QWidget *area = makeArea(&window);
            area->setGeometry(0, 40, 640, 360); // below a bar, as in the main window
            auto *poster = new MaskImageView(&window);
            poster->setGeometry(20, 420, 120, 80);
            preparation = std::make_unique<PlaybackPreparation>(&window, area);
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
        QList<QKVideoPlayerLayerView *> views() const {
            return window.findChildren<QKVideoPlayerLayerView *>();
        }
        // The window's only view, the spare; none while there is none or more than one.
        QKVideoPlayerLayerView *spare() const {
            const auto all = views();
            return all.size() == 1 ? all.first() : nullptr;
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

    void cleanupTestCase() { QVERIFY(keepGlDriverMapped()); }

    void showsAFrameOfTheClip() {
        FakeService server;
        server.route("GET", "/clip.mp4", FakeResponse::bytes(m_clip, "video/mp4"));
        QVERIFY(server.start());

        QStringList log;
        ShownView view(&log);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        RecordingTrack track(&log);
        track.url = server.url("/clip.mp4");
        QKVideoPlayer engine(&view);
        QVERIFY(view.playerLayerView()->hasRenderer());

        engine.loadVideoWithTrack(&track);
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);
        QVERIFY(!log.join(',').contains("error"));
        // The picture is shown once Playing; wait for a drawn frame that is not black.
        auto bright = [&] {
            const QImage image = view.playerLayerView()->grabFramebuffer();
            qint64 sum = 0;
            for (int y = 0; y < image.height(); y += 8)
                for (int x = 0; x < image.width(); x += 8)
                    sum += qGray(image.pixel(x, y));
            return sum;
        };
        QTRY_VERIFY_WITH_TIMEOUT(bright() > 1000, 5000);
        QVERIFY(view.playerLayerView()->hasRenderer());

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
        QVERIFY(!layer->hasRenderer());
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
        const QImage picture = layer->grabFramebuffer();
        if (silent)
            QCOMPARE(fillColour(picture), 0);
        else
            QVERIFY(brightness(picture) > 40);
        QCOMPARE(engine.state(),
                 int(paused ? QKVideoPlayerStatePaused : QKVideoPlayerStatePlaying));
        QVERIFY2(!log.join(',').contains("error"), qPrintable(log.join(',')));
    }

    // A screen's layer view enters its window only once its engine opens a stream (the
    // window turns to OpenGL then, while the stream loads): until then its place shows
    // black and the window stays as it was. A stream that opens while the view is out of
    // sight waits for it to show. Then the layer fills its place, follows its size and
    // shows the clip. One whose view goes before any stream opened goes with the view.
    void placedLayerEntersItsWindowOnceAStreamOpens_data() {
        QTest::addColumn<bool>("shownFirst");
        QTest::newRow("shown, then the stream opens") << true;
        QTest::newRow("the stream opens, then shown") << false;
    }
    void placedLayerEntersItsWindowOnceAStreamOpens() {
        QFETCH(bool, shownFirst);
        FakeService server;
        server.route("GET", "/red.mp4", FakeResponse::bytes(m_longRed, "video/mp4"));
        QVERIFY(server.start());

        QPointer<QKVideoPlayerLayerView> unused;
        {
            PlacedView gone;
            unused = gone.playerLayerView();
            QVERIFY(unused && unused->isWaiting());
        }
        QVERIFY(unused.isNull());

        QStringList log;
        PlacedView view;
        QKVideoPlayerLayerView *layer = view.playerLayerView();
        QVERIFY(layer);
        RecordingTrack track(&log);
        track.url = server.url("/red.mp4");
        QKVideoPlayer engine(&view);
        bool drawn = false;
        connect(layer, &QKVideoPlayerLayerView::videoFrameDrawn, this, [&] { drawn = true; });
        if (shownFirst) {
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QTest::qWait(100);
            QVERIFY(layer->isWaiting());
            QVERIFY(!layer->isVisible());
            QCOMPARE(view.windowHandle()->surfaceType(), QSurface::RasterSurface);
            QCOMPARE(brightness(view.grab().toImage()), 0);
            engine.loadVideoWithTrack(&track);
        } else {
            engine.loadVideoWithTrack(&track);
            QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);
            QVERIFY(layer->isWaiting());
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!layer->isWaiting(), 10000);
        QCOMPARE(layer->parentWidget(), view.place());
        QVERIFY(layer->isVisible());
        QCOMPARE(layer->geometry(), view.place()->rect());
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(drawn, 15000);
        QCOMPARE(fillColour(layer->grabFramebuffer()), 0);
        QCOMPARE(view.windowHandle()->surfaceType(), QSurface::OpenGLSurface);

        view.resize(400, 300);
        QTRY_COMPARE(layer->size(), QSize(400, 300));
        QVERIFY2(!log.join(',').contains("error"), qPrintable(log.join(',')));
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
            QTRY_COMPARE_WITH_TIMEOUT(fillColour(layer->grabFramebuffer()), colour, 5000);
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

    // The player tab replaces a live screen that plays (its view leaves the window, which
    // takes the layer view's GL context with it, and its engine goes later): the core's
    // render context is freed in the layer view's GL context, made current, before that
    // context goes. Freed in no context, the core's textures would stay behind.
    void aScreenLeftFreesItsRendererInItsContext() {
        FakeService server;
        QVERIFY(servesRedCamera(server));

        FreedRenderers freed;
        QKVideoPlayer::setPlayerFactory([&freed] { return std::make_unique<WatchedCore>(&freed); });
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
        QCOMPARE(freed.made, 1);

        tab->switchDefaultViewController();
        QTRY_COMPARE(freed.where.size(), 1);
        QCOMPARE(freed.where, QStringList{"in its context"});
    }

    // A screen's layer view outlives it: the next screen of the window draws through it, in
    // the GL context it had (a new context and frame buffer would cost more than the rest of
    // a start), from black and then its own video, never the last frame of the one before.
    void theNextScreenDrawsThroughTheViewOfTheOneBefore() {
        FakeService server;
        server.route("GET", "/lime.mp4", FakeResponse::bytes(m_colours[1], "video/mp4"));
        QVERIFY(servesRedCamera(server));

        auto tab = CocoaBaseViewController::create<PlayerViewController>();
        QVERIFY(showsCamera(*tab));
        PlaybackPreparation preparation(tab->view(), tab->view());
        tab->setPreparation(&preparation);
        LiveViewController *screen = tab->liveViewController();
        QPointer<QKVideoPlayerLayerView> layer = screen->livePlayerView()->playerLayerView();
        QObject watching; // what it is told goes before the tab and the locals
        bool drawn = false;
        connect(layer, &QKVideoPlayerLayerView::videoFrameDrawn, &watching,
                [&drawn] { drawn = true; });
        QTRY_COMPARE_WITH_TIMEOUT(screen->livePlayer()->state(), int(QKVideoPlayerStatePlaying),
                                  20000);
        QTRY_VERIFY_WITH_TIMEOUT(drawn, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(fillColour(layer->grabFramebuffer()), 0, 5000);
        const QOpenGLContext *context = layer->context();
        QVERIFY(context);

        tab->switchDefaultViewController();
        QVERIFY(layer);
        QVERIFY(!layer->isVisible());
        QVERIFY(!layer->hasRenderer());
        QCOMPARE(layer->context(), context);
        QCOMPARE(layer->window(), tab->view());

        routeCamera(server, "/lime.mp4");
        tab->switchLiveViewController(501, 1);
        LiveViewController *next = tab->liveViewController();
        QVERIFY(next && next != screen);
        QCOMPARE(next->livePlayerView()->playerLayerView(), layer.data());
        // Every frame drawn from here on is the new video's: none shows the red one.
        QList<int> colours;
        drawn = false;
        connect(layer, &QKVideoPlayerLayerView::videoFrameDrawn, &watching, [&] {
            drawn = true;
            QMetaObject::invokeMethod(
                &watching, [&] { colours << fillColour(layer->grabFramebuffer()); },
                Qt::QueuedConnection);
        });
        QTRY_COMPARE_WITH_TIMEOUT(next->livePlayer()->state(), int(QKVideoPlayerStatePlaying),
                                  20000);
        QTRY_VERIFY_WITH_TIMEOUT(drawn && !colours.isEmpty(), 15000);
        QVERIFY2(!colours.contains(0), qPrintable(QString::number(colours.first())));
        QTRY_COMPARE_WITH_TIMEOUT(fillColour(layer->grabFramebuffer()), 1, 5000);
        QCOMPARE(layer->context(), context);
    }

    // Pointing at a poster readies the window for the first video: the window turns to
    // OpenGL composition then, with a view kept out of sight, and a core starts ahead, its
    // renderer made in that view. The first screen plays on that core and draws through that
    // view, the window not remade again.
    void aPointedPosterReadiesTheWindowForTheFirstVideo() {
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
        QCOMPARE(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
        const auto views = [&pointed] { return pointed.views(); };
        QVERIFY(views().isEmpty());

        QTest::mouseMove(window.windowHandle(), QPoint(50, 440));
        QTest::mouseMove(window.windowHandle(), QPoint(60, 450));
        QTRY_COMPARE_WITH_TIMEOUT(window.windowHandle()->surfaceType(), QSurface::OpenGLSurface,
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(views().size() == 1 && views().first()->context() &&
                                     !views().first()->isVisible(),
                                 10000);
        QPointer<QKVideoPlayerLayerView> readied = views().first();
        // At the size the screens show it, its frame buffer made for it.
        QCOMPARE(readied->size(), tab->view()->size());
        const QOpenGLContext *context = readied->context();
        const GLuint frameBuffer = readied->defaultFramebufferObject();
        const WId native = window.winId();
        // The core started ahead, its renderer made out of sight.
        QTRY_VERIFY_WITH_TIMEOUT(readied->hasRenderer(), 10000);
        const QPointer<QKPlayer> ahead = readied->player();
        QVERIFY(ahead);
        // Pointed at again: nothing more is readied.
        pointed.pointAtThePoster();
        QCoreApplication::processEvents();
        QCOMPARE(views().size(), 1);

        // Drawing already, the view enters with the first frame: the window is composed
        // without it while the stream opens, and its first composition shows that frame.
        int composedBefore = 0;
        bool drawn = false;
        connect(readied, &QOpenGLWidget::frameSwapped, &window, [&] { composedBefore += !drawn; });
        connect(readied, &QKVideoPlayerLayerView::videoFrameDrawn, &window, [&] { drawn = true; });
        tab->switchLiveViewController(501, 1);
        LiveViewController *screen = tab->liveViewController();
        QVERIFY(screen);
        QCOMPARE(screen->livePlayerView()->playerLayerView(), readied.data());
        QCOMPARE(readied->player(), ahead.data());
        QTRY_VERIFY_WITH_TIMEOUT(drawn, 20000);
        QCOMPARE(composedBefore, 0);
        QTRY_COMPARE_WITH_TIMEOUT(screen->livePlayer()->state(), int(QKVideoPlayerStatePlaying),
                                  20000);
        QCOMPARE(readied->player(), ahead.data());
        QTRY_COMPARE_WITH_TIMEOUT(fillColour(readied->grabFramebuffer()), 0, 15000);
        QVERIFY(readied->isVisible());
        QCOMPARE(readied->parentWidget()->size(), readied->size());
        QCOMPARE(readied->context(), context);
        QCOMPARE(readied->defaultFramebufferObject(), frameBuffer);
        QCOMPARE(window.winId(), native);
    }

    // What was readied and not taken goes (the core, the spare with its GL context) once the
    // pointer has not come onto a poster for a while, and when the window hides; pointing
    // again readies it anew.
    void whatNoScreenTookGoes() {
        PointedWindow pointed([](QWidget *window) { return new QWidget(window); });
        PlaybackPreparation &preparation = *pointed.preparation;
        QVERIFY(QTest::qWaitForWindowExposed(&pointed.window));
        pointed.pointAtThePoster();
        QTRY_VERIFY_WITH_TIMEOUT(pointed.spare() && pointed.spare()->hasRenderer(), 20000);
        // Kept while the pointer comes back onto posters; from the last time on, a short while.
        preparation.setKeepMs(300);
        pointed.pointAtThePoster();
        QCOMPARE(MpvPlayer::startsUnderWay(), 0);
        QVERIFY(preparation.core());
        QTRY_VERIFY_WITH_TIMEOUT(!preparation.core() && pointed.views().isEmpty(), 5000);
        QCOMPARE(MpvPlayer::startsUnderWay(), 0);

        preparation.setKeepMs(PlaybackPreparation::kKeepMs);
        pointed.pointAtThePoster();
        QTRY_VERIFY_WITH_TIMEOUT(pointed.spare() && pointed.spare()->hasRenderer(), 20000);
        // Hidden: all goes at once.
        pointed.window.hide();
        QVERIFY(!preparation.core());
        QVERIFY(pointed.views().isEmpty());
    }

    // mpv's video output waits for a render call after every frame it queues (up to 200 ms,
    // then it drops the frame). A view that cannot paint (its window hidden) answers every
    // such request by taking the frame undrawn, so the video plays on out of sight and shows
    // again when the window does. Counted, not timed: a loaded machine may still be late.
    void aViewOutOfSightStillAnswersEveryFrame() {
        WatchedPlay play;
        startWatched(play);
        if (QTest::currentTestFailed())
            return;
        QKVideoPlayer &engine = *play.engine;
        QKVideoPlayerLayerView *layer = play.view.playerLayerView();
        FrameAnswers &answers = play.answers;
        const QStringList &log = play.log;
        QCOMPARE(play.freed.made, 1);

        play.view.hide();
        QVERIFY(!layer->isVisible());
        answers.counting = true;
        const double hiddenAt = engine.currentTime();
        // A second of video goes by out of sight (a loaded machine's mpv may drop its frames
        // before queueing them), then a seek, whose first frame mpv always queues.
        QTRY_VERIFY_WITH_TIMEOUT(engine.currentTime() > hiddenAt + 1, 15000);
        engine.seekTime(float(engine.currentTime()) + 5);
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);
        const int asked = answers.requests;
        QVERIFY(asked > 0);
        // Each of them answered (the last ones may still be on their way), none by a paint.
        QTRY_VERIFY2_WITH_TIMEOUT(answers.skipped >= asked,
                                  qPrintable(QStringLiteral("%1 requests, %2 frames taken undrawn")
                                                 .arg(asked)
                                                 .arg(answers.skipped)),
                                  10000);
        QCOMPARE(answers.rendered, 0);
        answers.counting = false;

        bool drawn = false;
        connect(layer, &QKVideoPlayerLayerView::videoFrameDrawn, this, [&] { drawn = true; });
        play.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&play.view));
        QTRY_VERIFY_WITH_TIMEOUT(drawn, 5000);
        QVERIFY(!log.join(',').contains("error"));
    }

    // A render request that a paint answered before the request's answer came round (the
    // view's first paint after its renderer was made, say) is not painted again: in a window
    // that composes with OpenGL, each paint composes the whole window while the stream opens.
    void aRequestAPaintAnsweredAlreadyIsNotPaintedAgain() {
        WatchedPlay play;
        startWatched(play);
        if (QTest::currentTestFailed())
            return;
        FrameAnswers &answers = play.answers;
        play.engine->pause();
        QTRY_COMPARE_WITH_TIMEOUT(play.engine->state(), int(QKVideoPlayerStatePaused), 5000);
        QTest::qWait(300);
        QVERIFY(answers.ask);

        answers.counting = true;
        answers.ask();
        play.view.playerLayerView()->repaint();
        QTest::qWait(300);
        answers.counting = false;
        // One render call for the request and the paint; one more for each request the
        // paused core made meanwhile, at most.
        QVERIFY2(answers.rendered >= 1 && answers.rendered <= 1 + answers.requests,
                 qPrintable(QStringLiteral("%1 render calls, %2 requests of the core")
                                .arg(answers.rendered)
                                .arg(answers.requests)));
        QVERIFY(!play.log.join(',').contains("error"));
    }

    // A view that enters its place while a paint of the window is due (a new screen's
    // first, with the stream's URL coming in just before it) joins that paint: the controls
    // over it are not painted, nor the whole window composed, a second time just after,
    // while the core opens the stream and wants its first frame drawn.
    void aViewEnteringWhileAPaintIsDueJoinsThatPaint() {
        TwoPlaces places;
        QWidget &window = places.window;
        PlacedView *first = places.first;
        PlacedView *second = places.second;
        struct Controls : QWidget {
            using QWidget::QWidget;
            int paints = 0;
            void paintEvent(QPaintEvent *) override { ++paints; }
        };
        auto *controls = new Controls(second);
        controls->setGeometry(second->rect());
        controls->raise();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first view turns the window to OpenGL, as the first stream does.
        first->playerLayerView()->enterPlace();
        QTRY_COMPARE_WITH_TIMEOUT(window.windowHandle()->surfaceType(), QSurface::OpenGLSurface,
                                  10000);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(300);

        controls->paints = 0;
        // The paint is due; the URL's answer is handled in the same turn of the event loop,
        // before it.
        controls->update();
        QMetaObject::invokeMethod(
            &window, [second] { second->playerLayerView()->enterPlace(); }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(second->playerLayerView()->isVisible(), 5000);
        QTest::qWait(300);
        QCOMPARE(controls->paints, 1);
    }

    // A screen's layer view made in a window that composes with OpenGL already enters it
    // before the stream opens: its core draws through it from the first frame, never
    // through the null output first (whose switch decodes the first frame again).
    void aLaterScreenDrawsThroughItsViewFromTheFirstFrame() {
        FakeService server;
        server.route("GET", "/red.mp4", FakeResponse::bytes(m_longRed, "video/mp4"));
        QVERIFY(server.start());

        TwoPlaces places;
        QWidget &window = places.window;
        PlacedView *first = places.first;
        PlacedView *second = places.second;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList log;
        RecordingTrack track(&log);
        track.url = server.url("/red.mp4");
        {
            // The first stream turns the window to OpenGL.
            QKVideoPlayer engine(first);
            engine.loadVideoWithTrack(&track);
            QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);
            QCOMPARE(window.windowHandle()->surfaceType(), QSurface::OpenGLSurface);
        }

        MpvLog mpv;
        QKVideoPlayer engine(second);
        bool drawn = false;
        connect(second->playerLayerView(), &QKVideoPlayerLayerView::videoFrameDrawn, this,
                [&] { drawn = true; });
        engine.loadVideoWithTrack(&track);
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(drawn, 5000);
        QCOMPARE(fillColour(second->playerLayerView()->grabFramebuffer()), 0);
        const QStringList outputs = mpv.lines().filter(QStringLiteral("] VO: ["));
        QVERIFY2(!outputs.isEmpty(), qPrintable(mpv.lines().join('\n')));
        QVERIFY2(outputs.filter(QStringLiteral("VO: [null]")).isEmpty(),
                 qPrintable(outputs.join('\n')));
        QVERIFY(!log.join(',').contains("error"));
    }
};

VYRO_TEST_MAIN(tst_PlayerLayer)
#include "tst_playerlayer.moc"
