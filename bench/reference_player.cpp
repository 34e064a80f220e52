// The reference player of scenario_posterplay: the client's job on a poster click done
// plainly, as anyone would write it with Qt and libmpv, and nothing of the client. Its window
// shows a page of posters over its video area, held from the first show; it links libmpv,
// and has talked to the service once at its start (its page's request), so its network
// stack is up. A poster's press hides the page, asks the service for the video's source
// ("v2/video/getSource") with QNetworkAccessManager and, meanwhile, makes a core with the
// client's mpv options on a thread of its own; then asks the CDN dispatch the source names,
// makes a render context for the core, and opens the stream URL the dispatch gives, with the
// client's "guid" pair. Going back frees the render context and the core, and shows the page.
// It draws as the client does, through libmpv's software render API into a plain widget,
// the frame drawn as the widget paints; VYRO_REFERENCE_DRAW=gl draws through its OpenGL one
// into a QOpenGLWidget instead (the window's OpenGL composition then made at start-up).
// Either way the update callback only asks the widget for a paint, and the GUI thread, which
// renders, makes no call that waits for the core.
//   reference_player BASE_URL GUID first REST_MS       one play, then it ends
//   reference_player BASE_URL GUID plays N REST_MS     a play whenever "play" comes on stdin
// The pointer is a person's mouse through the X server (bench/XPointer), as on the client's
// side, and the output is the client side's: "ready", per play "arrival NS", "click NS",
// "drawn NS" and "shown NS" or "lost", "at-click ...", "heap-kib PLAY KIB" and
// "idle-kib PLAY KIB" before it, "rss-kib PLAY KIB" while the first and the last play play,
// "back MS", and "done".
#include "StdinLines.h"
#include "XPointer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <thread>
#include <utility>

