// A video's start as a user sees it: from a click on a poster of the home page to the first
// frame of the video the render widget draws (source answer, CDN dispatch, the VOD screen,
// its render context and the engine), in the whole main window under a real display with
// libmpv drawing through OpenGL, for a 720p clip on loopback. Beside it, in the same run,
// a minimal player: the same render widget and mpv options opening the same stream URL to
// its first drawn frame. Each side runs in a process of its own; the first play after
// launch is printed apart with where its time goes, stage by stage, beside the minimal
// player's; later plays give the medians and their range; then both sides' resident memory
// while they play. Each side runs in a fresh home of its own, so neither finds the other's
// caches (the GL driver's compiled shaders) warm. The client clicks as a person does: once
// the poster's picture shows, with the pointer moved onto the poster and resting there for
// kPointerRestMs first (the client starts loading the media library when a poster is
// pointed at); the time counts from the click.
//   scenario_posterplay [runs]      (starts Xvfb itself when no display is set)
// Targets: the first play at most 1.1 times the minimal player's, later plays at most 1.3
// times, and memory while playing at most 1.1 times the minimal player's. Both sides make
// their media core with the client's MpvPlayer, which starts it on a thread of its own.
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

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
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

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kDefaultRuns = 10;
constexpr int kFrameWaitMs = 15000;
constexpr int kPictureWaitMs = 10000;
// How long the pointer rests on a poster before the click.
constexpr int kPointerRestMs = 300;
// The window both sides play in.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// What both sides give the core: the client's defaults without sound.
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
    bench::waitUntil([&] { return drawnAt >= 0; }, kFrameWaitMs);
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
            const qulonglong kib =
                (range.value(1).toULongLong(nullptr, 16) - range.value(0).toULongLong(nullptr, 16)) /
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

// The client's resident memory and malloc's count on the home page before play `play`
// (after the earlier plays, what they left), printed to stderr.
void printHomeMemory(int play) {
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr,
                 "memory on the home page before play %d: resident %.1f MiB; malloc: %.1f MiB "
                 "in use, %.1f MiB free in its arenas\n",
                 play, bench::residentKiB() / 1024.0, heap.uordblks / 1048576.0,
                 heap.fordblks / 1048576.0);
}

// The client: the whole main window on the service at `baseUrl`; every play clicks the
// first playable poster and, once the frame is drawn, goes back to the home page as the
// bar's back button does. Prints "stream", "play" and its stages per run, and "rss-kib".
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
    QKVideoPlayer::setPlayerFactory([&] {
        QElapsedTimer made;
        made.start();
        auto core = std::make_unique<MpvPlayer>();
        coreMs = made.nsecsElapsed() / 1e6;
        if (clockOfPlay)
            coreAt = clockOfPlay->nsecsElapsed() / 1e6;
        return core;
    });
    long playingKiB = 0;
    for (int i = 0; i < plays; ++i) {
        if (!bench::waitUntil([&] { return poster() != nullptr; })) {
            std::fprintf(stderr, "no poster on the home page\n");
            return 1;
        }
        printHomeMemory(i);
        QWidget *target = poster();
        // As a person does: the poster's picture is on the screen, the pointer comes onto
        // the poster and rests there a moment, then clicks.
        if (!bench::waitUntil([&] { return pictureShown(target); }, kPictureWaitMs))
            std::fprintf(stderr, "the poster's picture did not come; clicking anyway\n");
        const QPoint at = target->mapTo(window, target->rect().center());
        QTest::mouseMove(window->windowHandle(), at - QPoint(10, 10));
        QTest::mouseMove(window->windowHandle(), at);
        QTest::qWait(kPointerRestMs);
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
        NotificationBus::shared().unsubscribeAll(&marks);
        if (ms < 0) {
            std::fprintf(stderr, "no frame drawn\n");
            return 1;
        }
        clockOfPlay = nullptr;
        std::printf("play %.2f\nurl %.2f\nplaying %.2f\n", ms, urlAt, playingAt);
        std::printf("stage screen %.2f\nstage core-made %.2f\nstage core-ms %.2f\n"
                    "stage source %.2f\nstage url %.2f\nstage renderer %.2f\n"
                    "stage playing %.2f\nstage frame %.2f\n",
                    screenAt, coreAt, coreMs, sourceAt, urlAt, rendererAt, playingAt, ms);
        if (i == 0 && video->currentVideoTrack())
            std::printf("stream %s\n",
                        video->currentVideoTrack()->streamURL().toEncoded().constData());
        if (i == plays - 1) {
            QTest::qWait(1000);
            playingKiB = bench::residentKiB();
            printMemoryBreakdown("client");
        }
        std::fflush(stdout);
        screen->playerControlEvent(PlayerScreenEventBack, QVariant());
        QTest::qWait(100);
    }
    std::printf("rss-kib %ld\n", playingKiB);
    return 0;
}

