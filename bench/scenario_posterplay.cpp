// What a user waits for between pointing at a poster of the home page and seeing its video:
// from the pointer's arrival on the poster to the first frame of the video on the screen
// (painted by the video view and handed to the X server with the window's picture), the
// click coming a set rest after the arrival, in the whole main window under a real X display,
// for a 720p clip on loopback. Input is a person's mouse through the X server
// (bench/XPointer: XTEST from a thread of its own, in wall-clock time), so the client's GUI
// thread meets it queued while busy, and a click may be lost: one that brings no frame on
// the screen within kFrameBoundMs is counted, and is a failure.
//
// Beside it, the same job done plainly: bench/reference_player, a player of Qt and libmpv
// alone, whose poster click asks the same service for the source and the CDN dispatch with
// QNetworkAccessManager (a core starting meanwhile) and opens the stream URL they give with
// the client's mpv options, drawing as the client draws (libmpv's software renderer into a
// plain widget; VYRO_REFERENCE_DRAW=gl: its OpenGL one into a QOpenGLWidget), timed from the
// same arrival with the same rest. Each side runs in
// processes of its own, on an X display of its own, in a fresh home of its own. The figures:
// - the first play after launch, the median of `launches` fresh processes a side: with warm
//   shader caches (each side's own, warmed by a launch of its own that played) at rests of
//   100 ms (the headline), 0 and 300 ms, and with both caches cold at 100 ms; the lost
//   clicks; the source, dispatch and stream requests the client sent before its click (the
//   service's log); when each request reached the service and the frame came; whether a
//   child process of the client ran at the click, and what each side's launches added to
//   its warm shader cache (compiling that a warm cache did not spare, where a side draws
//   with OpenGL);
// - a fresh client whose pointer crosses posters without playing (kHovers hovers of
//   kHoverRestMs over up to five posters and back, then twice as many again): its resident
//   memory idle before any poster is pointed at, after the first hovers and after all, the
//   longest GUI-thread stall meanwhile (a 5 ms timer's lateness), and the requests it sent;
// - later plays in one process a side, the sides taking turns: median and slowest from the
//   arrival and from the click, beside the reference's; the home page's memory over the
//   plays and a minute after the last, both sides' memory while the first and the last play
//   play, and malloc's bytes in use between plays.
//   scenario_posterplay [plays] [launches]      (defaults 30 and 5; under xvfb-run -a)
// VYRO_MPV_LOG_FILE=PREFIX makes each side's cores write mpv's own log to PREFIX*.log;
// VYRO_CLIENT_ENV="NAME=VALUE;..." adds to the client side's environment only (a VALUE may
// hold "="); VYRO_CLIENT_WRAPPER="COMMAND ARGS" runs the client side's program through
// COMMAND inside its display (a heap profiler's preload, say), VYRO_REFERENCE_WRAPPER the
// reference's.
// Targets: first play and later plays' median at most 1.1 times the reference's, no later
// play over 150 ms from its click, no lost click, no GUI-thread stall over 50 ms while
// hovering, idle at most 60 MiB, the memory after hovering not growing with more hovers.
#include "BenchSupport.h"
#include "StdinLines.h"
#include "XPointer.h"

#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "player/MpvPlayer.h"
#include "player/QKVideoPlayerLayerView.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoView.h"
#include "player/VideoViewController.h"
#include "player/VyroTVWatchedStartTimes.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/MallocArenas.h"
#include "support/FakeDirectory.h"
#include "support/FakeRequest.h"
#include "support/FakeService.h"
#include "support/HomePosters.h"
#include "uikit/MaskImageView.h"
#include "uikit/WebCacheImageView.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kDefaultPlays = 30;
constexpr int kDefaultLaunches = 5;
// From the pointer's arrival on a poster to the click.
constexpr int kHeadlineRestMs = 100;
constexpr int kOtherRestsMs[] = {0, 300};
// The rest of the launch that warms a side's caches.
constexpr int kWarmingRestMs = 1500;
// No later play of the client should take longer, from its click to its first frame.
constexpr double kLaterPlayLimitMs = 150;
// A click with no frame on the screen this long after it opened nothing: lost.
constexpr int kFrameBoundMs = 10000;
constexpr int kPictureWaitMs = 10000;
// From the posters' pictures on the screen to the pointer's move: a person's look.
constexpr int kLookMs = 1000;
// Before the idle memory is read, and after hovering before it is read again.
constexpr int kSettleMs = 2000;
// Hovers: the pointer rests this long on each poster, this many times, then twice as many.
constexpr int kHoverRestMs = 300;
constexpr int kHovers = 10;
constexpr int kMostHoveredPosters = 5;
// The GUI thread's watch while hovering: this timer's lateness is the stall.
constexpr int kStallTimerMs = 5;
constexpr double kStallLimitMs = 50;
// Past the minute without a video after which the client gives back what videos freed.
constexpr int kQuietMs = 61000;
// The window both sides play in.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr char kGuid[] = "scenario";

// What the client gives its cores here: its defaults without sound (the reference's cores
// get the same options).
void setPlayerOptions() {
    MpvPlayer::Options options = MpvPlayer::defaultOptions();
    options.videoOutput = QStringLiteral("libmpv");
    options.audioOutput = QStringLiteral("null");
    if (const QString prefix = qEnvironmentVariable("VYRO_MPV_LOG_FILE"); !prefix.isEmpty())
        options.logFile = prefix + QStringLiteral("client-%1.log").arg(getpid());
    MpvPlayer::setDefaultOptions(options);
}

// The picture of the poster `mask` lies over is shown.
bool pictureShown(QWidget *mask) {
    QWidget *item = mask ? mask->parentWidget() : nullptr;
    if (!item)
        return false;
    const auto pictures = item->findChildren<WebCacheImageView *>();
    return std::any_of(pictures.begin(), pictures.end(),
                       [](const WebCacheImageView *v) { return !v->image().isNull(); });
}

QRect globalRect(const QWidget *widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Every poster the pointer could come onto in `window`, played or not (global rects).
QList<QRect> anyPosters(QWidget *window) {
    QList<QRect> rects;
    for (MaskImageView *mask : window->findChildren<MaskImageView *>())
        if (mask->isVisible())
            rects << globalRect(mask);
    return rects;
}

// The first frame of a video on the screen after the next press of `pointer`: a frame a video
// view painted where it shows (not beneath the window's content), and the end of the event
// that painted it, in which the window's picture is handed to the X server. Watches every
// video view of the process as it appears, through the application's events, so it knows
// nothing of where the client makes or keeps its views.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(const bench::XPointer &pointer) : m_pointer(pointer) {}
    void arm() {
        m_armedNs = bench::monotonicNs();
        drawnNs = shownNs = 0;
    }
    qint64 drawnNs = 0;
    qint64 shownNs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched->isWidgetType() && event->type() != QEvent::MetaCall)
            if (auto *view = qobject_cast<QKVideoPlayerLayerView *>(watched))
                watch(view);
        return false;
    }

