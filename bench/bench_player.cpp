// Start-up of playback on loopback: time from making an engine to Playing for a 720p clip
// (loadVideoWithTrack at once), beside libmpv alone, from making its core to the first
// playback restart of the same URL (and the same loaded paused, the engine's own start, for
// comparison), and the memory an engine adds while it plays. Prints its figures; run by hand.
#include "BenchSupport.h"
#include "EngineProbes.h"

#include "player/MpvPlayer.h"
#include "player/QKVideoPlayer.h"
#include "player/QKVideoPlayerTrack.h"
#include "support/FakeService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <mpv/client.h>

#include <clocale>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRuns = 9;

using bench::PlayingWatch;
using bench::UrlTrack;

// One engine run: ms to Playing, and the RSS it adds after a second of playing.
std::pair<double, long> engineRun(const QUrl &url) {
    const long before = bench::residentKiB();
    UrlTrack track;
    track.url = url;
    PlayingWatch watch;
    // From before the engine is made, as libmpv's from before its core is: the engine starts
    // its core as it is made.
    watch.clock.start();
    auto *engine = new QKVideoPlayer;
    engine->setDelegate(&watch);
    engine->loadVideoWithTrack(&track);
    // Asleep in the event loop until the engine's state comes, as the client's own loop is
    // (QTest::qWaitFor sleeps 10 ms between its passes, which the engine would pay and
    // libmpv's own wait below does not).
    if (!bench::waitInEventLoop([&] { return watch.playingAt >= 0; }, 10000))
        std::fprintf(stderr, "engine did not reach Playing\n");
    QTest::qWait(1000);
    const long added = bench::residentKiB() - before;
    delete engine;
    return {watch.playingAt, added};
}

std::pair<double, long> mpvRun(const QUrl &url, bool paused) {
    const long before = bench::residentKiB();
    // From before the core is made, as the engine's from before the engine is; with the
    // engine's options, so neither starts the built-in scripts the other skips.
    QElapsedTimer clock;
    clock.start();
    mpv_handle *mpv = mpv_create();
    for (const auto &[k, v] : {std::pair{"config", "no"},
                               {"ytdl", "no"},
                               {"load-scripts", "no"},
                               {"load-stats-overlay", "no"},
                               {"load-osd-console", "no"},
                               {"load-auto-profiles", "no"},
                               {"osc", "no"},
                               {"input-default-bindings", "no"},
                               {"tls-verify", "yes"},
                               {"terminal", "no"},
                               {"keep-open", "yes"},
                               {"idle", "yes"},
                               {"vo", "null"},
                               {"ao", "null"}})
        mpv_set_option_string(mpv, k, v);
    if (paused)
        mpv_set_option_string(mpv, "pause", "yes");
    mpv_initialize(mpv);
    const QByteArray u = url.toString().toUtf8();
    const char *load[] = {"loadfile", u.constData(), nullptr};
    mpv_command(mpv, load);
    double ms = -1;
    while (clock.elapsed() < 10000) {
        mpv_event *e = mpv_wait_event(mpv, 1);
        if (e->event_id == MPV_EVENT_PLAYBACK_RESTART) {
            ms = clock.nsecsElapsed() / 1e6;
            break;
        }
    }
    QTest::qWait(1000);
    const long added = bench::residentKiB() - before;
    mpv_terminate_destroy(mpv);
    return {ms, added};
}
} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    MpvPlayer::Options options;
    options.videoOutput = QStringLiteral("null");
    options.audioOutput = QStringLiteral("null");
    MpvPlayer::setDefaultOptions(options);

    QTemporaryDir dir;
    const QString path = bench::makeClip720(dir.path());
    if (path.isEmpty())
        return 1;
    FakeService service;
    service.route("GET", "/clip720.mp4", FakeResponse::file(path, "video/mp4"));
    if (!service.start())
        return 1;
    const QUrl url = service.url(QStringLiteral("/clip720.mp4"));

    // One warm-up of each so both find the codecs and the disk cache warm.
    engineRun(url);
    mpvRun(url, false);
    std::vector<double> engineMs, mpvMs, engineKiB, mpvKiB, pausedMs;
    for (int i = 0; i < kRuns; ++i) {
        pausedMs.push_back(mpvRun(url, true).first);
        const auto [m, mk] = mpvRun(url, false);
        const auto [e, ek] = engineRun(url);
        mpvMs.push_back(m);
        mpvKiB.push_back(double(mk));
        engineMs.push_back(e);
        std::fprintf(stderr, "run %d: libmpv paused %.1f, libmpv %.1f, engine %.1f ms\n", i,
                     pausedMs.back(), m, e);
        engineKiB.push_back(double(ek));
    }
    const double e = bench::median(engineMs), m = bench::median(mpvMs);
    std::printf("720p clip on loopback, median of %d runs\n", kRuns);
    std::printf("  engine loadVideoWithTrack -> Playing : %7.1f ms\n", e);
    std::printf("  libmpv loadfile -> playback-restart  : %7.1f ms\n", m);
    std::printf("  ratio engine / libmpv                : %7.2f\n", e / m);
    std::printf("  libmpv loaded paused -> restart      : %7.1f ms\n", bench::median(pausedMs));
    std::printf("  RSS added while playing, engine      : %7.0f KiB\n", bench::median(engineKiB));
    std::printf("  RSS added while playing, libmpv alone: %7.0f KiB\n", bench::median(mpvKiB));
    std::printf("  memory the engine adds over libmpv   : %7.0f KiB\n",
                bench::median(engineKiB) - bench::median(mpvKiB));
    return 0;
}