// The minimal player: a window with the render widget, and per play a new widget and core
// opening `url`. Prints "play" and its stages per run, and "rss-kib" while the last plays.
int runMinimal(const QUrl &url, int plays) {
    QWidget window;
    window.resize(kWidth, kHeight);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    for (int i = 0; i < plays; ++i) {
        QElapsedTimer clock;
        clock.start();
        auto core = std::make_unique<MpvPlayer>();
        const double coreAt = clock.nsecsElapsed() / 1e6;
        auto *layer = new QKVideoPlayerLayerView(&window);
        layer->setGeometry(0, 0, kWidth, kHeight);
        layer->setPlayer(core.get());
        layer->show();
        core->openAsset(url, 0);
        core->play();
        double rendererAt = -1;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (rendererAt < 0 && layer->hasRenderer())
                rendererAt = clock.nsecsElapsed() / 1e6;
        });
        watch.start(1);
        const double ms = timeToFirstFrame(layer, clock);
        if (ms < 0) {
            std::fprintf(stderr, "no frame drawn\n");
            return 1;
        }
        if (i == plays - 1) {
            QTest::qWait(1000);
            std::printf("rss-kib %ld\n", bench::residentKiB());
            printMemoryBreakdown("minimal");
        }
        std::printf("play %.2f\n", ms);
        std::printf("stage core-made %.2f\nstage core-ms %.2f\nstage renderer %.2f\n"
                    "stage frame %.2f\n",
                    coreAt, coreAt, rendererAt, ms);
        std::fflush(stdout);
        delete layer;
        core.reset();
        QTest::qWait(100);
    }
    return 0;
}

struct Figures {
    std::vector<double> plays;
    std::vector<double> urls;     // the client's stream URL from the dispatch
    std::vector<double> playings; // the client's engine reaching Playing
    QString stream;
    long rssKiB = 0;
    // Per stage, its figure in each play (milliseconds since the click or the open; the
    // core's own making time as "core-ms").
    std::map<QByteArray, std::vector<double>> stages;
};

// Runs this program in `mode` and reads its figures; empty plays on failure.
Figures runChild(const QStringList &arguments, const QString &home) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    Figures figures;
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(arguments.value(0)));
        std::fprintf(stderr, "%s\n", child.readAllStandardOutput().constData());
        return figures;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "stage")
            figures.stages[parts[1]].push_back(parts[2].toDouble());
        if (parts.size() != 2)
            continue;
        if (parts[0] == "play")
            figures.plays.push_back(parts[1].toDouble());
        else if (parts[0] == "url")
            figures.urls.push_back(parts[1].toDouble());
        else if (parts[0] == "playing")
            figures.playings.push_back(parts[1].toDouble());
        else if (parts[0] == "stream")
            figures.stream = QString::fromUtf8(parts[1]);
        else if (parts[0] == "rss-kib")
            figures.rssKiB = parts[1].toLong();
    }
    return figures;
}

