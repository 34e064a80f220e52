#include "player/MpvPlayer.h"

#include "player/QKPlayerObserver.h"
#include "player/QKPlayerRenderer.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QPointer>

#include "platform/LogRedaction.h"
#include "platform/MallocArenas.h"
#include "platform/QuitWaits.h"
#include "player/MpvLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// mpv says nothing when a stream stops short of its end: these texts say it instead.
constexpr char kEndedEarlyMessage[] = "The stream ended before the end of the item.";
constexpr char kLiveEndedMessage[] = "The live stream ended.";
constexpr char kNotLoadedMessage[] = "The stream holds nothing playable.";
constexpr char kNoCoreMessage[] = "The video player could not be started.";
// The video output drawing into a render context of ours, and the one used without.
constexpr char kRendererOutput[] = "libmpv";
constexpr char kNoRendererOutput[] = "null";
// How long a render context about to be freed goes on taking the frames of the core's
// video output while the output leaves it.
constexpr std::chrono::milliseconds kLeaveOutputWait{1000};
// Cores alive; a video's memory is given back once none has been for a while.
std::atomic<int> gCoresAlive{0};

enum PropertyId : quint64 {
    TimePos = 1,
    Pause,
    PausedForCache,
    EofReached,
    Duration,
    DemuxerCacheTime,
    CacheSpeed
};

// What a reply answers, told by one bit of its tag (a seek's tag is its number, from 1 up):
// a load, one of the loaded file's facts, the position at a restart, the position at the end
// of the file.
constexpr quint64 kLoadReply = quint64(1) << 62;
constexpr quint64 kFactReply = quint64(1) << 61;
constexpr quint64 kPositionReply = quint64(1) << 60;
constexpr quint64 kEndPositionReply = quint64(1) << 59;

// The tag of a reply of `kind` (one of the bits above) for the item of `generation`: the bit,
// with the generation below it and, in the lowest four bits, which of its kind it is.
quint64 replyTag(quint64 kind, quint64 generation, quint64 which = 0) {
    return kind | (((generation << 4) | (which & 0xf)) & (kind - 1));
}

// Only reached once a core exists, so the library is loaded.
const MpvLibrary &lib() {
    return *MpvLibrary::instance();
}

MpvPlayer::Options &defaults() {
    static MpvPlayer::Options options;
    return options;
}

QString errorText(int error) {
    return QString::fromUtf8(lib().mpv_error_string(error));
}

// How long the program's end waits for the starts under way.
constexpr int kStartQuitWaitMs = 5000;

// The starts under way, for the application's end to wait for.
struct Starts {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    bool hooked = false;
    std::function<void()> hold;
};

Starts &starts() {
    // Never destroyed: a start's thread may end after the static objects are gone.
    static auto *all = new Starts;
    return *all;
}

} // namespace

struct MpvPlayer::Start {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // The core went before its start ended: the start's thread destroys what it started.
    bool abandoned = false;
    StartedCore result;
    // Told on the start's thread once it has finished.
    std::vector<std::function<void()>> whenFinished;
};

// ---- Renderer

// Draws the core's video in software, on a thread of its own: each frame the core queues is
// drawn at the size asked for into an image, which goes to the sink. The GUI thread only
// paints images; no libmpv call of the renderer's is made there while the thread runs.
class MpvRenderer : public QKPlayerRenderer {
public:
    MpvRenderer(MpvPlayer *owner, mpv_handle *core, mpv_render_context *context, FrameSink sink)
        : m_owner(owner), m_core(core), m_context(context), m_sink(std::move(sink)) {
        lib().mpv_render_context_set_update_callback(m_context, &MpvRenderer::onUpdate, this);
        m_thread = std::thread([this] { run(); });
    }
    ~MpvRenderer() override {
        if (m_owner)
            m_owner->unregisterRenderer(this);
        release();
    }

    void setTargetSize(QSize size) override {
        std::lock_guard lock(m_mutex);
        m_size = size;
    }

    void setCoreClosingCallback(std::function<void()> callback) override {
        m_closing = std::move(callback);
    }

    // The core is going away: the owner drops us, or we let go here when nobody asked to
    // be told.
    void coreClosing() {
        m_owner = nullptr;
        if (m_closing) {
            auto closing = std::move(m_closing);
            closing(); // deletes this
            return;
        }
        release();
    }

private:
    // From the core's threads: a frame (or something else) is to be looked at.
    static void onUpdate(void *self) {
        auto *renderer = static_cast<MpvRenderer *>(self);
        {
            std::lock_guard lock(renderer->m_mutex);
            ++renderer->m_updates;
        }
        renderer->m_wake.notify_one();
    }