namespace {
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kPosters = 5;
// From the window's showing to the pointer's move: a person's look.
constexpr int kLookMs = 1000;
// A click with no frame on the screen this long after it is lost.
constexpr int kFrameBoundMs = 10000;
constexpr char kSourcePath[] = "/v2/video/getSource";
constexpr char kVideoId[] = "1";

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Runs the event loop, asleep until an event comes, until `done` holds or `timeoutMs`
// passed.
bool waitFor(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer wait;
    wait.start();
    QTimer deadline; // wakes the loop at the end (a coarse timer may come early)
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(timeoutMs);
    while (!done() && wait.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

void *procAddress(void *, const char *name) {
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// The video area: draws the render context it is given, black without one. `onFrameDrawn`
// is called as a frame of the core is drawn, within the event that paints the window.
class VideoArea {
public:
    virtual ~VideoArea() = default;
    virtual QWidget *widget() = 0;
    virtual bool attach(mpv_handle *mpv) = 0;
    virtual void detach() = 0;
    // The widget can draw (a GL area: its context is made).
    virtual bool ready() { return true; }
    std::function<void()> onFrameDrawn;
};

// Through libmpv's OpenGL render API into a QOpenGLWidget.
class GlVideo : public QOpenGLWidget, public VideoArea {
public:
    using QOpenGLWidget::QOpenGLWidget;
    ~GlVideo() override { detach(); }
    QWidget *widget() override { return this; }
    bool ready() override { return context() != nullptr; }

    bool attach(mpv_handle *mpv) override {
        makeCurrent();
        mpv_opengl_init_params gl{&procAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        const bool made = mpv_render_context_create(&m_render, mpv, params) >= 0;
        doneCurrent();
        if (!made) {
            m_render = nullptr;
            return false;
        }
        mpv_render_context_set_update_callback(
            m_render,
            [](void *self) {
                auto *widget = static_cast<GlVideo *>(self);
                QMetaObject::invokeMethod(
                    widget, [widget] { widget->update(); }, Qt::QueuedConnection);
            },
            this);
        return true;
    }

    void detach() override {
        if (!m_render)
            return;
        makeCurrent();
        mpv_render_context_free(m_render);
        doneCurrent();
        m_render = nullptr;
    }

protected:
    void paintGL() override {
        if (!m_render) {
            QOpenGLFunctions *f = context()->functions();
            f->glClearColor(0, 0, 0, 1);
            f->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        const bool frame = mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME;
        const qreal ratio = devicePixelRatio();
        mpv_opengl_fbo target{int(defaultFramebufferObject()), int(width() * ratio),
                              int(height() * ratio), 0};
        int flipY = 1;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_render, params);
        if (frame && onFrameDrawn)
            onFrameDrawn();
    }

private:
    mpv_render_context *m_render = nullptr;
};

// Through libmpv's software render API into an image a plain widget paints, the frame
// drawn as the widget paints.
class SoftwareVideo : public QWidget, public VideoArea {
public:
    using QWidget::QWidget;
    ~SoftwareVideo() override { detach(); }
    QWidget *widget() override { return this; }

    bool attach(mpv_handle *mpv) override {
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&m_render, mpv, params) < 0) {
            m_render = nullptr;
            return false;
        }
        mpv_render_context_set_update_callback(
            m_render,
            [](void *self) {
                auto *widget = static_cast<SoftwareVideo *>(self);
                QMetaObject::invokeMethod(
                    widget, [widget] { widget->update(); }, Qt::QueuedConnection);
            },
            this);
        return true;
    }

    void detach() override {
        if (!m_render)
            return;
        mpv_render_context_free(m_render);
        m_render = nullptr;
        m_image = QImage();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        bool frame = false;
        if (m_render && (mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME)) {
            if (m_image.size() != size())
                m_image = QImage(size(), QImage::Format_RGB32);
            int extent[2] = {width(), height()};
            char format[] = "bgr0"; // QImage::Format_RGB32 on a little-endian machine
            size_t stride = size_t(m_image.bytesPerLine());
            int block = 0;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, extent},
                                         {MPV_RENDER_PARAM_SW_FORMAT, format},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                         {MPV_RENDER_PARAM_SW_POINTER, m_image.bits()},
                                         {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            frame = mpv_render_context_render(m_render, params) >= 0;
        }
        if (m_image.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(0, 0, m_image);
        if (frame && onFrameDrawn)
            onFrameDrawn();
    }

private:
    mpv_render_context *m_render = nullptr;
    QImage m_image;
};

// A poster of the page: a grey card that plays on a left press.
class Poster : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onPress;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(rect(), QColor(90, 90, 100));
    }
    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        if (event->button() == Qt::LeftButton && onPress)
            onPress();
    }
};

// A core with the client's options (its own output is the render API from the start, as
// the render context exists before the load).
mpv_handle *makeCore() {
    mpv_handle *mpv = mpv_create();
    if (!mpv)
        return nullptr;
    const char *options[][2] = {{"config", "no"},
                                {"ytdl", "no"},
                                {"load-scripts", "no"},
                                {"load-stats-overlay", "no"},
                                {"load-osd-console", "no"},
                                {"load-auto-profiles", "no"},
                                {"osc", "no"},
                                {"input-default-bindings", "no"},
                                {"input-vo-keyboard", "no"},
                                {"tls-verify", "yes"},
                                {"terminal", "no"},
                                {"keep-open", "yes"},
                                {"idle", "yes"},
                                {"pause", "yes"},
                                {"vo", "libmpv"},
                                {"gpu-hwdec-interop", "no"},
                                {"ao", "null"}};
    for (const auto &option : options)
        mpv_set_option_string(mpv, option[0], option[1]);
    // VYRO_MPV_LOG_FILE=PREFIX: mpv's own log of each core, time-stamped by mpv.
    if (const QByteArray prefix = qgetenv("VYRO_MPV_LOG_FILE"); !prefix.isEmpty()) {
        static int made = 0;
        const QByteArray path = prefix + "reference-" + QByteArray::number(getpid()) + "-" +
                                QByteArray::number(made++) + ".log";
        mpv_set_option_string(mpv, "log-file", path.constData());
    }
    if (mpv_initialize(mpv) < 0) {
        mpv_terminate_destroy(mpv);
        return nullptr;
    }
    return mpv;
}

// The core playing now, for its events; null between plays.
mpv_handle *gCore = nullptr;

void drainEvents() {
    while (gCore) {
        mpv_event *event = mpv_wait_event(gCore, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            if (end && end->reason == MPV_END_FILE_REASON_ERROR)
                std::fprintf(stderr, "reference: the stream failed: %s\n",
                             mpv_error_string(end->error));
        }
    }
}

// `url` with the pair guid=`guid` added, as the client adds it.
QString withGuid(const QString &url, const QString &guid) {
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           QStringLiteral("guid=") + guid;
}

// The player: a page of posters over the video widget, and the play a press starts.
class Player {
public:
    Player(const QString &baseUrl, const QString &guid) : m_base(baseUrl), m_guid(guid) {
        m_window.resize(kWidth, kHeight);
        if (qEnvironmentVariable("VYRO_REFERENCE_DRAW") == QLatin1String("gl"))
            m_video = new GlVideo(&m_window);
        else
            m_video = new SoftwareVideo(&m_window);
        m_video->widget()->setGeometry(0, 0, kWidth, kHeight);
        m_page = new QWidget(&m_window);
        m_page->setGeometry(0, 0, kWidth, kHeight);
        m_page->setAutoFillBackground(true);
        m_page->setPalette(QPalette(QColor(30, 30, 34)));
        for (int i = 0; i < kPosters; ++i) {
            auto *poster = new Poster(m_page);
            poster->setGeometry(60 + i * 240, 200, 200, 280);
            poster->onPress = [this] { start(); };
            m_posters << poster;
        }
        // On screen once the event that painted the frame, and handed the window's picture
        // to the X server, is over.
        m_video->onFrameDrawn = [this] {
            if (!m_playing || drawnNs)
                return;
            drawnNs = bench::monotonicNs();
            QMetaObject::invokeMethod(
                &m_window, [this] { shownNs = bench::monotonicNs(); }, Qt::QueuedConnection);
        };
    }