private:
    // A view's connections may be cut by its owner: they are made again with its next
    // event, before it next paints.
    void watch(QKVideoPlayerLayerView *view) {
        Connections &c = m_connections[view];
        if (!c.destroyed)
            c.destroyed = connect(view, &QObject::destroyed, this,
                                  [this, view] { m_connections.remove(view); });
        if (!c.drawn)
            c.drawn = connect(view, &QKVideoPlayerLayerView::videoFrameDrawn, this, [this, view] {
                if (!m_armedNs || m_pointer.pressedNs() <= m_armedNs || drawnNs ||
                    view->visibleRegion().isEmpty())
                    return;
                drawnNs = bench::monotonicNs();
                QMetaObject::invokeMethod(
                    this, [this] { shownNs = bench::monotonicNs(); }, Qt::QueuedConnection);
            });
    }
    struct Connections {
        QMetaObject::Connection destroyed, drawn;
    };
    const bench::XPointer &m_pointer;
    qint64 m_armedNs = 0;
    QHash<QObject *, Connections> m_connections;
};

// The GUI thread's longest stall while it runs: how much later than asked a 5 ms timer
// fires.
class StallWatch {
public:
    StallWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kStallTimerMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = bench::monotonicNs();
            const double late = (now - m_last) / 1e6 - kStallTimerMs;
            m_last = now;
            longestMs = std::max(longestMs, late);
            overLimit += late > kStallLimitMs;
        });
    }
    void start() {
        m_last = bench::monotonicNs();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longestMs = 0;
    int overLimit = 0;

private:
    QTimer m_timer;
    qint64 m_last = 0;
};

// Where a side's resident memory is while it plays, printed to stderr: by kind (the heap,
// the anonymous maps by size, thread stacks, each library and file), from
// /proc/self/smaps, with malloc's own count and the threads.
void printMemoryBreakdown(const char *side) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    std::map<QByteArray, long> byMapping; // KiB resident
    std::map<QByteArray, int> count;
    QByteArray current;
    long total = 0;
    long anonymous = 0;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 5 && parts[0].contains('-') && !parts[0].endsWith(':')) {
            const QList<QByteArray> range = parts[0].split('-');
            const qulonglong kib = (range.value(1).toULongLong(nullptr, 16) -
                                    range.value(0).toULongLong(nullptr, 16)) /
                                   1024;
            if (parts.size() >= 6)
                current = parts.mid(5).join(' ');
            else if (kib >= 8 * 1024 + 4 && kib <= 8 * 1024 + 8)
                current = "[thread stacks, 8 MiB maps]";
            else if (kib >= 60 * 1024)
                current = "[anon, maps of 60 MiB or more: malloc arenas of threads]";
            else if (kib >= 1024)
                current = "[anon, maps of 1-60 MiB: large blocks, textures]";
            else
                current = "[anon, maps under 1 MiB]";
            ++count[current];
        } else if (parts.size() >= 2 && parts[0] == "Rss:") {
            byMapping[current] += parts[1].toLong();
            total += parts[1].toLong();
        } else if (parts.size() >= 2 && parts[0] == "Anonymous:") {
            anonymous += parts[1].toLong();
        }
    }
    std::vector<std::pair<long, QByteArray>> sorted;
    for (const auto &[name, kib] : byMapping)
        sorted.emplace_back(kib, name);
    std::sort(sorted.rbegin(), sorted.rend());
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr,
                 "memory while playing, %s: resident %.1f MiB (anonymous %.1f); %s; "
                 "malloc: %.1f MiB in use, %.1f MiB free in its arenas, %.1f MiB in own maps\n",
                 side, total / 1024.0, anonymous / 1024.0, qPrintable(bench::childrenAndThreads()),
                 heap.uordblks / 1048576.0, heap.fordblks / 1048576.0, heap.hblkhd / 1048576.0);
    int shown = 0;
    for (const auto &[kib, name] : sorted) {
        if (++shown > 25 || kib < 512)
            break;
        std::fprintf(stderr, "  %s %8.1f MiB  %3d maps  %s\n", side, kib / 1024.0, count[name],
                     name.constData());
    }
}

// Memory between plays, printed to stdout for the parent: malloc's bytes in use and the
// resident size, as "heap-kib PLAY KIB" and "idle-kib PLAY KIB".
void printIdleMemory(int play) {
    const struct mallinfo2 heap = mallinfo2();
    std::printf("heap-kib %d %ld\nidle-kib %d %ld\n", play, long(heap.uordblks / 1024), play,
                bench::residentKiB());
}

void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The client: the whole main window on the service at `baseUrl`, set up as the client's
// main() sets it up, driven by `pointer` as a person's mouse. Modes:
//   first REST      one play once the posters show, then the process ends
//   hover N         idle memory, N hovers, memory, 2N more, memory, the longest stall
//   plays N REST    a play whenever "play" comes on stdin, going back after each
// Prints "ready", per play "arrival NS", "click NS", "drawn NS" and "shown NS" or "lost",
// "at-click ...", and the memory lines; "done" after each play and at the end.
class Client {
public:
    Client(bench::XPointer &pointer, const QString &baseUrl)
        : m_pointer(pointer), m_frames(pointer) {
        MacJsonHttpOperationConfig::singleton().setBase_url(baseUrl);
        UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(kGuid),
                                                       QStringLiteral("vyrotv.mac.guid"));
        qApp->installEventFilter(&m_frames);
        m_mwc = MainWindowController::singleton();
        m_window = m_mwc->mainWindow();
    }

    int run(const QStringList &mode) {
        m_window->resize(kWidth, kHeight);
        m_window->makeKeyAndOrderFront();
        if (!QTest::qWaitForWindowExposed(m_window))
            return 1;
        if (!bench::waitInEventLoop([&] { return poster() && pictureShown(poster()); },
                                    kPictureWaitMs))
            std::fprintf(stderr, "the home page showed no poster's picture; going on\n");
        if (!poster()) {
            std::fprintf(stderr, "no poster on the home page\n");
            return 1;
        }
        say("ready");
        const QString what = mode.value(0);
        if (what == QLatin1String("first")) {
            bench::waitInEventLoop([] { return false; }, kLookMs);
            play(mode.value(1).toInt());
            say("done");
            return 0;
        }
        if (what == QLatin1String("hover"))
            return hover(mode.value(1).toInt());
        if (what == QLatin1String("plays"))
            return plays(mode.value(1).toInt(), mode.value(2).toInt());
        return 2;
    }