    void run() {
        quint64 handled = 0;
        for (;;) {
            QSize size;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || m_updates != handled; });
                if (m_stopping)
                    return;
                handled = m_updates;
                size = m_size;
            }
            if (!(lib().mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME))
                continue;
            if (size.isEmpty()) {
                takeQueuedFrame();
                continue;
            }
            // Drawn into while nobody else holds it (bits() would copy a shared image).
            QImage &frame = nextImage(size);
            int extent[2] = {size.width(), size.height()};
            char format[] = "bgr0"; // QImage::Format_RGB32 on a little-endian machine
            size_t stride = size_t(frame.bytesPerLine());
            // The core waits for this call after queueing a frame, not the other way round.
            int block = 0;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, extent},
                                         {MPV_RENDER_PARAM_SW_FORMAT, format},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                         {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
                                         {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            if (lib().mpv_render_context_render(m_context, params) >= 0 && m_sink)
                m_sink(frame);
        }
    }

    // An image of `size` to draw into: one of the few drawn before that nobody holds any
    // more, else a new one, its rows 64-byte aligned as the software renderer wants them.
    QImage &nextImage(QSize size) {
        for (QImage &image : m_images)
            if (image.size() == size && image.isDetached())
                return image;
        constexpr qsizetype kAlign = 64;
        const qsizetype stride = (qsizetype(size.width()) * 4 + kAlign - 1) / kAlign * kAlign;
        void *pixels = std::aligned_alloc(size_t(kAlign), size_t(stride * size.height()));
        // Kept for later frames: three images let one be painted and one wait while the
        // next is drawn.
        if (m_images.size() >= 3)
            m_images.erase(m_images.begin());
        if (!pixels)
            m_images.emplace_back(size, QImage::Format_RGB32);
        else
            m_images.emplace_back(static_cast<uchar *>(pixels), size.width(), size.height(), stride,
                                  QImage::Format_RGB32, &std::free, pixels);
        return m_images.back();
    }

    // Takes the frame the core queued, if any, as drawn without drawing it, so mpv goes on.
    void takeQueuedFrame() {
        int skipRendering = 1;
        int blockForTargetTime = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skipRendering},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        lib().mpv_render_context_render(m_context, params);
    }

    void release() {
        if (!m_context)
            return;
        // The thread answers the core's frames while the output leaves the context (the
        // output waits for each frame it queued to be taken, up to 200 ms).
        mpv_handle *waiter = leaveVideoOutput();
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
        lib().mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
        lib().mpv_render_context_free(m_context);
        m_context = nullptr;
        if (waiter)
            lib().mpv_destroy(waiter);
    }

    // The core's video output must leave the render context before it is freed: the core
    // is asked to switch to the null output, and the switch is waited for (a bounded while)
    // on a client handle of our own, not on the core's events, which the main thread drains.
    // Returns that handle (destroyed once the context is freed), null when there is none.
    mpv_handle *leaveVideoOutput() {
        if (!m_core)
            return nullptr;
        mpv_handle *waiter = lib().mpv_create_client(m_core, nullptr);
        if (!waiter)
            return nullptr;
        constexpr quint64 kSwitched = 1;
        const char *output = kNoRendererOutput;
        if (lib().mpv_set_property_async(waiter, kSwitched, "vo", MPV_FORMAT_STRING, &output) >=
            0) {
            // Past the bound, the context's own free waits out mpv's time-outs.
            const auto deadline = std::chrono::steady_clock::now() + kLeaveOutputWait;
            for (;;) {
                const std::chrono::duration<double> left =
                    deadline - std::chrono::steady_clock::now();
                if (left.count() <= 0)
                    break;
                const mpv_event *event = lib().mpv_wait_event(waiter, left.count());
                if (event->event_id == MPV_EVENT_SHUTDOWN ||
                    (event->event_id == MPV_EVENT_SET_PROPERTY_REPLY &&
                     event->reply_userdata == kSwitched))
                    break;
            }
        }
        return waiter;
    }

    MpvPlayer *m_owner;
    // The core's handle, valid while the context is (the core frees its contexts first).
    mpv_handle *m_core;
    mpv_render_context *m_context;
    const FrameSink m_sink;
    std::function<void()> m_closing;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex.
    quint64 m_updates = 0;
    QSize m_size;
    bool m_stopping = false;
    // Only the thread touches them.
    std::vector<QImage> m_images;
};

// ---- Core

void MpvPlayer::whenStarted(QObject *context, std::function<void()> done) {
    // Through the application object, which outlives the starts (its end waits for them):
    // `context` may go on its own thread meanwhile.
    auto onContext = [guard = QPointer<QObject>(context), done = std::move(done)] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [guard, done] {
                    if (guard)
                        done();
                },
                Qt::QueuedConnection);
    };
    if (const std::shared_ptr<Start> start = m_start) {
        std::lock_guard lock(start->mutex);
        if (!start->finished) {
            start->whenFinished.push_back(std::move(onContext));
            return;
        }
    }
    onContext();
}

bool MpvPlayer::hasStarted() const {
    if (!m_start)
        return true;
    std::lock_guard lock(m_start->mutex);
    return m_start->finished;
}

void MpvPlayer::setDefaultOptions(const Options &options) {
    defaults() = options;
}

MpvPlayer::Options MpvPlayer::defaultOptions() {
    return defaults();
}

MpvPlayer::MpvPlayer() : MpvPlayer(defaults()) {}

int MpvPlayer::startsUnderWay() {
    Starts &all = starts();
    std::lock_guard lock(all.mutex);
    return all.running;
}

bool MpvPlayer::waitForStarts(int ms) {
    Starts &all = starts();
    std::unique_lock lock(all.mutex);
    return all.ended.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)),
                              [&all] { return all.running == 0; });
}

void MpvPlayer::setStartHold(std::function<void()> hold) {
    Starts &all = starts();
    std::lock_guard lock(all.mutex);
    all.hold = std::move(hold);
}

int MpvPlayer::coresAlive() {
    return gCoresAlive;
}

