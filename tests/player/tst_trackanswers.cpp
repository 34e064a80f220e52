// The engine and its track's answers on a scripted media core: an answer that arrives
// for an earlier load never plays, and a track played to its end is no longer at its end
// once it is sought or loaded again.
#include "PlayerRig.h"

#include "support/TempHome.h"

#include <QApplication>
#include <QTest>

namespace {
// A track that keeps every URL request until the test answers it.
class HeldTrack : public QKVideoPlayerTrack {
public:
    // Callbacks stay here in the order of the requests, even after being called. The size thus
    // counts the requests made, and a test can answer the same one twice.
    QList<TruthUrlCallback> pending;
    void getTruthUrl(TruthUrlCallback callback) override { pending.append(std::move(callback)); }
};

// The order of the members matters: the log comes first because the view, the delegate and the
// core take its address, and the core must exist before the engine is built around it.
struct HeldRig {
    QStringList log;
    RecordingView view{&log};
    RecordingDelegate delegate{&log};
    ScriptedPlayer *core = new ScriptedPlayer(&log);
    // The engine takes ownership of the core; the plain pointer is kept only so tests can look at
    // what was opened.
    QKVideoPlayer engine{&view, std::unique_ptr<QKPlayer>(core)};
    HeldTrack first;
    HeldTrack second;
    HeldRig() { engine.setDelegate(&delegate); }
    bool reportedError() const {
        return std::any_of(log.cbegin(), log.cend(),
                           [](const QString &l) { return l.startsWith("error"); });
    }
};

// Two different addresses, so that openedUrl tells which answer was played.
const QUrl kOld("http://127.0.0.1:1/old.m3u8");
const QUrl kNew("http://127.0.0.1:1/new.m3u8");
} // namespace

class tst_TrackAnswers : public QObject {
    Q_OBJECT
private slots:
    void answerOfAnEarlierLoadIsDropped_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("reload") << "reload";
        QTest::newRow("another track loaded") << "load";
        QTest::newRow("another track set") << "set";
    }

    void answerOfAnEarlierLoadIsDropped() {
        QFETCH(QString, change);
        HeldRig rig;
        rig.engine.loadVideoWithTrack(&rig.first);
        QCOMPARE(rig.first.pending.size(), 1);
        HeldTrack *current = &rig.first;
        if (change == "reload") {
            // Reloading asks the same track again: its first callback now belongs to the earlier
            // load and its last to the current one.
            rig.engine.reloadCurrentVideoTrack();
        } else if (change == "load") {
            rig.engine.loadVideoWithTrack(&rig.second);
            current = &rig.second;
        } else {
            // Setting a track does not load it, so this case has no new answer to give and ends
            // after the late ones.
            rig.engine.setTrack(&rig.second);
        }

        // The late answers, with a stream or without, change nothing.
        rig.first.pending.first()(kOld);
        // For the current load an empty URL is error 903; for an earlier load it must leave no
        // error in the log.
        rig.first.pending.first()(QUrl());
        QCOMPARE(rig.core->openCount, 0);
        QVERIFY(!rig.reportedError());

        if (change == "set")
            return;
        // After a reload the one track holds two requests, the old and the new; after another
        // load, the second track holds its own single one.
        QCOMPARE(current->pending.size(), change == "reload" ? 2 : 1);
        current->pending.last()(kNew);
        QCOMPARE(rig.core->openCount, 1);
        QCOMPARE(rig.core->openedUrl, kNew);
        QVERIFY(!rig.reportedError());
    }

    // The counterpart of the test above: an engine that dropped every empty answer would pass
    // there but fail here.
    void theCurrentLoadsEmptyAnswerIsStillAnError() {
        HeldRig rig;
        rig.engine.loadVideoWithTrack(&rig.first);
        rig.first.pending.first()(QUrl());
        QVERIFY(rig.log.contains("error 903 player URL is Nil;"));
    }

    void playedToEndIsClearedBySeekAndByLoad() {
        PlayerRig rig;
        rig.startPlaying(119);
        // The end is reported through the core's observer, the way the engine hears of it in
        // playback.
        rig.core->observer()->playerItemDidPlayToEnd();
        QVERIFY(rig.track.isPlayedToEnd());
        rig.engine.seekTime(30);
        QVERIFY(!rig.track.isPlayedToEnd());

        // The flag is set again by hand before each further step, so that each call has to clear
        // it by itself.
        rig.track.setIsPlayedToEnd(true);
        rig.engine.SeekToTime(30);
        QVERIFY(!rig.track.isPlayedToEnd());

        // Completes the seek still open, so the reload below starts from a playing engine.
        rig.core->finishSeek(true);
        QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePlaying));
        rig.track.setIsPlayedToEnd(true);
        rig.engine.reloadCurrentVideoTrack();
        QVERIFY(!rig.track.isPlayedToEnd());

        rig.track.setIsPlayedToEnd(true);
        // Loading the very track that is already current must clear the flag as well.
        rig.engine.loadVideoWithTrack(&rig.track);
        QVERIFY(!rig.track.isPlayedToEnd());
    }
};

VYRO_TEST_MAIN(tst_TrackAnswers)
#include "tst_trackanswers.moc"
