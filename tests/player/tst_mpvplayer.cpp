// The engine on real libmpv (no picture, no sound) playing clips made with ffmpeg and
// served on loopback, including a throttled, a hanging and a cut-off server.
#include "PlayerRig.h"
#include "support/FakeService.h"
#include "support/ResidentMemory.h"
#include "support/TempHome.h"

#include "HeadlessMpv.h"
#include "platform/LogRedaction.h"
#include "platform/MallocArenas.h"
#include "player/MpvPlayer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
#if !defined(__SANITIZE_ADDRESS__)
// Takes 32 MiB in blocks small enough for the heap, writes them, and frees them behind a
// small block that stays taken: the heap keeps the pages (nothing is at its top to trim by
// itself) until it is trimmed. The small block goes with the returned pointer.
std::unique_ptr<char[]> freeWrittenHeap() {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 512; ++i) {
        blocks.emplace_back(new char[64 * 1024]);
        std::memset(blocks.back().get(), i, 64 * 1024);
    }
    auto cork = std::make_unique<char[]>(64);
    std::memset(cork.get(), 1, 64);
    return cork;
}
#endif

// The calls of a normal start, from the load to Playing.
const QStringList kStartCalls{"will 1",        "view 0>1",   "oldnew 0>1", "did 0",
                              "initVideoView", "view 1>3",   "did 1",      "will 2",
                              "view 3>2",      "oldnew 3>2", "did 3"};

// The peak level of each quarter second of a wave file that the "pcm" audio output
// wrote (16-bit integer or 32-bit float samples, channels interleaved), once the output
// has closed it: its header gives the length of the samples only then. Nothing while the
// output still writes it.
QList<double> quarterSecondPeaks(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray wav = file.readAll();
    const qsizetype fmt = wav.indexOf("fmt ");
    const qsizetype data = wav.indexOf("data");
    if (fmt < 0 || data < 0 || fmt + 24 > wav.size() || data + 8 > wav.size())
        return {};
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    const int channels = u16(fmt + 10);
    const int rate = int(qFromLittleEndian<quint32>(wav.constData() + fmt + 12));
    const int bits = u16(fmt + 22);
    const QByteArray samples = wav.mid(data + 8);
    if (qFromLittleEndian<quint32>(wav.constData() + data + 4) != quint64(samples.size()))
        return {};
    const int frameBytes = channels * bits / 8;
    if (channels < 1 || rate < 1 || (bits != 16 && bits != 32))
        return {};
    const qsizetype frames = samples.size() / frameBytes;
    QList<double> peaks;
    for (qsizetype start = 0; start < frames; start += rate / 4) {
        double peak = 0;
        for (qsizetype i = start; i < qMin(frames, start + rate / 4); ++i) {
            const char *at = samples.constData() + i * frameBytes;
            const double v = bits == 16 ? qFromLittleEndian<qint16>(at) / 32768.0
                                        : double(qFromLittleEndian<float>(at));
            peak = qMax(peak, qAbs(v));
        }
        peaks << peak;
    }
    return peaks;
}

QStringList stateCalls(const QStringList &log) {
    QStringList out;
    for (const QString &l : log)
        if (!l.startsWith("tick") && l != "hideControls" && l != "timerFired" &&
            !l.startsWith("save"))
            out << l;
    return out;
}
} // namespace

struct MpvRig {
    QStringList log;
    RecordingView view{&log};
    RecordingTrack track{&log};
    RecordingDelegate delegate{&log};
    QKVideoPlayer engine{&view};
    MpvRig(const QUrl &url) {
        engine.setDelegate(&delegate);
        track.url = url;
    }
    void waitForState(int state) { QTRY_COMPARE_WITH_TIMEOUT(engine.state(), state, 10000); }
    // Loads the track and waits for it to play.
    void play() {
        engine.loadVideoWithTrack(&track);
        waitForState(QKVideoPlayerStatePlaying);
    }
    bool logged(const QString &line) const { return log.contains(line); }
};

