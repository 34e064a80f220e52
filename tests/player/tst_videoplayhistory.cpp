// What a VOD track writes when the engine saves the watched position (on a pause that is
// not the start, and on stop): the resume position into "Watched.db" and a play record
// into "PlayRecords3.db", read back from the files. The engine runs on a scripted core.
#include "account/VyroTVPlayRecords.h"

#include "PlayerRig.h"
#include "player/Video.h"
#include "player/VideoAuthentication.h"
#include "player/VideoPlayerTrack.h"
#include "player/VyroTVWatchedStartTimes.h"

#include <QApplication>
#include <QTest>

#include "support/TempHome.h"

namespace {
// The dispatch is not what is tested here: the stream URL comes at once.
class InstantTrack : public VideoPlayerTrack {
public:
    void getTruthUrl(TruthUrlCallback callback) override {
        callback(QUrl("http://127.0.0.1:1/v.m3u8"));
    }
};

std::shared_ptr<VideoAuthentication> answer(const QString &videoId) {
    const QByteArray json = R"({"err_code": 200, "data": {"videoId": ")" + videoId.toUtf8() +
                            R"(", "videoName": "片名", "imageUrl": "img-42",
                               "videoSources": [{"definition": 1, "url": "/s"}]}})";
    return Video::restObjectMapping()->mapData(json).as<Video>()->videoData();
}

struct Saved {
    double resume = -1;
    VyroTVPlayRecords::Record record;
};

// Both stores read afresh from their files.
Saved saved(const QString &videoId) {
    VyroTVWatchedStartTimes positions(VyroTVWatchedStartTimes::singleton().filePath());
    VyroTVPlayRecords records(VyroTVPlayRecords::singleton().filePath());
    return {positions.startTimeForVideoId(videoId), records.objectAtKey(videoId)};
}

struct EngineRig {
    QStringList log;
    RecordingView view{&log};
    ScriptedPlayer *core = new ScriptedPlayer(&log);
    QKVideoPlayer engine{&view, std::unique_ptr<QKPlayer>(core)};
    InstantTrack track;

    void playAt(double seconds) {
        core->time = seconds;
        engine.periodicTimeObserver(seconds);
    }
};
} // namespace

class TestVideoPlayHistory : public QObject {
    Q_OBJECT
private slots:
    void savesGoToBothStores() {
        VyroTVWatchedStartTimes::singleton().setWatched("42", 100);
        QVERIFY(VyroTVWatchedStartTimes::singleton().save());

        EngineRig rig;
        rig.track.setVideoObject(answer("42"));
        QCOMPARE(rig.track.lastDurationWatchedInSeconds().value_or(-1), 100.0);
        rig.engine.loadVideoWithTrack(&rig.track);
        QCOMPARE(rig.core->openedStart, 95.0); // 5 s before the resume position
        rig.core->loaded(3600);
        rig.core->time = 95;
        rig.core->ready();
        QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePlaying));
        // The start's pause saved nothing.
        QCOMPARE(saved("42").record, nullptr);

        rig.playAt(96);
        rig.playAt(150);
        rig.engine.pause();
        Saved now = saved("42");
        QCOMPARE(now.resume, 150.0);
        QVERIFY(now.record);
        QCOMPARE(now.record->title(), QString("片名"));
        QCOMPARE(now.record->duration(), QString("3600"));
        QCOMPARE(now.record->playTime(), QString("150"));
        QCOMPARE(now.record->videoId().integer(), 42);
        QCOMPARE(now.record->isEnd().flag(), false);
        QCOMPARE(now.record->from(), QString("mac"));
        QCOMPARE(now.record->image(), QString("img-42"));

        // Played to the end: the next playback starts at the beginning.
        rig.engine.play();
        rig.playAt(3599);
        rig.core->time = 3600;
        rig.core->observer()->playerItemDidPlayToEnd();
        now = saved("42");
        QCOMPARE(now.resume, 0.0);
        QCOMPARE(now.record->isEnd().flag(), true);
        QCOMPARE(now.record->playTime(), QString("3600"));
        QCOMPARE(rig.track.lastDurationWatchedInSeconds().value_or(-1), 0.0);

        // Watched again from 30 s and paused midway: that position, no longer ended.
        rig.engine.seekTime(30);
        rig.core->time = 30;
        rig.core->finishSeek(true);
        rig.playAt(31);
        rig.playAt(45);
        rig.engine.pause();
        now = saved("42");
        QCOMPARE(now.resume, 45.0);
        QCOMPARE(now.record->isEnd().flag(), false);

        // Stopping saves too.
        rig.engine.play();
        rig.playAt(60);
        rig.engine.stop();
        QCOMPARE(saved("42").resume, 60.0);
        QCOMPARE(VyroTVPlayRecords::singleton().count(), 1);
    }

    void nothingIsSavedWhileLivingOrBeforeAnythingPlayed() {
        InstantTrack fresh;
        fresh.setVideoObject(answer("43"));
        fresh.setLastDurationWatchedInSeconds(20.0); // nothing has played yet
        QCOMPARE(saved("43").resume, 0.0);
        QVERIFY(!saved("43").record);

        InstantTrack living;
        living.setVideoObject(answer("44"));
        living.setCurrentVideoDuration(10);
        living.setIsLiving(true);
        living.setLastDurationWatchedInSeconds(20.0);
        QVERIFY(!saved("44").record);

        // A save without a position still records the play, at 0.
        living.setIsLiving(false);
        living.setTotalVideoDuration(99.9);
        living.setLastDurationWatchedInSeconds(std::nullopt);
        QCOMPARE(saved("44").record->playTime(), QString("0"));
        QCOMPARE(saved("44").record->duration(), QString("99"));
        QCOMPARE(saved("44").resume, 0.0);
    }

    void retriesAreCountedUntilReset() {
        InstantTrack track;
        QVERIFY(track.canRetry());
        QVERIFY(track.canRetry());
        QVERIFY(!track.canRetry());
        QVERIFY(!track.canRetry());
        track.resetCanRetry();
        QVERIFY(track.canRetry());
    }
};

VYRO_TEST_MAIN(TestVideoPlayHistory)
#include "tst_videoplayhistory.moc"