MpvPlayer::MpvPlayer(const Options &options)
    : m_options(options), m_start(std::make_shared<Start>()) {
    ++gCoresAlive;
    MallocArenas::busy();
    // Loading libmpv (the first time) and starting mpv take a while: they run on a thread
    // of their own, so what the caller does next (building its screen, asking for the
    // stream) goes on meanwhile. The first call that needs the core waits for it; a core
    // dropped before then does not (see the destructor).
    Starts &all = starts();
    std::function<void()> hold;
    bool firstStart = false;
    {
        std::lock_guard lock(all.mutex);
        ++all.running;
        hold = all.hold;
        firstStart = !std::exchange(all.hooked, true);
    }
    // No start runs on past the program's end.
    if (firstStart)
        QuitWaits::add("a media core's start", kStartQuitWaitMs, &MpvPlayer::waitForStarts);
    std::thread([start = m_start, options, hold = std::move(hold)] {
        if (hold)
            hold();
        StartedCore started = startCore(options);
        std::vector<std::function<void()>> told;
        {
            std::lock_guard lock(start->mutex);
            if (start->abandoned) {
                if (started.handle)
                    lib().mpv_terminate_destroy(started.handle);
                started = {};
            }
            start->result = std::move(started);
            start->finished = true;
            told.swap(start->whenFinished);
        }
        start->done.notify_all();
        for (const auto &tell : told)
            tell();
        Starts &all = starts();
        {
            std::lock_guard lock(all.mutex);
            --all.running;
        }
        all.ended.notify_all();
    }).detach();
}

