// Start-up of a video through the VOD playback view on loopback, headless: from
// playVideoById to Playing for a 720p clip (source request, CDN dispatch, engine), beside
// the engine alone loading the same stream URL (loadVideoWithTrack to Playing), both in one
// process. The first play is printed apart; later plays give the medians, with the split
// of the view's time into source answer, dispatch answer and the rest up to Playing.
// Both wait in the event loop as the client does, asleep until an event comes.
//   scenario_playbackview [runs]
// Target: the view adds at most 30 ms over the engine alone.
#include "BenchSupport.h"
#include "EngineProbes.h"

#include "player/MpvPlayer.h"
#include "player/QKVideoPlayer.h"
#include "player/QKVideoPlayerTrack.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoView.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/NotificationBus.h"
#include "support/FakeService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {
constexpr int kDefaultRuns = 10;
constexpr int kWaitMs = 15000;

struct Split {
    double source = -1;   // playVideoById to the source answer taken
    double dispatch = -1; // to the stream URL from the dispatch
    double playing = -1;  // to Playing
    QUrl stream;          // what the dispatch gave the track
};

// The view with marks at the moments the split needs.
class TimedVideoView : public VideoView {
public:
    QElapsedTimer clock;
    Split split;
    void playVideo() override {
        split.source = clock.nsecsElapsed() / 1e6;
        VideoView::playVideo();
    }
    void videoPlayerOldState(QKVideoPlayer *engine, qint32 oldState, qint32 newState) override {
        VideoView::videoPlayerOldState(engine, oldState, newState);
        if (newState == QKVideoPlayerStatePlaying && split.playing < 0)
            split.playing = clock.nsecsElapsed() / 1e6;
    }
};

using bench::PlayingWatch;
using bench::UrlTrack;

Split viewRun(const QString &videoId) {
    auto *view = new TimedVideoView;
    view->resize(1280, 720);
    const quint64 token = NotificationBus::shared().subscribe(
        QString::fromLatin1(kNotifyPlayerGetURL), view, [view](const Notification &) {
            if (view->split.dispatch < 0)
                view->split.dispatch = view->clock.nsecsElapsed() / 1e6;
        });
    view->clock.start();
    view->playVideoById(videoId);
    if (!bench::waitInEventLoop([view] { return view->split.playing >= 0; }, kWaitMs))
        std::fprintf(stderr, "the view did not reach Playing\n");
    Split split = view->split;
    if (view->currentVideoTrack())
        split.stream = view->currentVideoTrack()->streamURL();
    NotificationBus::shared().unsubscribe(token);
    view->didDisappear();
    delete view;
    QTest::qWait(50);
    return split;
}

double engineRun(const QUrl &url) {
    UrlTrack track;
    track.url = url;
    PlayingWatch watch;
    auto *engine = new QKVideoPlayer;
    engine->setDelegate(&watch);
    watch.clock.start();
    engine->loadVideoWithTrack(&track);
    if (!bench::waitInEventLoop([&] { return watch.playingAt >= 0; }, kWaitMs))
        std::fprintf(stderr, "the engine did not reach Playing\n");
    engine->stop();
    delete engine;
    QTest::qWait(50);
    return watch.playingAt;
}
} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kDefaultRuns;
    MpvPlayer::Options options;
    options.videoOutput = QStringLiteral("null");
    options.audioOutput = QStringLiteral("null");
    MpvPlayer::setDefaultOptions(options);

    QTemporaryDir dir;
    const QString path = bench::makeClip720(dir.path());
    if (path.isEmpty())
        return 1;
    FakeService service;
    if (!service.start())
        return 1;
    bench::serveVideo(service, path, QStringLiteral("720p"));
    service.routePrefix("GET", "/", FakeResponse::text("ok"));
    MacJsonHttpOperationConfig::singleton().setBase_url(service.baseUrl().toString());
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("scenario"),
                                                   QStringLiteral("vyrotv.mac.guid"));

    const Split first = viewRun(QStringLiteral("1"));
    // The engine alone plays the very URL the view's track played.
    const QUrl played = first.stream;
    const double firstEngine = engineRun(played);
    std::vector<double> total, source, dispatch, rest, engine, added;
    for (int i = 0; i < runs; ++i) {
        const Split s = viewRun(QStringLiteral("1"));
        total.push_back(s.playing);
        source.push_back(s.source);
        dispatch.push_back(s.dispatch - s.source);
        rest.push_back(s.playing - s.dispatch);
        engine.push_back(engineRun(played));
        added.push_back(total.back() - engine.back());
    }
    std::sort(added.begin(), added.end());
    std::printf("720p clip on loopback, headless; %s\n", bench::uptime().constData());
    std::printf("first play: view %.1f ms (source %.1f, dispatch %.1f, to Playing %.1f); "
                "engine alone %.1f ms\n",
                first.playing, first.source, first.dispatch - first.source,
                first.playing - first.dispatch, firstEngine);
    std::printf("later plays, median of %d:\n", runs);
    std::printf("  view playVideoById -> Playing        : %7.1f ms\n", bench::median(total));
    std::printf("    source answer                      : %7.1f ms\n", bench::median(source));
    std::printf("    dispatch answer                    : %7.1f ms\n", bench::median(dispatch));
    std::printf("    stream URL -> Playing              : %7.1f ms\n", bench::median(rest));
    std::printf("  engine alone loadVideoWithTrack -> Playing: %7.1f ms\n", bench::median(engine));
    std::printf("  the view adds                        : %7.1f ms (target <= 30 ms)\n",
                bench::median(total) - bench::median(engine));
    std::printf("  the view adds, play by play          : %7.1f ms median, %.1f to %.1f ms\n",
                bench::median(added), added.front(), added.back());
    return 0;
}