class tst_MpvPlayer : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QByteArray m_short; // 4 s, picture and sound
    QByteArray m_long;  // 12 s, one key frame
    QByteArray m_livePlaylist;
    QMap<QString, QByteArray> m_liveSegments;
    QByteArray m_lowRate; // sound only, at a sample rate no audio output opens
    QByteArray m_raw;     // a bare H.264 stream: pictures without any duration
    QByteArray m_tone;    // sound only, 8 s of a steady tone

    QByteArray makeClip(const QString &name, const QStringList &args) {
        const QString path = m_dir.filePath(name);
        QStringList all{"-v", "error", "-y"};
        all << args << path;
        if (QProcess::execute("ffmpeg", all) != 0)
            return {};
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The service with the clip under every misbehaviour the tests need.
    std::unique_ptr<FakeService> serve(const QByteArray &clip) {
        auto service = std::make_unique<FakeService>();
        service->route("GET", "/clip.mp4", FakeResponse::bytes(clip, "video/mp4"));
        service->route("GET", "/slow.mp4",
                       FakeResponse::bytes(clip, "video/mp4").throttle(clip.size() / 8));
        service->route("GET", "/drop.mp4",
                       FakeResponse::bytes(clip, "video/mp4")
                           .truncateAfter(clip.size() / 2)
                           .refusingRangeAfterDrop(416));
        service->route("GET", "/hang.mp4", FakeResponse::hanging());
        service->route("GET", "/lowrate.mkv", FakeResponse::bytes(m_lowRate, "video/x-matroska"));
        service->route("GET", "/raw.h264", FakeResponse::bytes(m_raw, "video/h264"));
        service->route("GET", "/tone.mp4", FakeResponse::bytes(m_tone, "audio/mp4"));
        FakeResponse whole = FakeResponse::bytes(clip, "video/mp4");
        whole.ranges = false;
        service->route("GET", "/norange.mp4", whole);
        // A live playlist: no end marker, segments of one second.
        service->route("GET", "/live.m3u8",
                       FakeResponse::bytes(m_livePlaylist, "application/vnd.apple.mpegurl"));
        for (auto it = m_liveSegments.cbegin(); it != m_liveSegments.cend(); ++it)
            service->route("GET", "/" + it.key(), FakeResponse::bytes(it.value(), "video/mp2t"));
        if (!service->start())
            return nullptr;
        return service;
    }

private slots:
    void initTestCase() {
        MpvPlayer::Options options = headlessMpvOptions(3);
        options.reconnectDelayMaxSeconds = 1;
        MpvPlayer::setDefaultOptions(options);
        const QStringList video{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25"};
        const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
        m_short = makeClip("short.mp4",
                           video +
                               QStringList{"-f", "lavfi", "-i",
                                           "sine=frequency=440:sample_rate=44100", "-t", "4", "-g",
                                           "25", "-c:a", "aac", "-movflags", "+faststart"} +
                               h264);
        m_long = makeClip("long.mp4",
                          video + QStringList{"-t", "12", "-g", "300", "-movflags", "+faststart"} +
                              h264);
        QVERIFY(!m_short.isEmpty() && !m_long.isEmpty());
        m_lowRate =
            makeClip("lowrate.mkv", {"-f", "lavfi", "-i", "sine=frequency=10:sample_rate=100", "-t",
                                     "3", "-c:a", "pcm_s16le"});
        m_raw = makeClip("raw.h264", video + QStringList{"-t", "4", "-f", "h264"} + h264);
        m_tone = makeClip("tone.mp4", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                                       "-t", "8", "-c:a", "aac", "-movflags", "+faststart"});
        QVERIFY(!m_lowRate.isEmpty() && !m_raw.isEmpty() && !m_tone.isEmpty());
        QVERIFY(!makeClip("live.m3u8",
                          video +
                              QStringList{"-t", "4", "-g", "25", "-f", "hls", "-hls_time", "1",
                                          "-hls_list_size", "0", "-hls_flags", "omit_endlist",
                                          "-hls_segment_filename", m_dir.filePath("seg%d.ts")} +
                              h264)
                     .isEmpty());
        QFile playlist(m_dir.filePath("live.m3u8"));
        QVERIFY(playlist.open(QIODevice::ReadOnly));
        m_livePlaylist = playlist.readAll();
        QVERIFY(!m_livePlaylist.contains("ENDLIST"));
        for (const QString &name : QDir(m_dir.path()).entryList({"seg*.ts"})) {
            QFile segment(m_dir.filePath(name));
            QVERIFY(segment.open(QIODevice::ReadOnly));
            m_liveSegments.insert(name, segment.readAll());
        }
    }
    void init() {
        QKVideoPlayer::setLoadingTimeOutTime(60);
        QKVideoPlayer::setSeekTimeOutTime(60);
        QKVideoPlayer::setSuspendTimeOutTime(60);
    }

    void startsWithTheFullCallbackSequence() {
        const auto server = serve(m_short);
        QVERIFY(server);
        MpvRig rig(server->url("/clip.mp4"));
        int urlNotes = 0;
        NotificationBus::shared().subscribe(kNotifyPlayerGetURL, &rig.engine,
                                            [&](const Notification &) { ++urlNotes; });
        rig.play();
        QCOMPARE(stateCalls(rig.log), kStartCalls);
        QCOMPARE(urlNotes, 1);
        QVERIFY(!rig.track.isLiving());
        QVERIFY(qAbs(rig.track.totalVideoDuration().value_or(0) - 4) < 0.1);
        QVERIFY(rig.engine.isPlayingVideo());
        // Ticks follow while playing.
        QTRY_VERIFY(rig.log.filter("tick").size() >= 1);
    }

    // With the player's own log switched on, its lines (mpv names the URL it opens) go
    // through the ticket redaction like every other log line.
    void ownLogLinesLoseTheTicket() {
        const auto server = serve(m_short);
        QVERIFY(server);
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
                if (text.startsWith(QLatin1String("mpv [")))
                    lines << text;
            });
        auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            qunsetenv("VYRO_MPV_LOG");
            LogRedaction::setTicketProvider({});
        });
        LogRedaction::setTicketProvider([] { return QStringLiteral("T1CK3T5ECRET"); });
        qputenv("VYRO_MPV_LOG", "v");
        MpvRig rig(server->url("/clip.mp4?ticket=T1CK3T5ECRET&n=1"));
        rig.play();
        QVERIFY(!lines.filter("clip.mp4").isEmpty()); // the URL was logged
        QCOMPARE(lines.filter("T1CK3T5ECRET"), QStringList());
    }

    void resumesFiveSecondsBeforeTheSavedPosition() {
        const auto server = serve(m_long);
        QVERIFY(server);
        MpvRig rig(server->url("/clip.mp4"));
        rig.track.setLastDurationWatchedInSeconds(9.6);
        rig.play();
        const double t = rig.engine.currentTime();
        QVERIFY2(t >= 4 && t < 4.5, qPrintable(QString::number(t)));
    }

    void exactSeekLandsThroughPausedToPlaying() {
        const auto server = serve(m_long);
        QVERIFY(server);
        MpvRig rig(server->url("/clip.mp4"));
        rig.play();
        rig.log.clear();
        rig.engine.seekTime(5.4f); // whole seconds: 5, far from the key frame at 0
        QCOMPARE(rig.engine.state(), int(QKVideoPlayerStateSeeking));
        rig.waitForState(QKVideoPlayerStatePlaying);
        const QStringList calls = stateCalls(rig.log);
        QCOMPARE(calls,
                 (QStringList{"will 5", "view 2>5", "oldnew 2>5", "did 2", "will 3", "view 5>3",
                              "oldnew 5>3", "did 5", "will 2", "view 3>2", "oldnew 3>2", "did 3"}));
        const double landed = rig.track.lastDurationWatchedInSeconds().value_or(-1);
        QVERIFY2(qAbs(landed - 5) < 0.05, qPrintable(QString::number(landed)));
    }

    void playsToTheEnd() {
        const auto server = serve(m_short);
        QVERIFY(server);
        MpvRig rig(server->url("/clip.mp4"));
        rig.track.setLastDurationWatchedInSeconds(7); // starts at 2 s
        rig.engine.loadVideoWithTrack(&rig.track);
        QTRY_VERIFY_WITH_TIMEOUT(rig.logged("end"), 10000);
        QVERIFY(rig.track.isPlayedToEnd());
        QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePaused));
        QVERIFY(rig.log.filter("error").isEmpty());
    }

    void missingFileGives903() {
        const auto server = serve(m_short);
        QVERIFY(server);
        MpvRig rig(server->url("/missing.mp4"));
        rig.engine.loadVideoWithTrack(&rig.track);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.log.filter("error 903").isEmpty(), 10000);
        QCOMPARE(rig.engine.state(), int(QKVideoPlayerStateLoading));
        QVERIFY(!rig.engine.isExistPlayer());
    }

    void throttledServerSuspendsThenPlays() {
        const auto server = serve(m_short);
        QVERIFY(server);
        MpvRig rig(server->url("/slow.mp4"));
        rig.engine.loadVideoWithTrack(&rig.track);
        QTRY_VERIFY_WITH_TIMEOUT(rig.logged("view 2>4"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.logged("view 4>2"), 15000);
        QVERIFY(rig.log.filter("error").isEmpty());
    }

    void droppedConnectionGives907() {
        const auto server = serve(m_short);
        QVERIFY(server);
        MpvRig rig(server->url("/drop.mp4"));
        rig.engine.loadVideoWithTrack(&rig.track);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.log.filter("error 907").isEmpty(), 15000);
        QVERIFY(!rig.logged("end"));
        QVERIFY(!rig.track.isPlayedToEnd());
        QVERIFY(server->wasDropped("/drop.mp4"));
    }

    void hangingServerTimesOutWhileLoading() {
        QKVideoPlayer::setLoadingTimeOutTime(1);
        const auto server = serve(m_short);
        QVERIFY(server);
        MpvRig rig(server->url("/hang.mp4"));
        rig.engine.loadVideoWithTrack(&rig.track);
        QTRY_VERIFY_WITH_TIMEOUT(rig.logged("timeout 0"), 5000);
        QCOMPARE(rig.engine.state(), int(QKVideoPlayerStateLoading));
        rig.engine.stop();
    }

    // A live stream has no length and no fixed duration; a file served without byte
    // ranges still declares its duration in its header.
    void liveStreamIsToldApartFromAFileWithoutRanges() {
        {
            const auto server = serve(m_short);
            QVERIFY(server);
            MpvRig rig(server->url("/live.m3u8"));
            rig.play();
            QVERIFY(rig.track.isLiving());
            QCOMPARE(rig.track.totalVideoDuration(), std::optional<double>(0));
            rig.engine.stop();
        }
        {
            const auto server = serve(m_short);
            QVERIFY(server);
            MpvRig rig(server->url("/norange.mp4"));
            rig.play();
            QVERIFY(!rig.track.isLiving());
            QVERIFY(qAbs(rig.track.totalVideoDuration().value_or(0) - 4) < 0.1);
        }
    }

    // A stream the player knows no duration of: the core answers not a number, the
    // engine takes it for live, posts no duration notification and still ticks.
    void streamWithoutADuration() {
        const auto server = serve(m_short);
        QVERIFY(server);
        MpvRig rig(server->url("/raw.h264"));
        rig.view.awakeFromNib();
        rig.play();
        QTRY_VERIFY(rig.log.filter("tick").size() >= 2);
        QVERIFY(std::isnan(rig.engine.mediaPlayer()->currentItemDuration()));
        QVERIFY(rig.track.isLiving());
        QCOMPARE(rig.track.totalVideoDuration(), std::optional<double>(0));
        QVERIFY(rig.view.notes.isEmpty());
        QVERIFY(rig.logged("hideControls") && rig.logged("timerFired"));
        QVERIFY(rig.log.filter("error").isEmpty());
        rig.engine.stop();
    }

    // Sound at a sample rate that no audio output opens: the player fails after the
    // item is ready, which is reported as 905 without a state change; the next pause
    // then enters Error, which reports 905 again.
    void audioOutputFailureGives905() {
        const auto server = serve(m_short);
        QVERIFY(server);
        MpvRig rig(server->url("/lowrate.mkv"));
        rig.engine.loadVideoWithTrack(&rig.track);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.log.filter("error 905").isEmpty(), 10000);
        QCOMPARE(rig.log.filter("error"),
                 QStringList{"error 905 audio output initialization failed"});
        QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePlaying));
        rig.engine.pauseContent();
        QCOMPARE(rig.engine.state(), int(QKVideoPlayerStateError));
        QCOMPARE(rig.log.filter("error").last(), QStringLiteral("error 905"));
    }

    // The bit rate the stream arrives at, in kilobytes per second: served at a tenth of
    // the clip's size per second, it reads about that.
    void bitRateFollowsTheServedRate() {
        const qint64 bytesPerSecond = m_long.size() / 10;
        auto server = std::make_unique<FakeService>();
        server->route("GET", "/clip.mp4",
                      FakeResponse::bytes(m_long, "video/mp4").throttle(bytesPerSecond));
        QVERIFY(server->start());
        MpvRig rig(server->url("/clip.mp4"));
        QCOMPARE(rig.engine.currentBitRateInKbps(), 0.f); // nothing open
        rig.engine.loadVideoWithTrack(&rig.track);
        const double expected = bytesPerSecond / 1000.0;
        QTRY_VERIFY_WITH_TIMEOUT(
            qAbs(rig.engine.currentBitRateInKbps() - expected) < expected * 0.3, 8000);
        rig.engine.stop();
        QCOMPARE(rig.engine.currentBitRateInKbps(), 0.f);
    }

    // A fade from full volume to silence over the item's first 6 s (6.9 given: whole
    // seconds), set as playback starts, heard in what the "pcm" audio output writes; the
    // next item plays at full volume.
    void fadeRampsTheItemsVolume() {
        const auto server = serve(m_short);
        QVERIFY(server);
        QTemporaryDir folder; // the "pcm" output writes audiodump.wav in the working folder
        QVERIFY(folder.isValid());
        const QString previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        auto restoreFolder = qScopeGuard([&] { QDir::setCurrent(previousFolder); });

        MpvPlayer::Options options = MpvPlayer::defaultOptions();
        options.audioOutput = "pcm";
        QStringList log;
        RecordingView view{&log};
        RecordingTrack first{&log}, second{&log};
        first.url = second.url = server->url("/tone.mp4");
        struct FadeAtStart : RecordingDelegate {
            using RecordingDelegate::RecordingDelegate;
            std::function<void()> beforePlaying;
            bool shouldVideoPlayerChangeStateTo(QKVideoPlayer *engine, qint32 state) override {
                if (state == QKVideoPlayerStatePlaying && beforePlaying)
                    std::exchange(beforePlaying, nullptr)();
                return RecordingDelegate::shouldVideoPlayerChangeStateTo(engine, state);
            }
        } delegate{&log};
        auto engine = std::make_unique<QKVideoPlayer>(&view, std::make_unique<MpvPlayer>(options));
        engine->setDelegate(&delegate);
        engine->fadePlayerFromVolume(0, 0, 10); // nothing open: nothing to fade
        delegate.beforePlaying = [&] { engine->fadePlayerFromVolume(1, 0, 6.9); };
        const QString written = folder.filePath("audiodump.wav");
        engine->loadVideoWithTrack(&first);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("end"), 15000);
        // The output closes once mpv has stopped, and the next item's opens the file anew:
        // loaded before then, the next item would keep this output and write on after
        // this item in the same file.
        engine->stop();
        QList<double> peaks;
        QTRY_VERIFY_WITH_TIMEOUT(!(peaks = quarterSecondPeaks(written)).isEmpty(), 10000);
        QVERIFY2(peaks.size() >= 32, qPrintable(QString::number(peaks.size())));
        QVERIFY(log.filter("error").isEmpty());
        const double full = peaks.first();
        QVERIFY(full > 0.05);
        // The first item: the volume falls by a sixth of full each second until 6 s,
        // then stays silent. What the output held before the fade began is skipped.
        for (int at = 2; at < 6; ++at) {
            const double expected = full * (1 - at / 6.0);
            QVERIFY2(qAbs(peaks[at * 4] - expected) < full * 0.06,
                     qPrintable(QStringLiteral("%1 s: %2, expected %3")
                                    .arg(at)
                                    .arg(peaks[at * 4])
                                    .arg(expected)));
        }
        for (int quarter = 25; quarter < 32; ++quarter)
            QVERIFY2(peaks[quarter] < full * 0.02, qPrintable(QString::number(quarter)));

        // The second item, which the output writes into the file anew, has no fade (its
        // last quarter second holds the coder's click at the cut and is left out).
        log.clear();
        engine->loadVideoWithTrack(&second);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("end"), 15000);
        engine.reset(); // closes the output, which completes the file
        QVERIFY(log.filter("error").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!(peaks = quarterSecondPeaks(written)).isEmpty(), 10000);
        QVERIFY2(peaks.size() >= 32 && peaks.size() < 40,
                 qPrintable(QString::number(peaks.size())));
        for (int quarter = 0; quarter < 31; ++quarter)
            QVERIFY2(qAbs(peaks[quarter] - full) < full * 0.1,
                     qPrintable(QString::number(quarter)));
    }

    // A core starts on a thread of its own: one dropped before its start is over leaves
    // nothing running, and an engine asked to load at once waits for its core and plays.
    void coresDroppedOrUsedWhileTheyStart() {
        const auto threads = [] {
            return QDir(QStringLiteral("/proc/self/task"))
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                .size();
        };
        const qsizetype before = threads();
        for (int i = 0; i < 8; ++i)
            MpvPlayer core;
        // Each core's threads end with it.
        QTRY_VERIFY_WITH_TIMEOUT(threads() <= before, 10000);
        const auto server = serve(m_short);
        QVERIFY(server);
        MpvRig rig(server->url("/clip.mp4"));
        rig.play();
        QCOMPARE(stateCalls(rig.log), kStartCalls);
    }

    // What the videos freed goes back to the system once no core has been alive for the quiet
    // time: not while another core lives, nor when a core is made right after one ends.
    void theHeapIsGivenBackOnceNoCoreIsLeftForAWhile() {
        constexpr int kQuiet = 400;
        MallocArenas::setQuietMs(kQuiet);
        const auto restore = qScopeGuard([] { MallocArenas::setQuietMs(MallocArenas::kQuietMs); });
        const int before = MallocArenas::givenBackCount();
        auto first = std::make_unique<MpvPlayer>();
        auto second = std::make_unique<MpvPlayer>();
        first.reset();
        QTest::qWait(kQuiet * 2);
        QCOMPARE(MallocArenas::givenBackCount(), before);
        second.reset();
        auto third = std::make_unique<MpvPlayer>();
        QTest::qWait(kQuiet * 2);
        QCOMPARE(MallocArenas::givenBackCount(), before);
#if !defined(__SANITIZE_ADDRESS__)
        // 32 MiB freed: the heap keeps it.
        const auto cork = freeWrittenHeap();
        const qint64 kept = residentKiB();
#endif
        third.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MallocArenas::givenBackCount(), before + 1, 10000);
#if !defined(__SANITIZE_ADDRESS__)
        QVERIFY2(
            residentKiB() < kept - 16 * 1024,
            qPrintable(
                QStringLiteral("%1 KiB resident before, %2 after").arg(kept).arg(residentKiB())));
#endif
        QTest::qWait(kQuiet * 2);
        QCOMPARE(MallocArenas::givenBackCount(), before + 1);
    }

    // main sets the "C" numbers mpv needs, once, before any thread runs; making an
    // engine must not change the process's locale while other cores' threads run.
    void makingAnEngineLeavesTheLocaleAlone() {
        QCOMPARE(std::setlocale(LC_NUMERIC, nullptr), "C");
        if (!std::setlocale(LC_NUMERIC, "C.UTF-8"))
            QSKIP("no C.UTF-8 locale on this machine");
        { QKVideoPlayer engine; } // mpv refuses this locale: the core fails, nothing else
        const QByteArray after = std::setlocale(LC_NUMERIC, nullptr);
        std::setlocale(LC_NUMERIC, "C");
        QCOMPARE(after, QByteArray("C.UTF-8"));
    }
};

VYRO_TEST_MAIN(tst_MpvPlayer)
#include "tst_mpvplayer.moc"