MpvPlayer::StartedCore MpvPlayer::startCore(const Options &options) {
    // mpv refuses to start unless the numeric locale is "C"; main sets it once, before
    // any core's threads run, since changing it under running threads is unsafe.
    // Without a core every asset fails with the error (see openAsset).
    if (!MpvLibrary::instance())
        return {nullptr, MpvLibrary::errorString()};
    mpv_handle *mpv = lib().mpv_create();
    if (!mpv)
        return {nullptr, QString::fromLatin1(kNoCoreMessage)};

    auto set = [mpv](const char *name, const QString &value) {
        lib().mpv_set_option_string(mpv, name, value.toUtf8().constData());
    };
    // No external downloader, no scripts, no user configuration, no key handling of
    // mpv's own, and certificates checked.
    set("config", "no");
    set("ytdl", "no");
    set("load-scripts", "no");
    set("load-stats-overlay", "no");
    set("load-osd-console", "no");
    set("load-auto-profiles", "no");
    set("osc", "no");
    set("input-default-bindings", "no");
    set("input-vo-keyboard", "no");
    set("tls-verify", "yes");
    set("terminal", "no");
    // The engine decides when a file is over: stay on the last frame at the end.
    set("keep-open", "yes");
    set("idle", "yes");
    set("pause", "yes");
    // A core drawing through a layer view has no render context until the view first
    // appears, and mpv cannot open its own output without one: the video goes to the null
    // output until then, so a load started earlier neither waits nor loses its video track.
    const bool throughRenderer = options.videoOutput == QLatin1String(kRendererOutput);
    set("vo", throughRenderer ? QString::fromLatin1(kNoRendererOutput) : options.videoOutput);
    // Decoding stays in software, so no hardware interop is probed for the renderer.
    set("gpu-hwdec-interop", "no");
    if (!options.audioOutput.isEmpty())
        set("ao", options.audioOutput);
    if (!options.logFile.isEmpty())
        set("log-file", options.logFile);
    if (options.networkTimeoutSeconds > 0)
        set("network-timeout", QString::number(options.networkTimeoutSeconds));
    if (options.reconnectDelayMaxSeconds > 0)
        set("stream-lavf-o",
            QStringLiteral("reconnect_delay_max=%1").arg(options.reconnectDelayMaxSeconds));

    if (const int error = lib().mpv_initialize(mpv); error < 0) {
        const QString why = errorText(error);
        lib().mpv_terminate_destroy(mpv);
        return {nullptr, why};
    }

    // VYRO_MPV_LOG=<mpv log level> shows mpv's own messages while debugging playback.
    if (const QByteArray level = qgetenv("VYRO_MPV_LOG"); !level.isEmpty())
        lib().mpv_request_log_messages(mpv, level.constData());

    lib().mpv_observe_property(mpv, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    lib().mpv_observe_property(mpv, Pause, "pause", MPV_FORMAT_FLAG);
    lib().mpv_observe_property(mpv, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    lib().mpv_observe_property(mpv, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    // Read on the GUI thread, which renders: kept as they change rather than asked for (an
    // answer waits for the core, which may be waiting for a render call of that thread).
    lib().mpv_observe_property(mpv, Duration, "duration", MPV_FORMAT_DOUBLE);
    lib().mpv_observe_property(mpv, DemuxerCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    lib().mpv_observe_property(mpv, CacheSpeed, "cache-speed", MPV_FORMAT_INT64);
    return {mpv, QString()};
}

mpv_handle *MpvPlayer::core() const {
    if (const std::shared_ptr<Start> start = std::exchange(m_start, nullptr)) {
        std::unique_lock lock(start->mutex);
        start->done.wait(lock, [&start] { return start->finished; });
        m_mpv = std::exchange(start->result.handle, nullptr);
        m_coreError = start->result.error;
        lock.unlock();
        // Drains on our thread: scheduleDrain only queues a call to it. Set here, not on
        // the start's thread, as the core may have gone by then; what mpv queued before
        // is drained too.
        if (m_mpv) {
            auto *self = const_cast<MpvPlayer *>(this);
            lib().mpv_set_wakeup_callback(
                m_mpv, [](void *player) { static_cast<MpvPlayer *>(player)->scheduleDrain(); },
                self);
            self->scheduleDrain();
        }
    }
    return m_mpv;
}

MpvPlayer::~MpvPlayer() {
    // A start still under way is not waited for (the window would stand still until
    // libmpv has loaded and mpv has started): its thread destroys the core.
    if (const std::shared_ptr<Start> start = std::exchange(m_start, nullptr)) {
        std::lock_guard lock(start->mutex);
        if (start->finished)
            m_mpv = std::exchange(start->result.handle, nullptr);
        else
            start->abandoned = true;
    }
    // Runs when the destructor is done, the core destroyed (or left to its start's thread).
    const struct Gone {
        ~Gone() { coreGone(); }
    } gone;
    finishSeek(false);
    // Render contexts must go before the core.
    const auto renderers = m_renderers;
    for (MpvRenderer *r : renderers)
        r->coreClosing();
    m_renderers.clear();
    if (!m_mpv)
        return;
    // After this returns mpv calls no wakeup of ours; a queued drain dies with us.
    lib().mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    lib().mpv_terminate_destroy(m_mpv);
}

void MpvPlayer::coreGone() {
    // What the core freed (its buffers, its threads' blocks) goes back to the system once no
    // video has been played for a while; a video started meanwhile takes those pages again.
    if (--gCoresAlive == 0)
        MallocArenas::giveBackWhenQuiet();
}

void MpvPlayer::unregisterRenderer(MpvRenderer *renderer) {
    // The renderer takes the core off its context itself (see MpvRenderer::release).
    std::erase(m_renderers, renderer);
    if (m_renderers.empty())
        m_outputSwitchPending = false;
}

bool MpvPlayer::drawsThroughRenderer() const {
    return m_options.videoOutput == QLatin1String(kRendererOutput);
}

void MpvPlayer::useRendererOutput() {
    // mpv rebuilds the video chain of the open item on the new output and decodes the
    // current picture again, also while paused. Without waiting: the GUI thread renders, and
    // mpv's video output may be waiting for a render call while the core waits for it (see
    // setAsync).
    if (core() && drawsThroughRenderer())
        setAsync("vo", kRendererOutput);
}

void MpvPlayer::setAsync(const char *name, const char *value) {
    // The GUI thread is the render thread: a call that waits for the core could wait for a
    // video output that waits for this thread's render call, which mpv breaks only after
    // 200 ms. Commands and settings go without waiting, in order.
    if (!core())
        return;
    const char *text = value;
    lib().mpv_set_property_async(core(), 0, name, MPV_FORMAT_STRING, &text);
}

void MpvPlayer::commandAsync(const char **args) {
    if (core())
        lib().mpv_command_async(core(), 0, args);
}

void MpvPlayer::showCurrentPicture() {
    // A new output has no picture until the decoder hands it one, and mpv's own refresh
    // of the track does not always do that: an exact seek to where playback stands
    // decodes it at once, paused or playing. Before the first frame the load's own start
    // (maybe at a resume position) does it, and so does a seek of the engine's. Relative,
    // so the position needs no asking (the core is not waited for).
    if (!core() || !isReady() || m_fileEnded || m_pendingSeek)
        return;
    const char *command[] = {"seek", "0", "relative+exact", nullptr};
    commandAsync(command);
}

std::unique_ptr<QKPlayerRenderer> MpvPlayer::createRenderer(QKPlayerRenderer::FrameSink sink) {
    // mpv draws into one render context per core.
    if (!core() || !drawsThroughRenderer() || !m_renderers.empty())
        return nullptr;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context *renderContext = nullptr;
    if (lib().mpv_render_context_create(&renderContext, core(), params) < 0)
        return nullptr;
    auto renderer = std::make_unique<MpvRenderer>(this, core(), renderContext, std::move(sink));
    m_renderers.push_back(renderer.get());
    // An output changed while mpv builds the item's video chain can leave the item without
    // video: an item still loading gets the renderer's output once its first frame is in.
    if (m_phase > Phase::Waiting && !isReady() && !m_fileEnded) {
        m_outputSwitchPending = true;
        return renderer;
    }
    useRendererOutput();
    showCurrentPicture();
    return renderer;
}

// ---- Commands

void MpvPlayer::resetItem() {
    // Nothing loads now: a renderer's output waits no longer.
    if (std::exchange(m_outputSwitchPending, false))
        useRendererOutput();
    ++m_generation;
    m_phase = Phase::Idle;
    m_restartWhileQuerying = false;
    m_endWhileQuerying.reset();
    m_ended = false;
    m_fileEnded = false;
    m_live = false;
    m_itemStatus = Status::Unknown;
    m_playerStatus = Status::Unknown;
    m_itemError.clear();
    m_playerError.clear();
    m_pausedForCache = false;
    m_stalled = false;
    m_timePos = kNaN;
    m_duration = kNaN;
    m_cacheTime = 0;
    m_cacheSpeed = 0;
    m_restartAsked = 0;
    m_endAsked = false;
    m_lastTickSecond = kNaN;
    finishSeek(false);
    if (m_volumeRampSet && core()) {
        setAsync("af", "");
        m_volumeRampSet = false;
    }
}

void MpvPlayer::openAsset(const QUrl &url, double startSeconds) {
    resetItem();
    m_url = url;
    // A core still starting (the library loading) is not waited for here, on the GUI thread:
    // the load goes once the start is over, after the view's renderer is made then (it asked
    // first), so the core draws to the view from the first frame.
    if (!hasStarted()) {
        m_phase = Phase::Waiting;
        m_waitingStart = startSeconds;
        m_pause = true;
        whenStarted(this, [this, generation = m_generation] {
            if (generation == m_generation && m_phase == Phase::Waiting)
                openAsset(m_url, m_waitingStart);
        });
        return;
    }
    // Loaded paused: the engine starts playback once the first frame is decoded.
    setPause(true);
    if (!core()) {
        // Fails as an asset that cannot be loaded: the engine hears of no player status
        // before an asset has loaded. Reported from the event loop, as mpv's would be.
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, generation, url] {
                if (generation == m_generation && observer())
                    observer()->playerAssetDidFail(url, m_coreError);
            },
            Qt::QueuedConnection);
        return;
    }

    // Not waited for (see setAsync): the entry's id comes with the reply, or with the first
    // START_FILE when that comes first; a refused load fails from the reply.
    m_phase = Phase::Opening;
    const int error = issueLoad(url, startSeconds, replyTag(kLoadReply, m_generation));
    if (error < 0) {
        m_phase = Phase::Idle;
        // Reported from the event loop, as a load failure would be.
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, generation, url, error] {
                if (generation == m_generation && observer())
                    observer()->playerAssetDidFail(url, errorText(error));
            },
            Qt::QueuedConnection);
    }
}