    ~Player() {
        if (m_coreThread.joinable())
            m_coreThread.join();
    }

    // Shows the window; true once it is exposed, its video widget has drawn once and its
    // page's request has been answered.
    bool show() {
        m_window.show();
        bool painted = false;
        QTimer::singleShot(0, &m_window, [&] { painted = true; });
        if (!waitFor(
                [&] {
                    return painted && m_window.windowHandle() &&
                           m_window.windowHandle()->isExposed() && m_video->ready();
                },
                10000)) {
            std::fprintf(stderr, "the window did not show (exposed %d, video area ready %d)\n",
                         m_window.windowHandle() && m_window.windowHandle()->isExposed(),
                         m_video->ready());
            return false;
        }
        QNetworkReply *page = m_network.get(QNetworkRequest(QUrl(m_base + QStringLiteral("/"))));
        waitFor([page] { return page->isFinished(); }, 10000);
        page->deleteLater();
        return true;
    }

    QRect windowRect() const { return QRect(m_window.mapToGlobal(QPoint(0, 0)), m_window.size()); }
    QRect posterRect(int i) const {
        return QRect(m_posters[i]->mapToGlobal(QPoint(0, 0)), m_posters[i]->size());
    }
    QList<QRect> posterRects() const {
        QList<QRect> rects;
        for (int i = 0; i < kPosters; ++i)
            rects << posterRect(i);
        return rects;
    }

    void arm() { drawnNs = shownNs = 0; }
    qint64 drawnNs = 0;
    qint64 shownNs = 0;

    // Back to the page: the picture goes, then the core.
    void back() {
        m_playing = false;
        m_stream.clear();
        if (m_coreThread.joinable())
            m_coreThread.join(); // its core goes as it arrives
        if (m_core) {
            mpv_set_wakeup_callback(m_core, nullptr, nullptr);
            gCore = nullptr;
            m_video->detach();
            mpv_terminate_destroy(m_core);
            m_core = nullptr;
        }
        m_page->show();
        m_video->widget()->update();
    }

private:
    // A poster was pressed: the source is asked for while a core starts, then the dispatch;
    // the stream opens once the core (its render context made) and the stream's URL are in.
    void start() {
        if (m_playing)
            return;
        m_playing = true;
        m_page->hide();
        QUrl source(m_base + QString::fromLatin1(kSourcePath));
        source.setQuery(QStringLiteral("vid=") + QString::fromLatin1(kVideoId));
        QNetworkReply *reply = m_network.get(QNetworkRequest(source));
        QObject::connect(reply, &QNetworkReply::finished, [this, reply] {
            reply->deleteLater();
            const QJsonObject data =
                QJsonDocument::fromJson(reply->readAll()).object().value("data").toObject();
            const QString domain = data.value("videoDomains").toArray().at(0).toString();
            const QString path =
                data.value("videoSources").toArray().at(0).toObject().value("url").toString();
            if (reply->error() != QNetworkReply::NoError || domain.isEmpty() || path.isEmpty()) {
                std::fprintf(stderr, "reference: no source (%s)\n",
                             qPrintable(reply->errorString()));
                return;
            }
            dispatch(QUrl(withGuid(domain + path, m_guid)));
        });
        // mpv's start takes a while: on a thread of its own, as the answers come.
        const int play = ++m_play;
        m_coreThread = std::thread([this, play] {
            mpv_handle *core = makeCore();
            QMetaObject::invokeMethod(
                &m_window, [this, play, core] { coreMade(play, core); }, Qt::QueuedConnection);
        });
    }

    void coreMade(int play, mpv_handle *core) {
        if (m_coreThread.joinable())
            m_coreThread.join();
        if (play != m_play || !m_playing) {
            if (core)
                mpv_terminate_destroy(core);
            return;
        }
        m_core = core;
        if (!m_core || !m_video->attach(m_core)) {
            std::fprintf(stderr, "reference: no core\n");
            return;
        }
        gCore = m_core;
        mpv_set_wakeup_callback(
            m_core,
            [](void *) { QMetaObject::invokeMethod(qApp, &drainEvents, Qt::QueuedConnection); },
            nullptr);
        if (!m_stream.isEmpty())
            open(std::exchange(m_stream, QByteArray()));
    }