private:
    QWidget *poster() const {
        return playablePoster(
            qobject_cast<TemplateViewController *>(m_mwc->templateViewController()));
    }
    QRect windowRect() const { return globalRect(m_window); }

    // The pointer comes onto the first poster, rests `restMs`, clicks; the frame is awaited.
    // False when there was no poster to click.
    bool play(int restMs) {
        QWidget *target = poster();
        if (!target)
            return false;
        const QRect rect = globalRect(target);
        const QPoint from = bench::offPoster(rect, anyPosters(m_window), windowRect());
        bench::XPointer::Approach approach;
        m_frames.arm();
        m_pointer.start([&](bench::XPointer &pointer) {
            pointer.moveTo(from);
            bench::sleepUntilNs(bench::monotonicNs() + 200'000'000);
            approach = pointer.approach(from, rect, restMs, true);
        });
        bench::waitInEventLoop([&] { return m_pointer.finished() && m_frames.shownNs; },
                               400 + restMs + kFrameBoundMs);
        m_pointer.join();
        m_pointer.moveTo(m_pointer.parking());
        std::printf("arrival %lld\nclick %lld\n", approach.arrivalNs, approach.clickNs);
        if (m_frames.shownNs && m_frames.shownNs - approach.clickNs <= kFrameBoundMs * 1'000'000LL)
            std::printf("drawn %lld\nshown %lld\n", m_frames.drawnNs, m_frames.shownNs);
        else
            std::printf("lost\n");
        // Whether the click opened a VOD screen at all (lost or not).
        VideoViewController *screen = m_mwc->videoViewController();
        std::printf("screen %d\nat-click %s\n",
                    screen && screen->videoView() && screen->videoView()->isVisible(),
                    qPrintable(approach.atClick));
        std::fflush(stdout);
        return true;
    }

    int hover(int hovers) {
        bench::waitInEventLoop([] { return false; }, kSettleMs);
        std::printf("idle-kib 0 %ld\n", bench::residentKiB());
        StallWatch stalls;
        for (const int count : {hovers, 2 * hovers}) {
            QList<MaskImageView *> posters;
            for (const PlayablePoster &poster : playablePosters(
                     qobject_cast<TemplateViewController *>(m_mwc->templateViewController())))
                posters << poster.view;
            if (posters.isEmpty())
                return 1;
            posters = posters.mid(0, kMostHoveredPosters);
            const QList<QRect> avoid = anyPosters(m_window);
            struct Stop {
                QRect rect;
                QPoint from;
            };
            // Along the posters and back, and again.
            std::vector<Stop> stops;
            for (int i = 0; int(stops.size()) < count; ++i) {
                const int n = int(posters.size());
                const int turn = n > 1 ? i % (2 * n - 2) : 0;
                const QRect rect = globalRect(posters[turn < n ? turn : 2 * n - 2 - turn]);
                stops.push_back({rect, bench::offPoster(rect, avoid, windowRect())});
            }
            qint64 startNs = 0;
            qint64 endNs = 0;
            stalls.start();
            m_pointer.start([&](bench::XPointer &pointer) {
                startNs = bench::monotonicNs();
                for (const Stop &stop : stops) {
                    pointer.moveTo(stop.from);
                    bench::sleepUntilNs(bench::monotonicNs() + 100'000'000);
                    pointer.approach(stop.from, stop.rect, kHoverRestMs, false);
                    pointer.leave(stop.rect, stop.from);
                }
                pointer.moveTo(pointer.parking());
                endNs = bench::monotonicNs();
            });
            bench::waitInEventLoop([&] { return m_pointer.finished(); }, 600000);
            m_pointer.join();
            stalls.stop();
            bench::waitInEventLoop([] { return false; }, kSettleMs);
            std::printf("hover-span %lld %lld\nhover-kib %d %ld\n", startNs, endNs,
                        count == hovers ? hovers : 3 * hovers, bench::residentKiB());
        }
        std::printf("stall-ms %.1f\nstalls-over %d\n", stalls.longestMs, stalls.overLimit);
        say("done");
        return 0;
    }

    int plays(int count, int restMs) {
        bench::StdinLines orders;
        for (int i = 0; i < count; ++i) {
            bench::waitInEventLoop([&] { return orders.ready(); }, 24 * 3600 * 1000);
            if (orders.take() != "play")
                break;
            if (!bench::waitInEventLoop([&] { return poster() && pictureShown(poster()); },
                                        kPictureWaitMs))
                std::fprintf(stderr, "the poster's picture did not come; pointing anyway\n");
            printIdleMemory(i);
            if (!play(restMs)) {
                std::fprintf(stderr, "no poster on the home page\n");
                return 1;
            }
            VideoViewController *screen = m_mwc->videoViewController();
            VideoView *video = screen ? screen->videoView() : nullptr;
            if (video && (i == 0 || i == count - 1)) {
                bench::waitInEventLoop([] { return false; }, 1000);
                std::printf("rss-kib %d %ld\n", i, bench::residentKiB());
                printMemoryBreakdown("client");
            }
            const QString videoId = video && video->currentVideoTrack()
                                        ? video->currentVideoTrack()->videoID()
                                        : QString();
            // Going back tears the play down: its render context is freed, and its engine
            // and media core go with the deletions it queued (the reference frees both
            // alike).
            if (screen) {
                const qint64 back = bench::monotonicNs();
                screen->playerControlEvent(PlayerScreenEventBack, QVariant());
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                std::printf("back %.2f\n", (bench::monotonicNs() - back) / 1e6);
            }
            bench::waitInEventLoop([] { return false; }, 100);
            // Going back saved where the video stood; the next play starts it from its start
            // again, as the reference does, rather than resuming there.
            if (!videoId.isEmpty()) {
                VyroTVWatchedStartTimes::singleton().setWatched(videoId, 0);
                VyroTVWatchedStartTimes::singleton().save();
            }
            say("done");
        }
        if (bench::waitInEventLoop([&] { return poster() != nullptr; })) {
            printIdleMemory(count);
            // A while on the home page without a video: what the videos freed is given back.
            bench::waitInEventLoop([] { return false; }, kQuietMs);
            std::printf("rested-kib %ld\n", bench::residentKiB());
        }
        say("done");
        return 0;
    }

    bench::XPointer &m_pointer;
    FrameWatch m_frames;
    MainWindowController *m_mwc = nullptr;
    MainWindow *m_window = nullptr;
};

