// A video's start as a user sees it: from a click on a poster of the home page to the first
// frame of the video the render widget draws (source answer, CDN dispatch, the VOD screen,
// its render context and the engine), in the whole main window under a real display with
// libmpv drawing through OpenGL, for a 720p clip on loopback. Beside it, in the same run, a
// reference: bench/reference_player, a plain player of Qt and libmpv alone (see its header),
// opening the same stream URL with the same mpv options to its first drawn frame. Each side
// runs in a process of its own on an X display of its own, in a fresh home of its own (so
// neither finds the other's caches, the GL driver's compiled shaders, warm); both start,
// then play in turns, the side that goes first alternating, so both see the same load.
// Printed: the first play after launch with where its time goes, stage by stage (and the
// time going back takes to tear a play down); the later plays' median, slowest and each play;
// the client's home page memory before the first play, after it and before the last, and once
// it has been a minute without a video after the last (given back); both sides' resident
// memory while the first and the last play play; malloc's bytes in use between plays on both
// sides. The client clicks as a person does: once the poster's picture shows, with the
// pointer moved onto the poster and resting there for kPointerRestMs first (the client starts
// loading the media library, and readies the OpenGL driver and its window's OpenGL
// composition, when a poster is pointed at); the time counts from the click, and work the
// pointer started that outlasts the rest, delaying the click, counts in the play. Each play
// starts the video from its start on both sides (the client's saved position is cleared after
// each play).
//   scenario_posterplay [plays]      (default 30; each side runs under xvfb-run -a)
// VYRO_MPV_LOG_FILE=PREFIX makes each side's cores write mpv's own log to PREFIX*.log (the
// client's cores then start at the click, not ahead while the pointer rests: their options
// differ from those of the core started ahead);
// VYRO_CLIENT_ENV="NAME=VALUE;..." adds to the client side's environment only (to compare
// allocator settings, say; a VALUE may hold "=", as GLIBC_TUNABLES's do);
// VYRO_CLIENT_WRAPPER="COMMAND ARGS" runs the client side's program through COMMAND inside
// its display, such as a heap profiler's preload for the client alone:
//   VYRO_CLIENT_WRAPPER="env LD_PRELOAD=/usr/lib/heaptrack/libheaptrack_preload.so
//   DUMP_HEAPTRACK_OUTPUT=/tmp/client.raw" (then heaptrack_interpret < /tmp/client.raw);
// VYRO_REFERENCE_WRAPPER does the same for the reference's program.
// Targets: the first play at most 1.1 times the reference's; later plays' median and slowest
// at most 1.1 times the reference's median, none over 150 ms; the home page before the last
// of 30 plays at most 25 MiB over before the first; memory while playing the first and the
// last play at most 1.1 times the reference's; malloc's bytes in use not growing per play.
#include "BenchSupport.h"