int runScenario(int runs) {
    QTemporaryDir dir;
    const QString clip = bench::makeClip720(dir.path());
    if (clip.isEmpty())
        return 1;
    FakeService service;
    if (!service.start())
        return 1;
    FakeDirectory(QStringLiteral(VYRO_SOURCE_DIR "/demo")).install(service);
    bench::serveVideo(service, clip, QStringLiteral("720p"));
    const QString plays = QString::number(runs + 1);

    // Each side has a home of its own: what one side leaves in its caches (the GL driver's
    // compiled shaders, say) would otherwise start the other side warm.
    const QString clientHome = dir.filePath(QStringLiteral("client-home"));
    const QString minimalHome = dir.filePath(QStringLiteral("minimal-home"));
    QDir().mkpath(clientHome);
    QDir().mkpath(minimalHome);
    const Figures client =
        runChild({QStringLiteral("client"), service.baseUrl().toString(), plays}, clientHome);
    if (client.plays.size() != size_t(runs + 1) || client.stream.isEmpty())
        return 1;
    // The minimal player opens the very URL the client's track played.
    const Figures minimal = runChild({QStringLiteral("minimal"), client.stream, plays}, minimalHome);
    if (minimal.plays.size() != size_t(runs + 1))
        return 1;

    const auto later = [](const std::vector<double> &all) {
        return std::vector<double>(all.begin() + std::min<size_t>(1, all.size()), all.end());
    };
    const std::vector<double> clientLater = later(client.plays);
    const std::vector<double> minimalLater = later(minimal.plays);
    const double c = bench::median(clientLater);
    const double m = bench::median(minimalLater);
    std::printf("720p clip on loopback, Xvfb, vo=libmpv; %s\n", bench::uptime().constData());
    std::printf("each side in a fresh home of its own (no shader cache from the other); the "
                "client clicks once the poster's picture shows, after the pointer rested %d ms "
                "on it\n",
                kPointerRestMs);
    std::printf("first play after launch: client %.1f ms, minimal player %.1f ms, "
                "ratio %.2f (target <= 1.10)\n",
                client.plays.front(), minimal.plays.front(),
                client.plays.front() / minimal.plays.front());

    // Where the first play's time goes (ms since the click, or since the minimal player's
    // open), and the same stages' medians over the later plays.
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
        {"screen", "click handled, VOD screen made"},
        {"core-ms", "media core asked for (its own time)"},
        {"core-made", "media core asked for (starts aside)"},
        {"source", "source answer applied (track)"},
        {"url", "dispatch gave the stream URL"},
        {"renderer", "render context and renderer made"},
        {"playing", "engine Playing"},
        {"frame", "first frame drawn"},
    };
    const auto cell = [](double v) {
        return v < 0 ? QByteArray("      -") : QByteArray::number(v, 'f', 1).rightJustified(7);
    };
    std::printf("stages, ms since the click (client) / the open (minimal):\n");
    std::printf("  %-40s %7s %7s   %7s %7s\n", "", "first", "", "later", "");
    std::printf("  %-40s %7s %7s   %7s %7s\n", "stage", "client", "minimal", "client", "minimal");
    for (const Row &row : rows)
        std::printf("  %-40s %s %s   %s %s\n", row.label,
                    cell(stage(client, row.name, true)).constData(),
                    cell(stage(minimal, row.name, true)).constData(),
                    cell(stage(client, row.name, false)).constData(),
                    cell(stage(minimal, row.name, false)).constData());

    // Later plays: both sides make a new media core and a new render widget (with its GL
    // context) for every play; both reuse the window, its GL compositing and the loaded
    // media library. The client also makes a new VOD screen and asks for the source and
    // the dispatch each time. A core starts on a thread of its own on both sides.
    const auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? QByteArray("-")
                         : QByteArray::number(v.front(), 'f', 1) + "-" +
                               QByteArray::number(v.back(), 'f', 1);
    };
    std::printf("later plays (%d; each side makes a new core and render widget per play):\n", runs);
    std::printf("  client poster click -> first frame drawn : %7.1f ms median, %s ms range\n", c,
                spread(clientLater).constData());
    std::printf("  minimal player open -> first frame drawn : %7.1f ms median, %s ms range\n", m,
                spread(minimalLater).constData());
    std::printf("  ratio client / minimal                   : %7.2f (target <= 1.30)\n", c / m);
    std::printf("resident memory while playing: client %.1f MiB, minimal player %.1f MiB, "
                "ratio %.2f (target <= 1.10)\n",
                client.rssKiB / 1024.0, minimal.rssKiB / 1024.0,
                minimal.rssKiB > 0 ? double(client.rssKiB) / double(minimal.rssKiB) : 0.0);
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
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    setPlayerOptions();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("client"))
        return runClient(args[2], std::max(1, args[3].toInt()));
    if (args.size() == 4 && args[1] == QLatin1String("minimal"))
        return runMinimal(QUrl(args[2]), std::max(1, args[3].toInt()));
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : kDefaultRuns;
    return runScenario(runs);
}