// The service's log of the requests a play makes: when each reached the service.
struct Hit {
    enum Kind { Source, Dispatch, Stream };
    qint64 ns;
    Kind kind;
    QByteArray target;
    QByteArray range; // a stream request's Range header
};
std::mutex gHitsMutex;
std::vector<Hit> gHits;

std::vector<Hit> hitsBetween(qint64 fromNs, qint64 toNs) {
    std::lock_guard lock(gHitsMutex);
    std::vector<Hit> hits;
    for (const Hit &hit : gHits)
        if (hit.ns >= fromNs && hit.ns < toNs)
            hits.push_back(hit);
    return hits;
}

// One play as a side reported it.
struct Play {
    qint64 arrivalNs = 0;
    qint64 clickNs = 0;
    qint64 drawnNs = 0;
    qint64 shownNs = 0;
    bool lost = false;
    bool screen = true; // the click opened a VOD screen (the client's report)
    QByteArray atClick;
    double backMs = -1;
    double fromArrivalMs() const { return (shownNs - arrivalNs) / 1e6; }
    double fromClickMs() const { return (shownNs - clickNs) / 1e6; }
};

// One side's figures, read from its output.
struct Figures {
    std::vector<Play> plays;
    // Per play: resident memory while it plays (first and last), and on the home page and
    // malloc's bytes in use before it (and after the last, at index `plays`).
    std::map<int, long> playingKiB;
    std::map<int, long> idleKiB;
    std::map<int, long> heapKiB;
    long restedKiB = 0;
    // Hovering: resident memory after so many hovers, their spans, the longest stall.
    std::map<int, long> hoverKiB;
    std::vector<std::pair<qint64, qint64>> hoverSpans;
    double stallMs = -1;
    int stallsOver = -1;
};

// A side running in a process of its own, on an X display of its own (so neither side's
// window covers the other's), in the home given, its caches (the GL driver's compiled
// shaders, Qt's, the client's own) in `cacheDir`. It plays when told.
class Side {
public:
    Side(const QStringList &command, const QString &home, const QString &cacheDir,
         const QString &extraEnvironment = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &pair : extraEnvironment.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1, -1));
        QDir().mkpath(home);
        QDir().mkpath(cacheDir + QStringLiteral("/mesa"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheDir + QStringLiteral("/xdg"));
        env.insert(QStringLiteral("MESA_SHADER_CACHE_DIR"), cacheDir + QStringLiteral("/mesa"));
        env.insert(QStringLiteral("MESA_GLSL_CACHE_DIR"), cacheDir + QStringLiteral("/mesa"));
        env.remove(QStringLiteral("MESA_SHADER_CACHE_DISABLE"));
        env.remove(QStringLiteral("MESA_GLSL_CACHE_DISABLE"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("xvfb-run"),
                        QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                    QStringLiteral("-screen 0 1920x1080x24")} +
                            command);
    }
    ~Side() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(90000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    // Reads lines until `last`; false when the side ended or failed first.
    bool readUntil(const QByteArray &last, int timeoutMs = 180000) {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < timeoutMs) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line == last)
                    return true;
                take(line);
            }
            if (m_process.state() == QProcess::NotRunning) {
                while (m_process.canReadLine())
                    take(m_process.readLine().trimmed());
                return false;
            }
            m_process.waitForReadyRead(1000);
        }
        return false;
    }
    bool play() {
        m_process.write("play\n");
        return readUntil("done");
    }
    void end() {
        m_process.write("end\n");
        m_process.closeWriteChannel();
        readUntil("done");
        m_process.waitForFinished(90000);
    }
    Figures figures;

private:
    void take(const QByteArray &line) {
        const QList<QByteArray> parts = line.split(' ');
        const QByteArray key = parts.value(0);
        if (key == "arrival") {
            figures.plays.emplace_back();
            figures.plays.back().arrivalNs = parts.value(1).toLongLong();
        } else if (figures.plays.empty() &&
                   (key == "click" || key == "drawn" || key == "shown" || key == "lost" ||
                    key == "at-click" || key == "screen")) {
            return;
        } else if (key == "click") {
            figures.plays.back().clickNs = parts.value(1).toLongLong();
        } else if (key == "drawn") {
            figures.plays.back().drawnNs = parts.value(1).toLongLong();
        } else if (key == "shown") {
            figures.plays.back().shownNs = parts.value(1).toLongLong();
        } else if (key == "lost") {
            figures.plays.back().lost = true;
        } else if (key == "screen") {
            figures.plays.back().screen = parts.value(1) == "1";
        } else if (key == "at-click") {
            figures.plays.back().atClick = line.mid(9);
        } else if (key == "back" && !figures.plays.empty()) {
            figures.plays.back().backMs = parts.value(1).toDouble();
        } else if (parts.size() == 3 && key == "rss-kib") {
            figures.playingKiB[parts[1].toInt()] = parts[2].toLong();
        } else if (parts.size() == 3 && key == "idle-kib") {
            figures.idleKiB[parts[1].toInt()] = parts[2].toLong();
        } else if (parts.size() == 3 && key == "heap-kib") {
            figures.heapKiB[parts[1].toInt()] = parts[2].toLong();
        } else if (parts.size() == 3 && key == "hover-kib") {
            figures.hoverKiB[parts[1].toInt()] = parts[2].toLong();
        } else if (parts.size() == 3 && key == "hover-span") {
            figures.hoverSpans.emplace_back(parts[1].toLongLong(), parts[2].toLongLong());
        } else if (parts.size() == 2 && key == "rested-kib") {
            figures.restedKiB = parts[1].toLong();
        } else if (parts.size() == 2 && key == "stall-ms") {
            figures.stallMs = parts[1].toDouble();
        } else if (parts.size() == 2 && key == "stalls-over") {
            figures.stallsOver = parts[1].toInt();
        }
    }
    QProcess m_process;
};

// `program` with `arguments`, behind the wrapper command the environment variable
// `wrapperVariable` names, if any: the command's first word first.
QStringList wrapped(const char *wrapperVariable, const QString &program,
                    const QStringList &arguments) {
    return qEnvironmentVariable(wrapperVariable).split(QLatin1Char(' '), Qt::SkipEmptyParts) +
           QStringList{program} + arguments;
}

double mib(long kib) {
    return kib / 1024.0;
}