#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "player/MpvPlayer.h"
#include "player/QKVideoPlayer.h"
#include "player/QKVideoPlayerLayerView.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoPlayerView.h"
#include "player/VideoView.h"
#include "player/VideoViewController.h"
#include "player/VyroTVWatchedStartTimes.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/MallocArenas.h"
#include "platform/NotificationBus.h"
#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/HomePosters.h"
#include "uikit/WebCacheImageView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kDefaultPlays = 30;
// No later play of the client should take longer, from click to first frame.
constexpr double kLaterPlayLimitMs = 150;
constexpr int kFrameWaitMs = 15000;
constexpr int kPictureWaitMs = 10000;
// How long the pointer rests on a poster before the click.
constexpr int kPointerRestMs = 300;
// Past the client's wait before it gives back what the videos freed.
constexpr int kSettleMs = 1000;
// The window both sides play in.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// What the client gives its cores here: its defaults without sound (the reference's cores
// get the same options).
void setPlayerOptions() {
    MpvPlayer::Options options = MpvPlayer::defaultOptions();
    options.videoOutput = QStringLiteral("libmpv");
    options.audioOutput = QStringLiteral("null");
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

// Milliseconds from `clock`'s start to the first frame `layer` draws; -1 after the wait.
double timeToFirstFrame(QKVideoPlayerLayerView *layer, const QElapsedTimer &clock) {
    double drawnAt = -1;
    QObject guard;
    QObject::connect(layer, &QKVideoPlayerLayerView::videoFrameDrawn, &guard, [&] {
        if (drawnAt < 0)
            drawnAt = clock.nsecsElapsed() / 1e6;
    });
    bench::waitInEventLoop([&] { return drawnAt >= 0; }, kFrameWaitMs);
    return drawnAt;
}

// Where a side's resident memory is while it plays, printed to stderr: by kind (the heap,
// the anonymous maps by size, thread stacks, each library and file), from
// /proc/self/smaps, with malloc's own count and the threads. Memory only: no stage reads it.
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
    QFile status(QStringLiteral("/proc/self/status"));
    QByteArray threads = "?";
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Threads:"))
                threads = line.mid(8).trimmed();
    std::fprintf(stderr,
                 "memory while playing, %s: resident %.1f MiB (anonymous %.1f), threads %s; "
                 "malloc: %.1f MiB in use, %.1f MiB free in its arenas, %.1f MiB in own maps\n",
                 side, total / 1024.0, anonymous / 1024.0, threads.constData(),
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
    std::fprintf(stderr,
                 "memory on the home page before play %d: resident %.1f MiB; malloc: %.1f MiB "
                 "in use, %.1f MiB free in its arenas\n",
                 play + 1, bench::residentKiB() / 1024.0, heap.uordblks / 1048576.0,
                 heap.fordblks / 1048576.0);
}

// Waits for the parent's word to play; false when it says to end (or is gone).
bool nextPlayAsked() {
    char line[64];
    return std::fgets(line, sizeof line, stdin) && std::strncmp(line, "play", 4) == 0;
}

void endOfPlay() {
    std::printf("done\n");
    std::fflush(stdout);
}

// The client: the whole main window on the service at `baseUrl`, set up as the client's
// main() sets it up; each play clicks the first playable poster and, once the frame is
// drawn, goes back to the home page as the bar's back button does. Prints "ready", then per
// play its memory before, "play" and its stages, "rss-kib" while the first and the last
// play play, and "done".
int runClient(const QString &baseUrl, int plays) {
    MacJsonHttpOperationConfig::singleton().setBase_url(baseUrl);
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("scenario"),
                                                   QStringLiteral("vyrotv.mac.guid"));
    MainWindowController *mwc = MainWindowController::singleton();
    MainWindow *window = mwc->mainWindow();
    window->resize(kWidth, kHeight);
    window->makeKeyAndOrderFront();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    auto poster = [mwc] {
        return playablePoster(
            qobject_cast<TemplateViewController *>(mwc->templateViewController()));
    };
    // Core creation is timed where the engine makes it.
    QElapsedTimer *clockOfPlay = nullptr;
    double coreMs = -1;
    double coreAt = -1;
    int coresMade = 0;
    QKVideoPlayer::setPlayerFactory([&] {
        QElapsedTimer made;
        made.start();
        // VYRO_MPV_LOG_FILE=PREFIX: mpv's own log of each core, time-stamped by mpv.
        MpvPlayer::Options options = MpvPlayer::defaultOptions();
        if (const QString prefix = qEnvironmentVariable("VYRO_MPV_LOG_FILE"); !prefix.isEmpty())
            options.logFile = prefix + QStringLiteral("client-%1.log").arg(coresMade);
        ++coresMade;
        auto core = std::make_unique<MpvPlayer>(options);
        coreMs = made.nsecsElapsed() / 1e6;
        if (clockOfPlay)
            coreAt = clockOfPlay->nsecsElapsed() / 1e6;
        return core;
    });
    if (!bench::waitUntil([&] { return poster() != nullptr; })) {
        std::fprintf(stderr, "no poster on the home page\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; i < plays && nextPlayAsked(); ++i) {
        if (!bench::waitUntil([&] { return poster() != nullptr; })) {
            std::fprintf(stderr, "no poster on the home page\n");
            return 1;
        }
        printIdleMemory(i);
        QWidget *target = poster();
        // As a person does: the poster's picture is on the screen, the pointer comes onto
        // the poster and rests there a moment, then clicks.
        if (!bench::waitUntil([&] { return pictureShown(target); }, kPictureWaitMs))
            std::fprintf(stderr, "the poster's picture did not come; clicking anyway\n");
        const QPoint at = target->mapTo(window, target->rect().center());
        QTest::mouseMove(window->windowHandle(), at - QPoint(10, 10));
        QTest::mouseMove(window->windowHandle(), at);
        // Work the pointer started that outlasts the rest delays the click: the person
        // clicks when the rest is over, and the time from then counts.
        QElapsedTimer rest;
        rest.start();
        QTest::qWait(kPointerRestMs);
        const double late = std::max(0.0, rest.nsecsElapsed() / 1e6 - kPointerRestMs);
        QElapsedTimer clock;
        clock.start();
        clockOfPlay = &clock;
        coreMs = coreAt = -1;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        const double screenAt = clock.nsecsElapsed() / 1e6;
        VideoViewController *screen = mwc->videoViewController();
        if (!screen || !screen->videoView()) {
            std::fprintf(stderr, "the click opened no VOD screen\n");
            return 1;
        }
        VideoView *video = screen->videoView();
        // Where the time goes: the stream URL from the dispatch, and Playing.
        double urlAt = -1;
        double playingAt = -1;
        double sourceAt = -1;
        double rendererAt = -1;
        QObject marks;
        NotificationBus::shared().subscribe(QString::fromLatin1(kNotifyPlayerGetURL), &marks,
                                            [&](const Notification &) {
                                                if (urlAt < 0)
                                                    urlAt = clock.nsecsElapsed() / 1e6;
                                            });
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const double now = clock.nsecsElapsed() / 1e6;
            if (playingAt < 0 && video->videoPlayer() &&
                video->videoPlayer()->state() == QKVideoPlayerStatePlaying)
                playingAt = now;
            if (sourceAt < 0 && video->currentVideoTrack())
                sourceAt = now;
            if (rendererAt < 0 && video->playerView()->playerLayerView()->hasRenderer())
                rendererAt = now;
        });
        watch.start(1);
        const double ms = timeToFirstFrame(video->playerView()->playerLayerView(), clock);
        // The stages are taken as the frame is drawn: the watch reads the screen, which goes
        // with the play.
        watch.stop();
        NotificationBus::shared().unsubscribeAll(&marks);
        if (ms < 0) {
            std::fprintf(stderr, "no frame drawn\n");
            return 1;
        }
        clockOfPlay = nullptr;
        const auto fromClick = [late](double at) { return at < 0 ? at : at + late; };
        std::printf("play %.2f\n", fromClick(ms));
        std::printf("stage late %.2f\nstage screen %.2f\nstage core-made %.2f\n"
                    "stage core-ms %.2f\nstage source %.2f\nstage url %.2f\n"
                    "stage renderer %.2f\nstage playing %.2f\nstage frame %.2f\n",
                    late, fromClick(screenAt), fromClick(coreAt), coreMs, fromClick(sourceAt),
                    fromClick(urlAt), fromClick(rendererAt), fromClick(playingAt), fromClick(ms));
        if (i == 0 && video->currentVideoTrack())
            std::printf("stream %s\n",
                        video->currentVideoTrack()->streamURL().toEncoded().constData());
        if (i == 0 || i == plays - 1) {
            QTest::qWait(1000);
            std::printf("rss-kib %d %ld\n", i, bench::residentKiB());
            printMemoryBreakdown("client");
        }
        const QString videoId =
            video->currentVideoTrack() ? video->currentVideoTrack()->videoID() : QString();
        // Going back tears the play down: its render context is freed, and its engine and
        // media core go with the deletions it queued (the reference frees both alike).
        QElapsedTimer back;
        back.start();
        screen->playerControlEvent(PlayerScreenEventBack, QVariant());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::printf("stage back %.2f\n", back.nsecsElapsed() / 1e6);
        QTest::qWait(100);
        // Going back saved where the video stood; the next play starts it from its start
        // again, as the reference does, rather than resuming there.
        if (!videoId.isEmpty()) {
            VyroTVWatchedStartTimes::singleton().setWatched(videoId, 0);
            VyroTVWatchedStartTimes::singleton().save();
        }
        endOfPlay();
    }
    if (bench::waitUntil([&] { return poster() != nullptr; })) {
        printIdleMemory(plays);
        // A while on the home page without a video: what the videos freed is given back.
        QTest::qWait(MallocArenas::kQuietMs + kSettleMs);
        std::printf("rested-kib %ld\n", bench::residentKiB());
    }
    endOfPlay();
    return 0;
}

