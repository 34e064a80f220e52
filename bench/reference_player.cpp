// The reference player of scenario_posterplay: a plain video player as anyone would write
// one with libmpv and Qt, and nothing of this project. It links libmpv (so the library is
// there from start-up, as in any player that links it), and its window holds its video
// widget, a QOpenGLWidget, from the first show, so the window's OpenGL composition is made
// once at start-up and kept. Each play makes a new mpv core with the client's options and a
// render context for it in that widget, opens the stream, and counts from the open to the
// first video frame the widget draws; going back frees the render context (its GL context
// current) and the core. Rendering follows libmpv's render API as documented: the update
// callback only asks the widget for a paint, paintGL renders, and the GUI thread, which is
// the render thread, makes no call that waits for the core (commands and property changes
// are asynchronous, values come as property events).
//   reference_player URL PLAYS
// Speaks as the client side of scenario_posterplay does: prints "ready" once its window
// shows, then plays whenever a line "play" comes on its standard input, printing
// "heap-kib PLAY KIB" (malloc's bytes in use) and "idle-kib PLAY KIB" (resident memory)
// before it, "play MS" and "stage NAME MS", "rss-kib PLAY KIB" while the first and the last
// play play, and "done"; any other line ends it.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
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

namespace {
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kFrameWaitMs = 15000;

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

// The video area: draws the render context it is given, black without one.
class VideoWidget : public QOpenGLWidget {
public:
    using QOpenGLWidget::QOpenGLWidget;
    ~VideoWidget() override { detach(); }

    std::function<void()> onFrameDrawn;

    bool attach(mpv_handle *mpv) {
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
                auto *widget = static_cast<VideoWidget *>(self);
                QMetaObject::invokeMethod(
                    widget, [widget] { widget->update(); }, Qt::QueuedConnection);
            },
            this);
        return true;
    }

    void detach() {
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
        const QByteArray path = prefix + "reference-" + QByteArray::number(made++) + ".log";
        mpv_set_option_string(mpv, "log-file", path.constData());
    }
    if (mpv_initialize(mpv) < 0) {
        mpv_terminate_destroy(mpv);
        return nullptr;
    }
    return mpv;
}

void printIdleMemory(int play) {
    const struct mallinfo2 heap = mallinfo2();
    std::printf("heap-kib %d %ld\nidle-kib %d %ld\n", play, long(heap.uordblks / 1024), play,
                residentKiB());
}

bool nextPlayAsked() {
    char line[64];
    return std::fgets(line, sizeof line, stdin) && std::strncmp(line, "play", 4) == 0;
}

void endOfPlay() {
    std::printf("done\n");
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // libmpv needs "C" numbers.
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 3) {
        std::fprintf(stderr, "usage: reference_player URL PLAYS\n");
        return 2;
    }
    const QByteArray url = argv[1];
    const int plays = std::max(1, QByteArray(argv[2]).toInt());

    QWidget window;
    window.resize(kWidth, kHeight);
    auto *video = new VideoWidget(&window);
    video->setGeometry(0, 0, kWidth, kHeight);
    window.show();
    // The window is shown and its video widget has drawn once: its GL composition is made.
    bool painted = false;
    QTimer::singleShot(0, &window, [&] { painted = true; });
    if (!waitFor(
            [&] {
                return painted && window.windowHandle() && window.windowHandle()->isExposed() &&
                       video->context();
            },
            10000)) {
        std::fprintf(stderr, "the window did not show (exposed %d, GL context %d)\n",
                     window.windowHandle() && window.windowHandle()->isExposed(),
                     video->context() != nullptr);
        return 1;
    }
    waitFor([] { return false; }, 200);
    std::printf("ready\n");
    std::fflush(stdout);

    for (int i = 0; i < plays && nextPlayAsked(); ++i) {
        printIdleMemory(i);
        QElapsedTimer clock;
        clock.start();
        mpv_handle *mpv = makeCore();
        if (!mpv || !video->attach(mpv)) {
            std::fprintf(stderr, "no core\n");
            return 1;
        }
        const double coreAt = clock.nsecsElapsed() / 1e6;
        double drawnAt = -1;
        video->onFrameDrawn = [&] {
            if (drawnAt < 0)
                drawnAt = clock.nsecsElapsed() / 1e6;
        };
        // Events are read on the GUI thread as they come; nothing here waits for the core.
        mpv_set_wakeup_callback(
            mpv,
            [](void *) {
                QMetaObject::invokeMethod(
                    qApp, [] {}, Qt::QueuedConnection);
            },
            nullptr);
        const char *load[] = {"loadfile", url.constData(), nullptr};
        mpv_command_async(mpv, 0, load);
        int play = 0;
        mpv_set_property_async(mpv, 0, "pause", MPV_FORMAT_FLAG, &play);
        const bool drawn = waitFor(
            [&] {
                while (mpv_event *event = mpv_wait_event(mpv, 0)) {
                    if (event->event_id == MPV_EVENT_NONE)
                        break;
                }
                return drawnAt >= 0;
            },
            kFrameWaitMs);
        if (!drawn) {
            std::fprintf(stderr, "no frame drawn\n");
            return 1;
        }
        std::printf("play %.2f\nstage core-made %.2f\nstage frame %.2f\n", drawnAt, coreAt,
                    drawnAt);
        if (i == 0 || i == plays - 1) {
            waitFor([] { return false; }, 1000);
            std::printf("rss-kib %d %ld\n", i, residentKiB());
        }
        // Back: the picture goes, then the core.
        QElapsedTimer back;
        back.start();
        video->onFrameDrawn = nullptr;
        mpv_set_wakeup_callback(mpv, nullptr, nullptr);
        video->detach();
        mpv_terminate_destroy(mpv);
        video->update();
        std::printf("stage back %.2f\n", back.nsecsElapsed() / 1e6);
        waitFor([] { return false; }, 100);
        endOfPlay();
    }
    printIdleMemory(plays);
    endOfPlay();
    return 0;
}