// The files in a shader cache folder.
int cacheEntries(const QString &cacheDir) {
    int files = 0;
    for (QDirIterator it(cacheDir + QStringLiteral("/mesa"), QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++files;
    return files;
}

// The two sides' commands and where their launches keep their homes and caches.
struct Scenario {
    Scenario(const QString &base, const QString &folder) : baseUrl(base), work(folder) {}
    QString baseUrl;
    QString work;
    int homes = 0;

    QStringList clientCommand(const QStringList &mode) const {
        return wrapped("VYRO_CLIENT_WRAPPER", QCoreApplication::applicationFilePath(),
                       QStringList{QStringLiteral("client"), baseUrl} + mode);
    }
    QStringList referenceCommand(const QStringList &mode) const {
        return wrapped("VYRO_REFERENCE_WRAPPER",
                       QCoreApplication::applicationDirPath() + QStringLiteral("/reference_player"),
                       QStringList{baseUrl, QString::fromLatin1(kGuid)} + mode);
    }
    QString freshHome() { return work + QStringLiteral("/home-%1").arg(++homes); }
};

// One fresh launch of a side that plays once: its play, and what it added to its shader cache.
struct Launch {
    Play play;
    int newCacheEntries = 0;
    bool started = false;
};
Launch launchOnce(Scenario &scenario, bool client, int restMs, const QString &cacheDir) {
    Launch launch;
    const int before = cacheEntries(cacheDir);
    const qint64 startNs = bench::monotonicNs();
    const QStringList mode{QStringLiteral("first"), QString::number(restMs)};
    Side side(client ? scenario.clientCommand(mode) : scenario.referenceCommand(mode),
              scenario.freshHome(), cacheDir,
              client ? qEnvironmentVariable("VYRO_CLIENT_ENV") : QString());
    launch.started = side.readUntil("ready") && side.readUntil("done");
    if (!side.figures.plays.empty())
        launch.play = side.figures.plays.front();
    launch.newCacheEntries = cacheEntries(cacheDir) - before;
    if (!launch.started)
        std::fprintf(stderr, "a %s launch ended early\n", client ? "client" : "reference");
    // The launch's course, for the log: ms since the pointer's arrival.
    const Play &p = launch.play;
    if (p.arrivalNs) {
        QByteArray course;
        const auto at = [&](qint64 ns) {
            return QByteArray::number((ns - p.arrivalNs) / 1e6, 'f', 1);
        };
        for (const Hit &hit : hitsBetween(startNs, bench::monotonicNs()))
            course += QByteArray(hit.kind == Hit::Source     ? " source "
                                 : hit.kind == Hit::Dispatch ? " dispatch "
                                                             : " stream(" + hit.range + ") ") +
                      at(hit.ns);
        std::fprintf(stderr, "%s launch, rest %d ms: click %s, %s; requests:%s\n",
                     client ? "client" : "reference", restMs, at(p.clickNs).constData(),
                     p.shownNs ? ("on screen " + at(p.shownNs)).constData() : "lost",
                     course.isEmpty() ? " none" : course.constData());
    }
    return launch;
}

// First plays after launch of one setting, both sides.
struct Group {
    QByteArray label;
    int restMs = 0;
    bool warm = true;
    std::vector<Launch> client, reference;
};

std::vector<double> played(const std::vector<Launch> &launches, bool fromClick = false) {
    std::vector<double> ms;
    for (const Launch &l : launches)
        if (l.started && !l.play.lost && l.play.shownNs)
            ms.push_back(fromClick ? l.play.fromClickMs() : l.play.fromArrivalMs());
    return ms;
}

int lostOf(const std::vector<Launch> &launches) {
    return int(std::count_if(launches.begin(), launches.end(), [](const Launch &l) {
        return !l.started || l.play.lost || !l.play.shownNs;
    }));
}

QByteArray msText(double ms) {
    return ms < 0 ? QByteArray("-") : QByteArray::number(ms, 'f', 1) + " ms";
}

QByteArray ratioText(double a, double b) {
    return a > 0 && b > 0 ? QByteArray::number(a / b, 'f', 2) : QByteArray("-");
}

QByteArray list(const std::vector<double> &ms) {
    QByteArray text;
    for (double v : ms)
        text += (text.isEmpty() ? "" : " ") + QByteArray::number(v, 'f', 0);
    return text.isEmpty() ? QByteArray("-") : text;
}

// The requests of the kinds a play makes between two times.
struct Requests {
    int source = 0, dispatch = 0, stream = 0;
    void add(const std::vector<Hit> &hits) {
        for (const Hit &hit : hits)
            (hit.kind == Hit::Source ? source : hit.kind == Hit::Dispatch ? dispatch : stream)++;
    }
    int total() const { return source + dispatch + stream; }
};

// Milliseconds from the arrival to the first request of `kind` after it, within the play.
double firstAfterArrival(const Play &play, Hit::Kind kind) {
    const qint64 end = play.shownNs ? play.shownNs : play.arrivalNs + 20'000'000'000LL;
    for (const Hit &hit : hitsBetween(play.arrivalNs, end))
        if (hit.kind == kind)
            return (hit.ns - play.arrivalNs) / 1e6;
    return -1;
}

void printGroup(const Group &g) {
    const std::vector<double> c = played(g.client);
    const std::vector<double> r = played(g.reference);
    const double cm = bench::median(c);
    const double rm = bench::median(r);
    std::printf("first play after launch, %s shader caches, click %d ms after the arrival "
                "(%zu launches a side):\n",
                g.warm ? "warm" : "cold", g.restMs, g.client.size());
    std::printf("  %s: arrival -> first frame on screen, median: client %s, reference %s, "
                "ratio %s (target <= 1.10)\n",
                g.label.constData(), msText(cm).constData(), msText(rm).constData(),
                ratioText(cm, rm).constData());
    std::printf("    each launch, client (ms): %s; reference: %s\n", list(c).constData(),
                list(r).constData());
    std::printf("    click -> first frame on screen, median: client %s, reference %s\n",
                msText(bench::median(played(g.client, true))).constData(),
                msText(bench::median(played(g.reference, true))).constData());
    std::printf("    lost clicks: client %d of %zu, reference %d of %zu (target 0)\n",
                lostOf(g.client), g.client.size(), lostOf(g.reference), g.reference.size());
    Requests ahead;
    int children = 0;
    int clientEntries = 0;
    int referenceEntries = 0;
    for (const Launch &l : g.client) {
        if (l.play.arrivalNs && l.play.clickNs)
            ahead.add(hitsBetween(l.play.arrivalNs, l.play.clickNs));
        children += !l.play.atClick.startsWith("children 0 ");
        clientEntries += l.newCacheEntries;
    }
    for (const Launch &l : g.reference)
        referenceEntries += l.newCacheEntries;
    std::printf("    client requests before its click: %d source, %d dispatch, %d stream, in "
                "all %d (target 0)\n",
                ahead.source, ahead.dispatch, ahead.stream, ahead.total());
    if (const int lost = lostOf(g.client)) {
        Requests after;
        int screens = 0;
        for (const Launch &l : g.client)
            if (l.play.clickNs && (l.play.lost || !l.play.shownNs)) {
                after.add(
                    hitsBetween(l.play.clickNs, l.play.clickNs + kFrameBoundMs * 1'000'000LL));
                screens += l.play.screen;
            }
        std::printf("    client's lost clicks: %d of %d opened a VOD screen; after them the "
                    "service saw %d source, %d dispatch, %d stream requests\n",
                    screens, lost, after.source, after.dispatch, after.stream);
    }
    std::printf("    client launches with a child process running at the click: %d of %zu\n",
                children, g.client.size());
    std::printf("    shader cache entries the launches added: client %d, reference %d%s\n",
                clientEntries, referenceEntries,
                g.warm ? " (0: the warm cache held every shader)" : "");
}

// Where the headline's time went: the median of each step, in ms since the arrival.
void printStages(const Group &g) {
    struct Step {
        const char *label;
        std::function<double(const Play &)> at;
    };
    const auto ms = [](qint64 ns, const Play &p) { return ns ? (ns - p.arrivalNs) / 1e6 : -1.0; };
    const Step steps[] = {
        {"the click (press)", [&](const Play &p) { return ms(p.clickNs, p); }},
        {"source request reached the service",
         [](const Play &p) { return firstAfterArrival(p, Hit::Source); }},
        {"dispatch request reached the service",
         [](const Play &p) { return firstAfterArrival(p, Hit::Dispatch); }},
        {"first stream request reached the service",
         [](const Play &p) { return firstAfterArrival(p, Hit::Stream); }},
        {"first video frame drawn", [&](const Play &p) { return ms(p.drawnNs, p); }},
        {"first video frame on screen", [&](const Play &p) { return ms(p.shownNs, p); }},
    };
    const auto medianOf = [](const std::vector<Launch> &launches, const Step &step) {
        std::vector<double> values;
        for (const Launch &l : launches)
            if (l.started && !l.play.lost && l.play.shownNs)
                if (const double v = step.at(l.play); v >= 0)
                    values.push_back(v);
        return bench::median(values);
    };
    const auto cell = [](double v) {
        return v < 0 ? QByteArray("      -") : QByteArray::number(v, 'f', 1).rightJustified(7);
    };
    std::printf("  %s, step by step (median ms since the arrival; a request the client sent\n"
                "  before the arrival of its play is not in it):\n",
                g.label.constData());
    std::printf("    %-44s %7s %7s\n", "", "client", "ref");
    for (const Step &step : steps)
        std::printf("    %-44s %s %s\n", step.label, cell(medianOf(g.client, step)).constData(),
                    cell(medianOf(g.reference, step)).constData());
}

int runScenario(int plays, int launches) {
    QTemporaryDir dir;
    const QString clip = bench::makeClip720(dir.path());
    if (clip.isEmpty())
        return 1;
    FakeService service;
    if (!service.start())
        return 1;
    FakeDirectory(QStringLiteral(VYRO_SOURCE_DIR "/demo")).install(service);
    // Every launch finds no update (the demo offers one from its second check on, and its
    // window would wait for an answer).
    QFile noUpdate(QStringLiteral(VYRO_SOURCE_DIR "/demo/v1/detect/update.json"));
    if (noUpdate.open(QIODevice::ReadOnly))
        service.route("GET", "/v1/detect/update", FakeResponse::json(noUpdate.readAll()));
    bench::serveVideo(service, clip, QStringLiteral("720p"), [](const FakeRequest &request) {
        const Hit::Kind kind = request.path.endsWith(QLatin1String("getSource")) ? Hit::Source
                               : request.path.startsWith(QLatin1String("/dispatch/"))
                                   ? Hit::Dispatch
                                   : Hit::Stream;
        std::lock_guard lock(gHitsMutex);
        gHits.push_back({bench::monotonicNs(), kind, request.target, request.header("Range")});
    });
    Scenario scenario{service.baseUrl().toString(), dir.path()};
    const QString clientCache = dir.filePath(QStringLiteral("client-cache"));
    const QString referenceCache = dir.filePath(QStringLiteral("reference-cache"));
    std::vector<QByteArray> loads{bench::uptime()};

    // Each side's caches warmed by a launch of its own that played: its click comes after a
    // long rest, which today's client needs to take it (once more when it was lost).
    Group warming{"the launch that warms the caches", kWarmingRestMs, false, {}, {}};
    for (const bool client : {true, false}) {
        std::vector<Launch> &launches = client ? warming.client : warming.reference;
        for (int attempt = 0; attempt < 2 && played(launches).empty(); ++attempt)
            launches.push_back(launchOnce(scenario, client, kWarmingRestMs,
                                          client ? clientCache : referenceCache));
    }

    std::vector<Group> groups;
    groups.push_back({"headline", kHeadlineRestMs, true, {}, {}});
    for (int rest : kOtherRestsMs)
        groups.push_back({"rest " + QByteArray::number(rest) + " ms", rest, true, {}, {}});
    groups.push_back({"cold caches", kHeadlineRestMs, false, {}, {}});
    int cold = 0;
    for (Group &g : groups) {
        for (int i = 0; i < launches; ++i) {
            // The side that goes first alternates.
            for (const bool client : {i % 2 == 0, i % 2 != 0}) {
                const QString cache =
                    g.warm ? (client ? clientCache : referenceCache)
                           : dir.filePath(QStringLiteral("cold-cache-%1").arg(++cold));
                (client ? g.client : g.reference)
                    .push_back(launchOnce(scenario, client, g.restMs, cache));
            }
        }
        std::fprintf(stderr, "first plays, %s: done\n", g.label.constData());
    }
    loads.push_back(bench::uptime());

    // Hovering without playing, in a fresh client with warm caches.
    Figures hovered;
    {
        Side side(scenario.clientCommand({QStringLiteral("hover"), QString::number(kHovers)}),
                  scenario.freshHome(), clientCache, qEnvironmentVariable("VYRO_CLIENT_ENV"));
        if (!side.readUntil("ready") || !side.readUntil("done")) {
            std::fprintf(stderr, "the hovering client ended early\n");
            return 1;
        }
        hovered = side.figures;
    }
    loads.push_back(bench::uptime());

    // Later plays: one process a side, the sides taking turns, the first to play alternating.
    const QStringList playsMode{QStringLiteral("plays"), QString::number(plays),
                                QString::number(kHeadlineRestMs)};
    Side client(scenario.clientCommand(playsMode), scenario.freshHome(), clientCache,
                qEnvironmentVariable("VYRO_CLIENT_ENV"));
    if (!client.readUntil("ready")) {
        std::fprintf(stderr, "the client did not start\n");
        return 1;
    }
    Side reference(scenario.referenceCommand(playsMode), scenario.freshHome(), referenceCache);
    if (!reference.readUntil("ready")) {
        std::fprintf(stderr, "the reference player did not start\n");
        return 1;
    }
    for (int i = 0; i < plays; ++i) {
        Side *first = i % 2 == 0 ? &client : &reference;
        Side *second = i % 2 == 0 ? &reference : &client;
        if (!first->play() || !second->play()) {
            std::fprintf(stderr, "play %d failed\n", i + 1);
            return 1;
        }
        if (i == plays - 1 || i % 10 == 0)
            loads.push_back(bench::uptime());
    }
    client.end();
    reference.end();
    const Figures &c = client.figures;
    const Figures &r = reference.figures;
    if (c.plays.size() != size_t(plays) || r.plays.size() != size_t(plays))
        return 1;

    // Both sides asked for the same stream.
    {
        std::lock_guard lock(gHitsMutex);
        QSet<QByteArray> streams;
        for (const Hit &hit : gHits)
            if (hit.kind == Hit::Stream)
                streams.insert(hit.target);
        if (streams.size() != 1)
            std::fprintf(stderr, "the sides asked for %lld different stream URLs\n",
                         static_cast<long long>(streams.size()));
    }

    std::printf("720p clip on loopback, each side on an Xvfb of its own in a fresh home, "
                "vo=libmpv; the pointer moved and clicked through the X server (XTEST) from a "
                "thread of its own; a click with no frame on screen within %d s is lost\n",
                kFrameBoundMs / 1000);
    for (const QByteArray &load : loads)
        std::printf("  %s\n", load.constData());
    const bool referenceGl = qEnvironmentVariable("VYRO_REFERENCE_DRAW") == QLatin1String("gl");
    std::printf("reference: a plain Qt and libmpv player (bench/reference_player.cpp): its "
                "poster's press asks the service for the source, then the dispatch "
                "(QNetworkAccessManager), while it makes a core on a thread; then a render "
                "context, and it opens the stream; %s\n",
                referenceGl ? "drawn through libmpv's OpenGL renderer into a QOpenGLWidget, its "
                              "window's GL composition made at its start"
                            : "drawn through libmpv's software renderer into a plain widget, as "
                              "the client draws");
    std::printf("the pointer leaves its corner %d ms after the poster's picture shows (the "
                "reference's: after its window shows) and comes onto the poster some 250 ms "
                "later; the time runs from its first step on the poster to the first video frame "
                "on screen (the end of the event in which the video view painted it and the "
                "window's picture went to the X server)\n",
                kLookMs);
    printGroup(warming);
    for (const Group &g : groups) {
        printGroup(g);
        if (&g == &groups.front())
            printStages(g);
    }
    {
        int clientLost = 0, referenceLost = 0, launched = 0;
        for (const Group &g : groups) {
            clientLost += lostOf(g.client);
            referenceLost += lostOf(g.reference);
            launched += int(g.client.size());
        }
        std::printf("lost clicks, first plays after launch: client %d of %d, reference %d of %d "
                    "(target 0)\n",
                    clientLost, launched, referenceLost, launched);
        bool helper = false;
        for (const Group &g : groups)
            for (const Launch &l : g.client)
                helper = helper || !l.play.atClick.startsWith("children 0 ");
        std::printf("client still warming at the first play: %s\n",
                    helper ? "a child process ran at the click in some launches (see above)"
                           : "no child process ran at any click; see the shader cache entries "
                             "its warm launches added");
    }

    // Hovering.
    {
        const auto kib = [&](int hovers) {
            const auto it = hovered.hoverKiB.find(hovers);
            return it == hovered.hoverKiB.end() ? 0L : it->second;
        };
        const long idle = hovered.idleKiB.count(0) ? hovered.idleKiB.at(0) : 0;
        Requests sent;
        for (const auto &[from, to] : hovered.hoverSpans)
            sent.add(hitsBetween(from, to + 1'000'000'000LL));
        std::printf("pointing at posters without playing (a fresh client, warm caches; %d hovers "
                    "of %d ms along up to %d posters and back, then %d more):\n",
                    kHovers, kHoverRestMs, kMostHoveredPosters, 2 * kHovers);
        std::printf("  idle before any poster is pointed at: %.1f MiB (target <= 60)\n", mib(idle));
        std::printf("  after %d hovers: %.1f MiB; after %d: %.1f MiB; growth %+.1f MiB (target: "
                    "no growth)\n",
                    kHovers, mib(kib(kHovers)), 3 * kHovers, mib(kib(3 * kHovers)),
                    mib(kib(3 * kHovers) - kib(kHovers)));
        std::printf("  longest GUI-thread stall while hovering: %.1f ms (target <= %.0f); "
                    "stalls over %.0f ms: %d\n",
                    hovered.stallMs, kStallLimitMs, kStallLimitMs, hovered.stallsOver);
        std::printf("  requests while hovering: %d source, %d dispatch, %d stream (target 0)\n",
                    sent.source, sent.dispatch, sent.stream);
    }

    // Later plays: both sides make a new media core for every play and keep the window and
    // its GL composition; the client also makes a new VOD screen and asks for the source and
    // the dispatch each time.
    const auto later = [](const Figures &f, bool fromClick) {
        std::vector<double> ms;
        for (size_t i = 1; i < f.plays.size(); ++i)
            if (!f.plays[i].lost && f.plays[i].shownNs)
                ms.push_back(fromClick ? f.plays[i].fromClickMs() : f.plays[i].fromArrivalMs());
        return ms;
    };
    const auto lostLater = [](const Figures &f) {
        return int(std::count_if(f.plays.begin() + 1, f.plays.end(),
                                 [](const Play &p) { return p.lost || !p.shownNs; }));
    };
    const auto firstText = [](const Figures &f) {
        const Play &p = f.plays.front();
        return p.lost || !p.shownNs ? QByteArray("lost") : msText(p.fromArrivalMs());
    };
    std::printf("first play of the later plays' processes (from the arrival): client %s, "
                "reference %s\n",
                firstText(c).constData(), firstText(r).constData());
    const std::vector<double> ca = later(c, false);
    const std::vector<double> ra = later(r, false);
    const std::vector<double> cc = later(c, true);
    const std::vector<double> rc = later(r, true);
    if (!ca.empty() && !ra.empty()) {
        const double cm = bench::median(ca);
        const double rm = bench::median(ra);
        const double slowest = *std::max_element(ca.begin(), ca.end());
        const double clickSlowest = *std::max_element(cc.begin(), cc.end());
        const auto over =
            std::count_if(cc.begin(), cc.end(), [](double ms) { return ms > kLaterPlayLimitMs; });
        std::printf("later plays (%d a side, click %d ms after the arrival):\n", plays - 1,
                    kHeadlineRestMs);
        std::printf("  client arrival -> frame on screen   : %7.1f ms median, %7.1f ms slowest\n",
                    cm, slowest);
        std::printf("  reference arrival -> frame on screen: %7.1f ms median, %7.1f ms slowest\n",
                    rm, *std::max_element(ra.begin(), ra.end()));
        std::printf("  median / reference median           : %7.2f (target <= 1.10)\n", cm / rm);
        std::printf("  slowest / reference median          : %7.2f\n", slowest / rm);
        std::printf("  client click -> frame on screen     : %7.1f ms median, %7.1f ms slowest "
                    "(reference %.1f ms median)\n",
                    bench::median(cc), clickSlowest, bench::median(rc));
        std::printf("  client plays over %.0f ms from the click: %lld (target 0)\n",
                    kLaterPlayLimitMs, static_cast<long long>(over));
        std::printf("  client, play by play from the arrival (ms): %s\n", list(ca).constData());
        std::printf("  reference, play by play from the arrival (ms): %s\n", list(ra).constData());
    } else {
        std::printf("later plays: none played\n");
    }
    std::printf("  lost clicks: client %d, reference %d (target 0)\n", lostLater(c), lostLater(r));
    const auto backMedian = [](const Figures &f) {
        std::vector<double> ms;
        for (const Play &p : f.plays)
            if (p.backMs >= 0)
                ms.push_back(p.backMs);
        return bench::median(ms);
    };
    std::printf("  going back, the play torn down (its own time, median): client %.1f ms, "
                "reference %.1f ms\n",
                backMedian(c), backMedian(r));

    // Memory. On the home page (the reference: its idle window) before the first play, after
    // it, and before the last; while playing the first and the last play; malloc's bytes in
    // use between plays.
    const auto at = [](const std::map<int, long> &m, int key) {
        const auto it = m.find(key);
        return it == m.end() ? 0L : it->second;
    };
    const int last = plays - 1;
    // Play numbers from 1: "after play 1" is the home page before play 2.
    std::printf("home page memory, client: before play 1 %.1f MiB, after play 1 %.1f MiB, "
                "before play %d %.1f MiB, after it %.1f MiB\n",
                mib(at(c.idleKiB, 0)), mib(at(c.idleKiB, 1)), plays, mib(at(c.idleKiB, last)),
                mib(at(c.idleKiB, plays)));
    std::printf("home page before the last play: over after play 1: %+.1f MiB (target <= +25); "
                "over before play 1: %+.1f MiB\n",
                mib(at(c.idleKiB, last) - at(c.idleKiB, 1)),
                mib(at(c.idleKiB, last) - at(c.idleKiB, 0)));
    std::printf("home page memory, client, %d s after the last play (no video meanwhile): "
                "%.1f MiB, %+.1f MiB over before play 1\n",
                kQuietMs / 1000, mib(c.restedKiB), mib(c.restedKiB - at(c.idleKiB, 0)));
    std::printf("idle memory, reference: before play 1 %.1f MiB, after play 1 %.1f MiB, before "
                "play %d %.1f MiB\n",
                mib(at(r.idleKiB, 0)), mib(at(r.idleKiB, 1)), plays, mib(at(r.idleKiB, last)));
    for (int play : {0, last}) {
        const long ck = at(c.playingKiB, play);
        const long rk = at(r.playingKiB, play);
        std::printf("resident memory while playing, %s play (%d): client %.1f MiB, reference "
                    "%.1f MiB, ratio %s (target <= 1.10)\n",
                    play == 0 ? "first" : "last", play + 1, mib(ck), mib(rk),
                    ratioText(ck, rk).constData());
    }
    const auto heapRow = [&](const char *side, const Figures &f) {
        std::printf("malloc in use between plays, %s (MiB):", side);
        for (const auto &[play, kib] : f.heapKiB)
            std::printf(" %.1f", mib(kib));
        std::printf("\n");
        if (f.heapKiB.size() > 2) {
            // From after the first play (what stays from it is the library, the GL driver's
            // state, caches) to the end.
            const long after = at(f.heapKiB, 1);
            const long end = f.heapKiB.rbegin()->second;
            std::printf("  %s in use, after play 1 -> after play %d: %+.2f MiB (%+.1f KiB a "
                        "play; target: no growth)\n",
                        side, int(f.heapKiB.rbegin()->first), mib(end - after),
                        double(end - after) / std::max(1, int(f.heapKiB.size()) - 2));
        }
    };
    heapRow("client", c);
    heapRow("reference", r);
    return 0;
}
} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // A display of our own, as the scenario scripts do.
        std::vector<char *> again{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"),
                                  const_cast<char *>("-s"),
                                  const_cast<char *>("-screen 0 1920x1080x24")};
        for (int i = 0; i < argc; ++i)
            again.push_back(argv[i]);
        again.push_back(nullptr);
        execvp("xvfb-run", again.data());
        std::fprintf(stderr, "no display, and xvfb-run cannot be started\n");
        return 1;
    }
    if (argc >= 4 && std::strcmp(argv[1], "client") == 0) {
        // As the client's main does.
        MallocArenas::limit();
        bench::XPointer::initThreads();
        // The pointer waits far from the window until it moves as a person's would.
        bench::XPointer pointer;
        if (!pointer.isOpen()) {
            std::fprintf(stderr, "no XTEST on the display\n");
            return 1;
        }
        pointer.moveTo(pointer.parking());
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        setPlayerOptions();
        QStringList mode;
        for (int i = 3; i < argc; ++i)
            mode << QString::fromLocal8Bit(argv[i]);
        Client client(pointer, QString::fromLocal8Bit(argv[2]));
        const int status = client.run(mode);
        std::fflush(stdout);
        // What the process holds goes with it; its teardown is no part of the figures.
        std::_Exit(status);
    }
    // The parent draws nothing (the demo catalogue's pictures are made off-screen).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runScenario(argc > 1 ? std::max(2, std::atoi(argv[1])) : kDefaultPlays,
                       argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultLaunches);
}