// One side's figures, read from its output.
struct Figures {
    std::vector<double> plays;
    QString stream;
    // Per play: resident memory while it plays (first and last), and on the home page and
    // malloc's bytes in use before it (and after the last, at index `plays`).
    std::map<int, long> playingKiB;
    std::map<int, long> idleKiB;
    std::map<int, long> heapKiB;
    // On the home page once the client has been without a video for a while after the last.
    long restedKiB = 0;
    // Per stage, its figure in each play (milliseconds since the click or the open; the
    // core's own making time as "core-ms").
    std::map<QByteArray, std::vector<double>> stages;
    bool failed = false;
};

// A side running in a process of its own, on an X display of its own (so neither side's
// window covers the other's), in a fresh home of its own: what one side leaves in its caches
// (the GL driver's compiled shaders, say) would otherwise start the other side warm. It
// plays when told, so the two sides take their turns under the same load.
class Side {
public:
    Side(const QString &program, const QStringList &arguments, const QString &home,
         const QString &extraEnvironment = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &pair : extraEnvironment.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1, -1));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("xvfb-run"),
                        QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                    QStringLiteral("-screen 0 1920x1080x24"), program} +
                            arguments);
    }
    ~Side() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    // Reads lines until `last`; false when the side ended or failed first.
    bool readUntil(const QByteArray &last) {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 120000) {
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
        m_process.waitForFinished(60000);
    }
    Figures figures;