int MpvPlayer::issueLoad(const QUrl &url, double startSeconds, quint64 tag) {
    const QByteArray urlText = url.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray start = QByteArray::number(qint64(startSeconds));
    // Only a real resume position is passed: a start at 0 would make mpv seek in a
    // stream whose time stamps begin later.
    mpv_node_list optionList{};
    mpv_node optionValues[1];
    char *optionKeys[1] = {const_cast<char *>("start")};
    optionValues[0].format = MPV_FORMAT_STRING;
    optionValues[0].u.string = const_cast<char *>(start.constData());
    optionList.num = startSeconds > 0 ? 1 : 0;
    optionList.values = optionValues;
    optionList.keys = optionKeys;

    mpv_node args[4];
    char *keys[4] = {const_cast<char *>("name"), const_cast<char *>("url"),
                     const_cast<char *>("flags"), const_cast<char *>("options")};
    args[0].format = MPV_FORMAT_STRING;
    args[0].u.string = const_cast<char *>("loadfile");
    args[1].format = MPV_FORMAT_STRING;
    args[1].u.string = const_cast<char *>(urlText.constData());
    args[2].format = MPV_FORMAT_STRING;
    args[2].u.string = const_cast<char *>("replace");
    args[3].format = MPV_FORMAT_NODE_MAP;
    args[3].u.list = &optionList;
    mpv_node_list argList{4, args, keys};
    mpv_node command;
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &argList;
    return lib().mpv_command_node_async(core(), tag, &command);
}

void MpvPlayer::handleLoadReply(const mpv_event &event) {
    if (event.reply_userdata != replyTag(kLoadReply, m_generation) || m_phase == Phase::Idle)
        return;
    if (event.error < 0) {
        m_phase = Phase::Idle;
        if (observer())
            observer()->playerAssetDidFail(m_url, errorText(event.error));
        return;
    }
    const auto *reply = static_cast<const mpv_event_command *>(event.data);
    if (m_phase != Phase::Opening || !reply || reply->result.format != MPV_FORMAT_NODE_MAP)
        return;
    const mpv_node_list *result = reply->result.u.list;
    for (int i = 0; i < result->num; ++i)
        if (qstrcmp(result->keys[i], "playlist_entry_id") == 0 &&
            result->values[i].format == MPV_FORMAT_INT64) {
            m_entryId = result->values[i].u.int64;
            m_phase = Phase::Pending;
        }
}

void MpvPlayer::cancelAsset() {
    close();
}

void MpvPlayer::close() {
    // A load still waiting for the core's start was never issued.
    const bool open = m_phase > Phase::Waiting;
    resetItem();
    m_url.clear();
    if (open && core()) {
        const char *stop[] = {"stop", nullptr};
        commandAsync(stop);
    }
}

void MpvPlayer::setPause(bool pause) {
    m_pause = pause;
    // Before the start is over nothing is loaded: the load sets it as it goes.
    if (hasStarted())
        setAsync("pause", pause ? "yes" : "no");
}

void MpvPlayer::play() {
    m_stalled = false;
    setPause(false);
}

void MpvPlayer::pause() {
    setPause(true);
}

double MpvPlayer::rate() const {
    return (isReady() && !m_fileEnded && !m_pause && !m_pausedForCache && !m_stalled) ? 1.0 : 0.0;
}

double MpvPlayer::currentCMTime() const {
    return isLoaded() ? m_timePos : kNaN;
}

double MpvPlayer::currentItemDuration() const {
    return isLoaded() ? m_duration : kNaN;
}

double MpvPlayer::loadedTimeRangeEnd() const {
    return isLoaded() && !m_fileEnded ? m_cacheTime : 0;
}

double MpvPlayer::observedBitRate() const {
    // Bytes per second read from the network over the last second or so.
    return isLoaded() ? double(m_cacheSpeed) * 8 : 0;
}