    void dispatch(const QUrl &url) {
        QNetworkReply *reply = m_network.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, [this, reply] {
            reply->deleteLater();
            const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
            const QString info = answer.value("info").toString();
            if (reply->error() != QNetworkReply::NoError ||
                answer.value("status").toString() != QLatin1String("OK") || info.isEmpty()) {
                std::fprintf(stderr, "reference: no stream from the dispatch (%s)\n",
                             qPrintable(reply->errorString()));
                return;
            }
            open(withGuid(info, m_guid).toUtf8());
        });
    }

    // Opens `stream` in the play's core, or once it is made.
    void open(const QByteArray &stream) {
        if (!m_playing)
            return;
        if (!m_core) {
            m_stream = stream;
            return;
        }
        const char *load[] = {"loadfile", stream.constData(), nullptr};
        mpv_command_async(m_core, 0, load);
        int play = 0;
        mpv_set_property_async(m_core, 0, "pause", MPV_FORMAT_FLAG, &play);
    }

    const QString m_base;
    const QString m_guid;
    QWidget m_window;
    VideoArea *m_video = nullptr; // a child of the window
    QWidget *m_page = nullptr;
    QList<Poster *> m_posters;
    QNetworkAccessManager m_network;
    mpv_handle *m_core = nullptr;
    std::thread m_coreThread;
    int m_play = 0;
    QByteArray m_stream;
    bool m_playing = false;
};

void printIdleMemory(int play) {
    const struct mallinfo2 heap = mallinfo2();
    std::printf("heap-kib %d %ld\nidle-kib %d %ld\n", play, long(heap.uordblks / 1024), play,
                residentKiB());
}

void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The pointer comes onto the first poster, rests `restMs`, presses; the frame is awaited.
void pointAndPlay(Player &player, bench::XPointer &pointer, int restMs) {
    const QRect rect = player.posterRect(0);
    const QPoint from = bench::offPoster(rect, player.posterRects(), player.windowRect());
    bench::XPointer::Approach approach;
    player.arm();
    pointer.start([&](bench::XPointer &p) {
        p.moveTo(from);
        bench::sleepUntilNs(bench::monotonicNs() + 200'000'000);
        approach = p.approach(from, rect, restMs, true);
    });
    waitFor([&] { return pointer.finished() && player.shownNs; }, 400 + restMs + kFrameBoundMs);
    pointer.join();
    pointer.moveTo(pointer.parking());
    std::printf("arrival %lld\nclick %lld\n", approach.arrivalNs, approach.clickNs);
    if (player.shownNs && player.shownNs - approach.clickNs <= kFrameBoundMs * 1'000'000LL)
        std::printf("drawn %lld\nshown %lld\n", player.drawnNs, player.shownNs);
    else
        std::printf("lost\n");
    std::printf("at-click %s\n", qPrintable(approach.atClick));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[]) {
    bench::XPointer::initThreads();
    // The pointer waits far from the window until it moves as a person's would.
    bench::XPointer pointer;
    if (!pointer.isOpen()) {
        std::fprintf(stderr, "no XTEST on the display\n");
        return 1;
    }
    pointer.moveTo(pointer.parking());
    QApplication app(argc, argv);
    // libmpv needs "C" numbers.
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(2);
    if (args.size() < 4 || (mode != QLatin1String("first") && mode != QLatin1String("plays"))) {
        std::fprintf(stderr, "usage: reference_player BASE_URL GUID first REST_MS\n"
                             "       reference_player BASE_URL GUID plays N REST_MS\n");
        return 2;
    }
    Player player(args[0], args[1]);
    if (!player.show())
        return 1;
    say("ready");
    if (mode == QLatin1String("first")) {
        waitFor([] { return false; }, kLookMs);
        pointAndPlay(player, pointer, args[3].toInt());
        say("done");
        std::fflush(stdout);
        std::_Exit(0);
    }
    const int plays = std::max(1, args[3].toInt());
    const int restMs = args.value(4).toInt();
    bench::StdinLines orders;
    for (int i = 0; i < plays; ++i) {
        waitFor([&] { return orders.ready(); }, 24 * 3600 * 1000);
        if (orders.take() != "play")
            break;
        printIdleMemory(i);
        pointAndPlay(player, pointer, restMs);
        if (i == 0 || i == plays - 1) {
            waitFor([] { return false; }, 1000);
            std::printf("rss-kib %d %ld\n", i, residentKiB());
        }
        QElapsedTimer back;
        back.start();
        player.back();
        std::printf("back %.2f\n", back.nsecsElapsed() / 1e6);
        waitFor([] { return false; }, 100);
        say("done");
    }
    printIdleMemory(plays);
    say("done");
    std::fflush(stdout);
    std::_Exit(0);
}