private:
    void take(const QByteArray &line) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "stage")
            figures.stages[parts[1]].push_back(parts[2].toDouble());
        else if (parts.size() == 3 && parts[0] == "rss-kib")
            figures.playingKiB[parts[1].toInt()] = parts[2].toLong();
        else if (parts.size() == 3 && parts[0] == "idle-kib")
            figures.idleKiB[parts[1].toInt()] = parts[2].toLong();
        else if (parts.size() == 3 && parts[0] == "heap-kib")
            figures.heapKiB[parts[1].toInt()] = parts[2].toLong();
        else if (parts.size() == 2 && parts[0] == "rested-kib")
            figures.restedKiB = parts[1].toLong();
        else if (parts.size() == 2 && parts[0] == "play")
            figures.plays.push_back(parts[1].toDouble());
        else if (parts.size() == 2 && parts[0] == "stream")
            figures.stream = QString::fromUtf8(parts[1]);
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

int runScenario(int plays) {
    QTemporaryDir dir;
    const QString clip = bench::makeClip720(dir.path());
    if (clip.isEmpty())
        return 1;
    FakeService service;
    if (!service.start())
        return 1;
    FakeDirectory(QStringLiteral(VYRO_SOURCE_DIR "/demo")).install(service);
    const QUrl served = bench::serveVideo(service, clip, QStringLiteral("720p"));
    const QString count = QString::number(plays);
    const QString clientHome = dir.filePath(QStringLiteral("client-home"));
    const QString referenceHome = dir.filePath(QStringLiteral("reference-home"));
    QDir().mkpath(clientHome);
    QDir().mkpath(referenceHome);
    // The reference opens the URL the client's track plays: the dispatch's, with the
    // query items the track adds (the same on every play).
    QUrl stream = served;
    QUrlQuery query(stream);
    query.addQueryItem(QStringLiteral("guid"), QStringLiteral("scenario"));
    stream.setQuery(query);

    // Each side starts alone; then they play in turns, the side that goes first alternating.
    QStringList clientCommand =
        wrapped("VYRO_CLIENT_WRAPPER", QCoreApplication::applicationFilePath(),
                {QStringLiteral("client"), service.baseUrl().toString(), count});
    Side client(clientCommand.takeFirst(), clientCommand, clientHome,
                qEnvironmentVariable("VYRO_CLIENT_ENV"));
    if (!client.readUntil("ready")) {
        std::fprintf(stderr, "the client did not start\n");
        return 1;
    }
    QStringList referenceCommand =
        wrapped("VYRO_REFERENCE_WRAPPER",
                QCoreApplication::applicationDirPath() + QStringLiteral("/reference_player"),
                {QString::fromUtf8(stream.toEncoded()), count});
    Side reference(referenceCommand.takeFirst(), referenceCommand, referenceHome);
    if (!reference.readUntil("ready")) {
        std::fprintf(stderr, "the reference player did not start\n");
        return 1;
    }
    std::vector<QByteArray> loads;
    for (int i = 0; i < plays; ++i) {
        Side *first = i % 2 == 0 ? &client : &reference;
        Side *second = i % 2 == 0 ? &reference : &client;
        if (!first->play() || !second->play()) {
            std::fprintf(stderr, "play %d failed\n", i + 1);
            return 1;
        }
        if (i == 0 || i == plays - 1 || i % 10 == 0)
            loads.push_back(bench::uptime());
    }
    client.end();
    reference.end();
    const Figures &c = client.figures;
    const Figures &r = reference.figures;
    if (c.plays.size() != size_t(plays) || r.plays.size() != size_t(plays))
        return 1;
    if (!c.stream.isEmpty() && QUrl(c.stream) != stream)
        std::fprintf(stderr, "the client played %s, the reference %s\n", qPrintable(c.stream),
                     stream.toEncoded().constData());

    std::printf("720p clip on loopback, each side on an Xvfb of its own, vo=libmpv, %d plays a "
                "side, the sides taking turns (the first to play alternating)\n",
                plays);
    for (const QByteArray &load : loads)
        std::printf("  %s\n", load.constData());
    std::printf("reference: a plain Qt and libmpv player (bench/reference_player.cpp), libmpv "
                "linked, its window's GL composition made at its start; a new core and render "
                "context per play\n");
    std::printf("the client clicks once the poster's picture shows, after the pointer rested "
                "%d ms on it; each side in a fresh home of its own\n",
                kPointerRestMs);
    std::printf("first play after launch: client %.1f ms, reference %.1f ms, ratio %.2f "
                "(target <= 1.10)\n",
                c.plays.front(), r.plays.front(), c.plays.front() / r.plays.front());

    const auto stage = [](const Figures &f, const char *name, bool first) -> double {
        const auto it = f.stages.find(QByteArray(name));
        if (it == f.stages.end() || it->second.empty())
            return -1;
        return first ? it->second.front()
                     : bench::median(std::vector<double>(it->second.begin() + 1, it->second.end()));
    };
    struct Row {
        const char *name;
        const char *label;
    };
    const Row rows[] = {
        {"late", "the click delayed by work the pointer started"},
        {"screen", "click handled, VOD screen made"},
        {"core-ms", "media core asked for (its own time)"},
        {"core-made", "media core made (client: asked for, starts aside)"},
        {"source", "source answer applied (track)"},
        {"url", "dispatch gave the stream URL"},
        {"renderer", "render context and renderer made"},
        {"playing", "engine Playing"},
        {"frame", "first frame drawn"},
        {"back", "going back, the play torn down (its own time)"},
    };
    const auto cell = [](double v) {
        return v < 0 ? QByteArray("      -") : QByteArray::number(v, 'f', 1).rightJustified(7);
    };
    std::printf("stages, ms since the click (client) / the open (reference):\n");
    std::printf("  %-50s %7s %7s   %7s %7s\n", "", "first", "", "later", "");
    std::printf("  %-50s %7s %7s   %7s %7s\n", "stage", "client", "ref", "client", "ref");
    for (const Row &row : rows)
        std::printf(
            "  %-50s %s %s   %s %s\n", row.label, cell(stage(c, row.name, true)).constData(),
            cell(stage(r, row.name, true)).constData(), cell(stage(c, row.name, false)).constData(),
            cell(stage(r, row.name, false)).constData());

    // Later plays: both sides make a new media core for every play and keep the window and
    // its GL composition; the client also makes a new VOD screen and render widget and asks
    // for the source and the dispatch each time.
    const std::vector<double> clientLater(c.plays.begin() + 1, c.plays.end());
    const std::vector<double> referenceLater(r.plays.begin() + 1, r.plays.end());
    if (!clientLater.empty()) {
        const double cm = bench::median(clientLater);
        const double rm = bench::median(referenceLater);
        const double slowest = *std::max_element(clientLater.begin(), clientLater.end());
        const double referenceSlowest =
            *std::max_element(referenceLater.begin(), referenceLater.end());
        const auto over = std::count_if(clientLater.begin(), clientLater.end(),
                                        [](double ms) { return ms > kLaterPlayLimitMs; });
        std::printf("later plays (%zu a side):\n", clientLater.size());
        std::printf("  client poster click -> first frame : %7.1f ms median, %7.1f ms slowest\n",
                    cm, slowest);
        std::printf("  reference open -> first frame      : %7.1f ms median, %7.1f ms slowest\n",
                    rm, referenceSlowest);
        std::printf("  median / reference median          : %7.2f (target <= 1.10)\n", cm / rm);
        std::printf("  slowest / reference median         : %7.2f (target <= 1.10)\n",
                    slowest / rm);
        std::printf("  client plays over %.0f ms            : %7lld (target 0)\n",
                    kLaterPlayLimitMs, static_cast<long long>(over));
        std::printf("  client, play by play (ms):");
        for (double ms : clientLater)
            std::printf(" %.0f", ms);
        std::printf("\n  reference, play by play (ms):");
        for (double ms : referenceLater)
            std::printf(" %.0f", ms);
        std::printf("\n");
    }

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
                (MallocArenas::kQuietMs + kSettleMs) / 1000, mib(c.restedKiB),
                mib(c.restedKiB - at(c.idleKiB, 0)));
    std::printf("idle memory, reference: before play 1 %.1f MiB, after play 1 %.1f MiB, before "
                "play %d %.1f MiB\n",
                mib(at(r.idleKiB, 0)), mib(at(r.idleKiB, 1)), plays, mib(at(r.idleKiB, last)));
    for (int play : {0, last}) {
        const long ck = at(c.playingKiB, play);
        const long rk = at(r.playingKiB, play);
        std::printf("resident memory while playing, %s play (%d): client %.1f MiB, reference "
                    "%.1f MiB, ratio %.2f (target <= 1.10)\n",
                    play == 0 ? "first" : "last", play + 1, mib(ck), mib(rk),
                    rk > 0 ? double(ck) / double(rk) : 0.0);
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
    if (argc == 4 && std::strcmp(argv[1], "client") == 0) {
        // As the client's main does.
        MallocArenas::limit();
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        setPlayerOptions();
        return runClient(QString::fromLocal8Bit(argv[2]), std::max(1, std::atoi(argv[3])));
    }
    // The parent draws nothing (the demo catalogue's pictures are made off-screen).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runScenario(argc > 1 ? std::max(2, std::atoi(argv[1])) : kDefaultPlays);
}