void MpvPlayer::setVolumeRamp(double from, double to, double seconds) {
    if (!isLoaded() || !core() || !std::isfinite(from) || !std::isfinite(to))
        return;
    const QString start = QString::number(std::clamp(from, 0.0, 1.0), 'f', 6);
    const QString end = QString::number(std::clamp(to, 0.0, 1.0), 'f', 6);
    // The gain follows each audio frame's time stamp (t, seconds of media time), so the
    // ramp sits at the start of the item wherever playback is. A ramp of no length
    // leaves only the end volume.
    const QString gain = seconds > 0 ? QStringLiteral("%1+(%2-%1)*min(t/%3,1)")
                                           .arg(start, end, QString::number(seconds, 'g', 10))
                                     : end;
    const QByteArray filter =
        QStringLiteral("lavfi=[volume=eval=frame:volume='%1']").arg(gain).toUtf8();
    setAsync("af", filter.constData());
    m_volumeRampSet = true;
}

void MpvPlayer::seekExactly(double wholeSeconds, std::function<void(bool)> completion) {
    finishSeek(false); // superseded
    if (!isLoaded() || m_fileEnded) {
        if (completion)
            completion(false);
        return;
    }
    const quint64 sequence = ++m_seekSequence;
    m_pendingSeek = PendingSeek{sequence, false, std::move(completion)};

    mpv_node args[3];
    char *keys[3] = {const_cast<char *>("name"), const_cast<char *>("target"),
                     const_cast<char *>("flags")};
    args[0].format = MPV_FORMAT_STRING;
    args[0].u.string = const_cast<char *>("seek");
    args[1].format = MPV_FORMAT_DOUBLE;
    args[1].u.double_ = wholeSeconds;
    args[2].format = MPV_FORMAT_STRING;
    args[2].u.string = const_cast<char *>("absolute+exact");
    mpv_node_list argList{3, args, keys};
    mpv_node command;
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &argList;
    // The reply arrives among the events, so the restart that follows it is this seek's.
    if (lib().mpv_command_node_async(core(), sequence, &command) < 0)
        finishSeek(false);
}

void MpvPlayer::cancelPendingSeeks() {
    finishSeek(false);
}

void MpvPlayer::finishSeek(bool finished) {
    if (!m_pendingSeek)
        return;
    auto completion = std::move(m_pendingSeek->completion);
    m_pendingSeek.reset();
    if (completion)
        completion(finished);
}

// ---- Events

void MpvPlayer::scheduleDrain() {
    // From any mpv thread: one queued drain at a time on ours.
    if (m_drainQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_drainQueued = false;
            drainEvents();
        },
        Qt::QueuedConnection);
}

void MpvPlayer::drainEvents() {
    QPointer<QObject> self(this);
    while (self && core()) {
        mpv_event *event = lib().mpv_wait_event(core(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event) {
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        // Not waited for (see setAsync): the entry's id comes with the load's reply, or with
        // the first START_FILE when that comes first.
        if (m_phase == Phase::Opening) {
            m_entryId = start->playlist_entry_id;
            m_phase = Phase::Pending;
        }
        if (m_phase == Phase::Pending && start->playlist_entry_id == m_entryId)
            m_phase = Phase::Started;
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        // The file of the latest START_FILE, which is ours only when we saw it start.
        if (m_phase == Phase::Started)
            queryLoadedFile();
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.reply_userdata & kPositionReply)
            takeRestartPosition(event);
        else if (event.reply_userdata & kEndPositionReply)
            takeEndPosition(event);
        else
            takeLoadedFileReply(event);
        break;
    case MPV_EVENT_END_FILE:
        handleEndFile(*static_cast<const mpv_event_end_file *>(event.data));
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // Only the loaded (or loading) file of ours restarts playback.
        if (m_phase >= Phase::Querying)
            askRestartPosition();
        break;
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata & kLoadReply) {
            handleLoadReply(event);
            break;
        }
        if (m_pendingSeek && event.reply_userdata == m_pendingSeek->sequence) {
            if (event.error < 0)
                finishSeek(false);
            else
                m_pendingSeek->replied = true;
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        handlePropertyChange(event);
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        // mpv names the URLs it opens: the ticket is cut out as from every log line.
        qDebug("mpv [%s] %s", message->prefix,
               qPrintable(LogRedaction::redact(QString::fromUtf8(message->text).trimmed())));
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::askRestartPosition() {
    // Where playback starts after the load or a seek: the observed position may still be on
    // its way. Asked without waiting; the restart is handled with the answer. Restarts asked
    // for before are counted, so each is handled, in order.
    const quint64 tag = replyTag(kPositionReply, m_generation);
    ++m_restartAsked;
    if (!core() || lib().mpv_get_property_async(core(), tag, "time-pos", MPV_FORMAT_DOUBLE) < 0)
        takeRestartPosition(std::nullopt);
}

void MpvPlayer::takeRestartPosition(const mpv_event &event) {
    if (event.reply_userdata != replyTag(kPositionReply, m_generation))
        return;
    const auto *property = static_cast<const mpv_event_property *>(event.data);
    if (event.error >= 0 && property && property->format == MPV_FORMAT_DOUBLE && property->data)
        takeRestartPosition(*static_cast<double *>(property->data));
    else
        takeRestartPosition(std::nullopt);
}

void MpvPlayer::takeRestartPosition(std::optional<double> position) {
    if (m_restartAsked == 0)
        return;
    --m_restartAsked;
    if (position)
        m_timePos = *position;
    if (m_phase == Phase::Querying) {
        // Ready once the file's facts are in and its load reported.
        m_restartWhileQuerying = true;
        return;
    }
    const quint64 generation = m_generation;
    handleRestart();
    if (generation == m_generation && m_restartAsked == 0 && m_endWhileQuerying)
        handleEndFile(*std::exchange(m_endWhileQuerying, std::nullopt));
}

void MpvPlayer::handleRestart() {
    if (!isLoaded() || m_fileEnded)
        return;
    if (!isReady()) {
        // The first frame after loading: item and player are ready together.
        m_phase = Phase::Ready;
        if (std::exchange(m_outputSwitchPending, false)) {
            useRendererOutput();
            showCurrentPicture();
        }
        const quint64 generation = m_generation;
        m_itemStatus = Status::ReadyToPlay;
        if (observer())
            observer()->playerItemStatusDidChange();
        if (generation != m_generation)
            return;
        m_playerStatus = Status::ReadyToPlay;
        if (observer())
            observer()->playerStatusDidChange();
        return;
    }
    if (m_pendingSeek && m_pendingSeek->replied) {
        const quint64 generation = m_generation;
        finishSeek(true);
        if (generation == m_generation)
            tick(true);
    }
}

namespace {
// What the load of a file is told by (the order of the replies).
const char *const kLoadedFileFacts[] = {"path", "duration", "seekable", "file-size", "file-format"};
constexpr int kFactCount = int(std::size(kLoadedFileFacts));
} // namespace

void MpvPlayer::queryLoadedFile() {
    // Asked without waiting (see setAsync): the file's video output may be waiting for this
    // thread's render call by now. The load is reported once the last answer is in.
    m_phase = Phase::Querying;
    m_loadQuery = {};
    for (int i = 0; i < kFactCount; ++i) {
        const mpv_format format = i == 1   ? MPV_FORMAT_DOUBLE
                                  : i == 2 ? MPV_FORMAT_FLAG
                                  : i == 3 ? MPV_FORMAT_INT64
                                           : MPV_FORMAT_STRING;
        const quint64 tag = replyTag(kFactReply, m_generation, quint64(i));
        if (lib().mpv_get_property_async(core(), tag, kLoadedFileFacts[i], format) < 0)
            m_loadQuery.answered = i + 1; // stays unknown
    }
    if (m_loadQuery.answered == kFactCount)
        finishLoadedFile();
}

void MpvPlayer::takeLoadedFileReply(const mpv_event &event) {
    const quint64 tag = event.reply_userdata;
    const int index = int(tag & 0xf);
    if (m_phase != Phase::Querying || index >= kFactCount ||
        tag != replyTag(kFactReply, m_generation, quint64(index)))
        return;
    const auto *property = static_cast<const mpv_event_property *>(event.data);
    if (event.error >= 0 && property && property->data) {
        LoadQuery &q = m_loadQuery;
        switch (index) {
        case 0:
            if (property->format == MPV_FORMAT_STRING)
                q.path = QString::fromUtf8(*static_cast<char **>(property->data));
            break;
        case 1:
            if (property->format == MPV_FORMAT_DOUBLE)
                q.duration = *static_cast<double *>(property->data);
            break;
        case 2:
            q.seekable =
                property->format == MPV_FORMAT_FLAG && *static_cast<int *>(property->data) != 0;
            break;
        case 3:
            if (property->format == MPV_FORMAT_INT64)
                q.size = *static_cast<int64_t *>(property->data);
            break;
        case 4:
            if (property->format == MPV_FORMAT_STRING)
                q.playlist =
                    QByteArray(*static_cast<char **>(property->data)).split(',').contains("hls");
            break;
        default:
            break;
        }
    }
    m_loadQuery.answered = std::max(m_loadQuery.answered, index + 1);
    if (m_loadQuery.answered == kFactCount)
        finishLoadedFile();
}

void MpvPlayer::finishLoadedFile() {
    const LoadQuery facts = std::exchange(m_loadQuery, {});
    m_phase = Phase::Loaded;
    QUrl loaded = m_url;
    if (!facts.path.isEmpty())
        loaded = QUrl(facts.path, QUrl::StrictMode);
    // A stream with no fixed duration is live; its length counts as 0.
    // A live stream has no fixed duration: mpv then either has none or, for an
    // unseekable stream, reports the span it has probed so far. A file served
    // without byte ranges is unseekable too, but the server declared its length; a
    // live progressive stream has none, and a live playlist is unseekable (one with
    // an end marker can be sought) while its length is only the playlist's own.
    const std::optional<double> duration = facts.duration;
    if (duration)
        m_duration = *duration;
    const bool sized = facts.size > 0;
    m_live = !duration || !std::isfinite(*duration) || *duration <= 0 ||
             (!facts.seekable && (!sized || facts.playlist));
    const quint64 generation = m_generation;
    if (observer())
        observer()->playerAssetDidLoad(loaded, m_live ? 0 : *duration);
    if (generation == m_generation && std::exchange(m_restartWhileQuerying, false))
        handleRestart();
    if (generation == m_generation && m_endWhileQuerying && m_restartAsked == 0)
        handleEndFile(*std::exchange(m_endWhileQuerying, std::nullopt));
}

void MpvPlayer::handleEndFile(const mpv_event_end_file &ended) {
    const auto *end = &ended;
    if (m_phase < Phase::Started || end->playlist_entry_id != m_entryId)
        return;
    if (end->reason == MPV_END_FILE_REASON_STOP || end->reason == MPV_END_FILE_REASON_QUIT ||
        end->reason == MPV_END_FILE_REASON_REDIRECT)
        return;
    // Ended while the loaded file's facts or a restart's position are asked for: the end
    // follows the load's report and the restart.
    if (m_phase == Phase::Querying || m_restartAsked > 0) {
        m_endWhileQuerying = ended;
        return;
    }
    const bool wasEnded = m_fileEnded;
    m_fileEnded = true;
    finishSeek(false);
    if (!isLoaded()) {
        const QString error = end->reason == MPV_END_FILE_REASON_ERROR
                                  ? errorText(end->error)
                                  : QString::fromLatin1(kNotLoadedMessage);
        if (observer())
            observer()->playerAssetDidFail(m_url, error);
        return;
    }
    if (end->reason == MPV_END_FILE_REASON_ERROR) {
        if (end->error == MPV_ERROR_AO_INIT_FAILED || end->error == MPV_ERROR_VO_INIT_FAILED) {
            m_playerStatus = Status::Failed;
            m_playerError = errorText(end->error);
            if (observer())
                observer()->playerStatusDidChange();
        } else {
            m_itemStatus = Status::Failed;
            m_itemError = errorText(end->error);
            if (observer())
                observer()->playerItemStatusDidChange();
        }
        return;
    }
    // An end of file that keep-open did not hold.
    if (!wasEnded && !m_ended)
        reportEnd();
}

void MpvPlayer::askEndPosition() {
    // The observed position may lag behind the end flag (it comes after it when the output
    // ran ahead of the clock): where the file ended is asked for without waiting, and the
    // end is told from an early stop with the answer.
    m_endAsked = true;
    const quint64 tag = replyTag(kEndPositionReply, m_generation);
    if (!core() || lib().mpv_get_property_async(core(), tag, "time-pos", MPV_FORMAT_DOUBLE) < 0) {
        m_endAsked = false;
        reportEnd();
    }
}

void MpvPlayer::takeEndPosition(const mpv_event &event) {
    if (event.reply_userdata != replyTag(kEndPositionReply, m_generation) ||
        !std::exchange(m_endAsked, false))
        return; // another item's, or played on from the end meanwhile
    const auto *property = static_cast<const mpv_event_property *>(event.data);
    if (event.error >= 0 && property && property->format == MPV_FORMAT_DOUBLE && property->data)
        m_timePos = *static_cast<double *>(property->data);
    if (isReady() && !m_ended && !m_fileEnded)
        reportEnd();
}

void MpvPlayer::reportEnd() {
    m_ended = true;
    const double position = currentCMTime();
    const double duration = currentItemDuration();
    if (!observer())
        return;
    if (m_live)
        observer()->playerItemDidFailToPlayToEnd(QString::fromLatin1(kLiveEndedMessage));
    else if (std::isfinite(duration) && position >= duration - 1)
        observer()->playerItemDidPlayToEnd();
    else
        observer()->playerItemDidFailToPlayToEnd(QString::fromLatin1(kEndedEarlyMessage));
}

void MpvPlayer::handlePropertyChange(const mpv_event &event) {
    const auto *property = static_cast<const mpv_event_property *>(event.data);
    auto flag = [property] {
        return property->format == MPV_FORMAT_FLAG && *static_cast<int *>(property->data) != 0;
    };
    switch (event.reply_userdata) {
    case TimePos:
        m_timePos =
            property->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(property->data) : kNaN;
        tick(false);
        break;
    case Pause: {
        const bool pause = flag();
        m_pause = pause;
        if (pause != m_reportedPause) {
            m_reportedPause = pause;
            tick(true);
        }
        break;
    }
    case PausedForCache: {
        const bool stalled = flag();
        if (stalled == m_pausedForCache)
            break;
        m_pausedForCache = stalled;
        if (!isLoaded() || m_fileEnded)
            break;
        const quint64 generation = m_generation;
        if (stalled) {
            m_stalled = true;
            if (observer())
                observer()->playerBufferEmptyDidChange();
        } else {
            if (observer())
                observer()->playerLikelyToKeepUpDidChange();
            if (generation == m_generation)
                m_stalled = false;
        }
        break;
    }
    case Duration:
        m_duration =
            property->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(property->data) : kNaN;
        break;
    case DemuxerCacheTime:
        m_cacheTime =
            property->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(property->data) : 0;
        break;
    case CacheSpeed:
        m_cacheSpeed =
            property->format == MPV_FORMAT_INT64 ? *static_cast<int64_t *>(property->data) : 0;
        break;
    case EofReached:
        if (!flag()) {
            m_ended = false; // seeking back from the end plays to it again
            m_endAsked = false;
            break;
        }
        if (isReady() && !m_ended && !m_fileEnded && !m_endAsked)
            askEndPosition();
        break;
    default:
        break;
    }
}

void MpvPlayer::tick(bool force) {
    if (!isReady() || m_fileEnded || m_pausedForCache || !observer())
        return;
    const double position = m_timePos;
    if (!std::isfinite(position))
        return;
    const double second = std::floor(position);
    if (!force && (m_reportedPause || second == m_lastTickSecond))
        return;
    m_lastTickSecond = second;
    observer()->playerPeriodicTime(position);
}
