// The engine's state machine, loading, seeking, observation and time-outs, driven
// through a scripted media core.
#include "PlayerRig.h"
#include "support/TempHome.h"

#include "player/QKVideoPlayerTrack.h"
#include "player/VyroPlayer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using S = QKVideoPlayer;

// Drives the player engine through a scripted core and compares the ordered list of calls it logs
// with the expected list. A test brings a rig to a known state, empties the log with take(), makes
// one request or one core report, and then checks the log, the engine's state and sometimes the
// layer. The scripted core does nothing by itself, so each test sets its position, statuses and
// buffer before sending the matching observer call. Time-outs need the event loop, so they show up
// in the log after events are processed. The time-out durations are static and shared by every
// engine, so a test that changes one depends on init() to set it back.
class tst_VideoPlayerStates : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each data row, so a test that sets a
    // time-out to 60 or 1 does not pass that value on to the next.
    void init() {
        // Zero durations fire at the next turn of the event loop, so a test sees
        // whether a time-out was armed, and left armed, by processing events once.
        QKVideoPlayer::setLoadingTimeOutTime(0);
        QKVideoPlayer::setSeekTimeOutTime(0);
        QKVideoPlayer::setSuspendTimeOutTime(0);
    }
    // Runs once after the last test. The durations belong to the class and not to a player, so the
    // zeros from init() would otherwise stay in force for whatever runs later in the same process.
    void cleanupTestCase() {
        QKVideoPlayer::setLoadingTimeOutTime(60);
        QKVideoPlayer::setSeekTimeOutTime(60);
        QKVideoPlayer::setSuspendTimeOutTime(60);
    }

    void transitions_data();
    void transitions();
    void vetoLeavesEverythingAsItWas();
    void normalStartReportsEachStep();
    void resumePosition_data();
    void resumePosition();
    void loadingFailures();
    void readyReportedInEitherOrder_data();
    void readyReportedInEitherOrder();
    void readyNotificationReachesOnlyItsOwnEngine();
    void pauseContentByStatus_data();
    void pauseContentByStatus();
    void pauseInUnknownOrDismissed();
    void statusFailuresReportCodes();
    void ticksFollowTheDropRule();
    void durationNotificationNeedsALongerItem();
    void bufferEmptyEntersSuspendOnlyWhenPlaying_data();
    void bufferEmptyEntersSuspendOnlyWhenPlaying();
    void likelyToKeepUpLeavesSuspend();
    void seekTargets_data();
    void seekTargets();
    void seekRunsThroughPausedToPlaying();
    void supersededSeekStaysSeekingUntilTimeOut();
    void loadingTimeOutNeedsLoadingAndTrack();
    void stopSavesAndReportsThePositionOnce();
    void reloadDependsOnState();
    void endOfItem();
    void trackCopy();
    void viewTempleSubscribesOnlyFromNib();
    void preferredDefinition();
};

// One row per (old state, new state): the calls that the change makes, in order,
// with time-outs as they fire right after it. The old state is reached from a loaded
// track by asking for it directly.
void tst_VideoPlayerStates::transitions_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // In the log, "will" carries the new state, "view" and "oldnew" carry old>new, and "did"
    // carries the old state. The number after "timeout" is the kind and not a duration: 0 for
    // loading, 1 for seek, 2 for suspend.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("layerHidden");

    // The log shows states by number: Unknown 0, Loading 1, Playing 2, Paused 3, Suspend 4,
    // Seeking 5, Dismissed 6, Error 7. Renumbering the enum would break the expected strings here
    // and in the tests below.
    const auto L = QKVideoPlayerStateLoading, P = QKVideoPlayerStatePlaying,
               Pa = QKVideoPlayerStatePaused, Su = QKVideoPlayerStateSuspend,
               Se = QKVideoPlayerStateSeeking, D = QKVideoPlayerStateDismissed,
               E = QKVideoPlayerStateError, U = QKVideoPlayerStateUnknown;

    // This is the hidden middle step of a normal start, so "will" and "oldnew" are missing. A
    // "save" here would replace the stored resume position before anything has played.
    QTest::newRow("loading>paused is quiet and saves nothing")
        << int(L) << int(Pa) << QStringList{"view 1>3", "pause", "did 1"} << true;
    // The state does become Playing, but there is no "play" and no "did 1". A start that should
    // really run has to pass through Paused, as the ready report does.
    QTest::newRow("loading>playing leaves the layer hidden and the player still")
        << int(L) << int(P) << QStringList{"will 2", "view 1>2", "oldnew 1>2"} << true;
    QTest::newRow("paused>playing shows and plays")
        << int(Pa) << int(P) << QStringList{"will 2", "view 3>2", "oldnew 3>2", "play", "did 3"}
        << false;
    // The 12 is the position at which startPlaying() puts the core when it is given none. The save
    // comes before the pause.
    QTest::newRow("playing>paused saves the position")
        << int(P) << int(Pa)
        << QStringList{"will 3", "view 2>3", "oldnew 2>3", "save 12", "pause", "did 2"} << false;
    // Asking for the current state still asks the delegate first. Playing then repeats "play",
    // while Paused in the next row stops after "will 3"; neither sends "view", "oldnew" or "did".
    QTest::newRow("playing>playing plays again, reports only the will-change")
        << int(P) << int(P) << QStringList{"will 2", "play"} << false;
    QTest::newRow("paused>paused changes nothing")
        << int(Pa) << int(Pa) << QStringList{"will 3"} << false;
    QTest::newRow("playing>loading arms the loading time-out")
        << int(P) << int(L) << QStringList{"will 1", "view 2>1", "oldnew 2>1", "did 2", "timeout 0"}
        << true;
    // Both time-outs are 0 here, so a loading time-out left armed would add "timeout 0" in the
    // same pass of the event loop. Its absence is what proves the cancellation.
    QTest::newRow("loading>seeking cancels loading, arms seek")
        << int(L) << int(Se)
        << QStringList{"will 5", "view 1>5", "oldnew 1>5", "did 1", "timeout 1"} << true;
    QTest::newRow("playing>suspend arms suspend")
        << int(P) << int(Su)
        << QStringList{"will 4", "view 2>4", "oldnew 2>4", "did 2", "timeout 2"} << false;
    QTest::newRow("suspend>playing cancels suspend")
        << int(Su) << int(P) << QStringList{"will 2", "view 4>2", "oldnew 4>2", "play", "did 4"}
        << false;
    QTest::newRow("seeking>paused cancels seek and saves")
        << int(Se) << int(Pa)
        << QStringList{"will 3", "view 5>3", "oldnew 5>3", "save 12", "pause", "did 5"} << false;
    // The order matters: outstanding seeks are cancelled first, and the position is saved while
    // the core is still open, before "pause" and "close".
    QTest::newRow("playing>dismissed saves, pauses and drops the player")
        << int(P) << int(D) << QStringList{"will 6",  "view 2>6", "oldnew 2>6", "cancelSeeks",
                                           "save 12", "pause",    "close",      "did 2"}
        << true;
    QTest::newRow("loading>dismissed saves nothing")
        << int(L) << int(D)
        << QStringList{"will 6", "view 1>6", "oldnew 1>6", "cancelSeeks", "pause", "close", "did 1"}
        << true;
    // Dismissed can be left for Loading, as the next row shows, but not directly for Playing. The
    // delegate hears "will 2" although the state then stays at 6.
    QTest::newRow("dismissed>playing is refused after the will-change")
        << int(D) << int(P) << QStringList{"will 2"} << true;
    QTest::newRow("dismissed>loading starts over")
        << int(D) << int(L) << QStringList{"will 1", "view 6>1", "oldnew 6>1", "did 6", "timeout 0"}
        << true;
    QTest::newRow("playing>error hides, pauses, reports 905")
        << int(P) << int(E)
        << QStringList{"will 7", "view 2>7", "oldnew 2>7", "pause", "error 905", "did 2"} << true;
    QTest::newRow("playing>unknown does nothing more")
        << int(P) << int(U) << QStringList{"will 0", "view 2>0", "oldnew 2>0", "did 2"} << false;
}

void tst_VideoPlayerStates::transitions() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, calls);
    QFETCH(bool, layerHidden);

    PlayerRig rig;
    rig.startPlaying(); // the ready notification took it to Playing
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePlaying));
    // The rig is already Playing, and asking for it again would only repeat "play", so those rows
    // skip the request.
    if (from != QKVideoPlayerStatePlaying)
        rig.engine.setState(from);
    QCOMPARE(rig.engine.state(), from);
    // Events are not processed between entering the old state and this point, so a time-out armed
    // by that state is still pending. It fires at processEvents() below unless the tested change
    // cancels it, which is how the "cancels" rows work.
    rig.take();

    rig.engine.setState(to);
    QCoreApplication::processEvents();
    QCOMPARE(rig.take(), calls);
    QCOMPARE(rig.layer()->isPlayerHidden(), layerHidden);
    // This is the one row whose change is turned down, so the engine must still be in the old
    // state; every other row must end in the state asked for.
    const bool refused = from == QKVideoPlayerStateDismissed && to == QKVideoPlayerStatePlaying;
    QCOMPARE(rig.engine.state(), refused ? from : to);
}

void tst_VideoPlayerStates::vetoLeavesEverythingAsItWas() {
    PlayerRig rig;
    rig.startPlaying();
    rig.take();
    // With the delegate refusing Suspend, the log stays empty, without even a "will 4". That
    // differs from Dismissed to Playing, where the will-change is logged and the engine itself
    // refuses afterwards.
    rig.delegate.vetoState = QKVideoPlayerStateSuspend;
    rig.engine.setState(QKVideoPlayerStateSuspend);
    QCoreApplication::processEvents(); // a suspend time-out would fire here
    QVERIFY(rig.take().isEmpty());
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePlaying));
    QVERIFY(!rig.layer()->isPlayerHidden());
}

void tst_VideoPlayerStates::normalStartReportsEachStep() {
    QKVideoPlayer::setLoadingTimeOutTime(60);
    PlayerRig rig;
    int urlNotes = 0;
    NotificationBus::shared().subscribe(kNotifyPlayerGetURL, &rig.engine,
                                        [&](const Notification &) { ++urlNotes; });

    rig.engine.loadVideoWithTrack(&rig.track);
    // The core is closed once before the move to Loading and once more before the view is set up
    // and the URL opened. "open 0" is the start position, zero because this track has no saved
    // one.
    QCOMPARE(rig.take(), (QStringList{"close", "will 1", "view 0>1", "oldnew 0>1", "did 0", "close",
                                      "initVideoView", "open 0"}));
    QCOMPARE(urlNotes, 1);
    QCOMPARE(rig.core->openedUrl, rig.track.url);
    QVERIFY(rig.layer()->isPlayerHidden());
    QVERIFY(!rig.engine.isExistPlayer());

    // The loaded asset makes the player exist and gives the track its duration, but causes no
    // state change and no logged call. Playback waits for the ready report.
    rig.core->loaded(120);
    QVERIFY(rig.engine.isExistPlayer());
    QCOMPARE(rig.track.totalVideoDuration(), std::optional<double>(120));
    QVERIFY(!rig.track.isLiving());
    QVERIFY(rig.take().isEmpty());

    rig.core->ready();
    // One ready report makes two changes: a quiet Loading to Paused, then a fully reported Paused
    // to Playing. The second one shows the layer and plays, which a direct Loading to Playing
    // would not do.
    QCOMPARE(rig.take(), (QStringList{"view 1>3", "pause", "did 1", "will 2", "view 3>2",
                                      "oldnew 3>2", "play", "did 3"}));
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePlaying));
    QVERIFY(!rig.layer()->isPlayerHidden());

    // A repeated ready report while playing changes nothing.
    rig.core->ready();
    QVERIFY(rig.take().isEmpty());
}

void tst_VideoPlayerStates::resumePosition_data() {
    QTest::addColumn<double>("saved");
    QTest::addColumn<bool>("hasSaved");
    // Playback starts a little before the saved place: 100 opens at 95. Positions of 4 and 5 are
    // used unchanged, the fraction is dropped (100.7 also opens at 95), and a negative or NaN
    // position opens at 0.
    QTest::addColumn<double>("start");
    QTest::newRow("none") << 0.0 << false << 0.0;
    QTest::newRow("4 s resumes at 4") << 4.0 << true << 4.0;
    QTest::newRow("5 s resumes at 5") << 5.0 << true << 5.0;
    QTest::newRow("100 s resumes at 95") << 100.0 << true << 95.0;
    QTest::newRow("whole seconds") << 100.7 << true << 95.0;
    QTest::newRow("negative") << -3.0 << true << 0.0;
    QTest::newRow("not a number") << double(NAN) << true << 0.0;
}

void tst_VideoPlayerStates::resumePosition() {
    QFETCH(double, saved);
    QFETCH(bool, hasSaved);
    QFETCH(double, start);
    PlayerRig rig;
    // The qualified name calls the base class setter even if the rig's track overrides it, so the
    // position is stored without going through the override.
    if (hasSaved)
        rig.track.QKVideoPlayerTrack::setLastDurationWatchedInSeconds(saved);
    rig.engine.loadVideoWithTrack(&rig.track);
    QCOMPARE(rig.core->openedStart, start);
}

void tst_VideoPlayerStates::loadingFailures() {
    {
        PlayerRig rig;
        rig.track.url = QUrl();
        rig.engine.loadVideoWithTrack(&rig.track);
        // contains() on a string list compares whole entries, so both the code and the exact text
        // must match. The engine reports the error but stays in Loading, and the core is never
        // asked to open.
        QVERIFY(rig.log.contains("error 903 player URL is Nil;"));
        QCOMPARE(rig.core->openCount, 0);
        QCOMPARE(rig.engine.state(), int(QKVideoPlayerStateLoading));
    }
    // One case each for a local file, another scheme, and an http URL with an empty host. All
    // three are turned down before the core is opened.
    for (const char *url : {"file:///etc/passwd", "ftp://127.0.0.1/a.mp4", "http:///nohost"}) {
        PlayerRig rig;
        rig.track.url = QUrl(QString::fromLatin1(url));
        rig.engine.loadVideoWithTrack(&rig.track);
        QVERIFY2(rig.log.contains("error 903 player URL is not an http or https URL;"), url);
        QCOMPARE(rig.core->openCount, 0);
    }
    {
        PlayerRig rig;
        rig.engine.loadVideoWithTrack(&rig.track);
        rig.take();
        // An asset that arrives for a URL other than the track's is reported and not adopted, so
        // no player exists afterwards. This keeps a late answer for an earlier track from being
        // played under the current one.
        rig.core->loadedAs(QUrl("http://127.0.0.1:1/other.mp4"), 120);
        QCOMPARE(rig.take(), QStringList{"error 903 _asset.URL is not equal streamURL!!!;"});
        QVERIFY(!rig.engine.isExistPlayer());
    }
    {
        PlayerRig rig;
        rig.engine.loadVideoWithTrack(&rig.track);
        rig.take();
        // A failure of the asset cancels the load before the error is reported, and the core's own
        // text is passed on under code 903.
        rig.core->observer()->playerAssetDidFail(rig.track.url, "loading failed");
        QCOMPARE(rig.take(), (QStringList{"cancel", "error 903 loading failed"}));
    }
    {
        // Nothing loads after a stop, and nothing is reported.
        PlayerRig rig;
        rig.engine.loadVideoWithTrack(&rig.track);
        rig.engine.stop();
        rig.take();
        rig.core->loaded(120);
        rig.core->observer()->playerAssetDidFail(rig.track.url, "late");
        QVERIFY(rig.take().isEmpty());
        QVERIFY(!rig.engine.isExistPlayer());
    }
    {
        // A duration of 0 is a live stream.
        PlayerRig rig;
        rig.loadAsset(0);
        QVERIFY(rig.track.isLiving());
    }
}

// The item and the player report ready in either order; the start follows the second
// report, whichever it is, because each report checks the other's status.
void tst_VideoPlayerStates::readyReportedInEitherOrder_data() {
    QTest::addColumn<bool>("playerFirst");
    QTest::newRow("item first") << false;
    QTest::newRow("player first") << true;
}

void tst_VideoPlayerStates::readyReportedInEitherOrder() {
    QFETCH(bool, playerFirst);
    QKVideoPlayer::setLoadingTimeOutTime(60);
    PlayerRig rig;
    int readyNotes = 0;
    NotificationBus::shared().subscribe(kQKVideoPlayerItemReadyToPlay, &rig.engine,
                                        [&](const Notification &) { ++readyNotes; });
    rig.loadAsset();
    rig.take();
    // Each helper sets its own status and then sends its own notification, leaving the other
    // status as it was. The first report therefore finds the other side not ready and must cause
    // no announcement, no call and no state change.
    auto reportItem = [&] {
        rig.core->item = QKPlayer::Status::ReadyToPlay;
        rig.core->observer()->playerItemStatusDidChange();
    };
    auto reportPlayer = [&] {
        rig.core->player = QKPlayer::Status::ReadyToPlay;
        rig.core->observer()->playerStatusDidChange();
    };
    playerFirst ? reportPlayer() : reportItem();
    QCOMPARE(readyNotes, 0);
    QVERIFY(rig.take().isEmpty());
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStateLoading));

    playerFirst ? reportItem() : reportPlayer();
    QCOMPARE(readyNotes, 1);
    QCOMPARE(rig.take(), (QStringList{"view 1>3", "pause", "did 1", "will 2", "view 3>2",
                                      "oldnew 3>2", "play", "did 3"}));
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePlaying));
    QVERIFY(!rig.layer()->isPlayerHidden());
}

void tst_VideoPlayerStates::readyNotificationReachesOnlyItsOwnEngine() {
    PlayerRig a, b;
    a.loadAsset();
    b.loadAsset();
    // b's item and player are ready but b has not announced it yet.
    b.core->item = b.core->player = QKPlayer::Status::ReadyToPlay;
    // The notification bus is shared by both engines. Since b's statuses are already ready,
    // nothing but the engine named in the announcement can keep b in Loading, so the check would
    // fail if b listened to a's.
    a.core->ready();
    QCOMPARE(a.engine.state(), int(QKVideoPlayerStatePlaying));
    QCOMPARE(b.engine.state(), int(QKVideoPlayerStateLoading));

    // An announcement with no engine named starts nobody either.
    NotificationBus::shared().post(kQKVideoPlayerItemReadyToPlay);
    QCOMPARE(b.engine.state(), int(QKVideoPlayerStateLoading));
}

void tst_VideoPlayerStates::pauseContentByStatus_data() {
    using St = QKPlayer::Status;
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("state");
    // Tells whether the completion handler ran, which does not follow from the state alone: an
    // unknown item and an unknown player both lead to Loading, yet the handler runs for the item
    // and not for the player. Failures lead to Error without running it.
    QTest::addColumn<bool>("completed");
    QTest::newRow("item unknown") << int(St::Unknown) << int(St::ReadyToPlay)
                                  << int(QKVideoPlayerStateLoading) << true;
    QTest::newRow("item failed") << int(St::Failed) << int(St::ReadyToPlay)
                                 << int(QKVideoPlayerStateError) << false;
    QTest::newRow("player unknown")
        << int(St::ReadyToPlay) << int(St::Unknown) << int(QKVideoPlayerStateLoading) << false;
    QTest::newRow("player failed")
        << int(St::ReadyToPlay) << int(St::Failed) << int(QKVideoPlayerStateError) << false;
    QTest::newRow("both ready") << int(St::ReadyToPlay) << int(St::ReadyToPlay)
                                << int(QKVideoPlayerStatePaused) << true;
}

void tst_VideoPlayerStates::pauseContentByStatus() {
    QFETCH(int, item);
    QFETCH(int, player);
    QFETCH(int, state);
    QFETCH(bool, completed);
    QKVideoPlayer::setLoadingTimeOutTime(60);
    PlayerRig rig;
    rig.startPlaying();
    // The statuses change without an observer call, so the engine first learns of them when the
    // pause reads them.
    rig.core->item = QKPlayer::Status(item);
    rig.core->player = QKPlayer::Status(player);
    bool ran = false;
    rig.engine.pauseContentWithCompletionHandler([&] { ran = true; });
    QCOMPARE(rig.engine.state(), state);
    QCOMPARE(ran, completed);
}

void tst_VideoPlayerStates::pauseInUnknownOrDismissed() {
    QKVideoPlayer::setLoadingTimeOutTime(60);
    // In Unknown, with item and player both ready, a pause does nothing at all: no
    // state request, no saved position, no completion.
    PlayerRig idle;
    idle.startPlaying();
    idle.engine.setState(QKVideoPlayerStateUnknown);
    idle.take();
    bool ran = false;
    idle.engine.pauseContentWithCompletionHandler([&] { ran = true; });
    QVERIFY(idle.take().isEmpty());
    QCOMPARE(idle.engine.state(), int(QKVideoPlayerStateUnknown));
    QVERIFY(!ran);

    // Dismissed has released the item, so a pause finds its status unknown and asks
    // for Loading, as with no item at all.
    PlayerRig stopped;
    stopped.startPlaying();
    stopped.engine.setState(QKVideoPlayerStateDismissed);
    stopped.take();
    // The flag is shared with the first half, where it was just checked to be false, so finding it
    // true below proves that this second pause ran its handler.
    stopped.engine.pauseContentWithCompletionHandler([&] { ran = true; });
    QCOMPARE(stopped.engine.state(), int(QKVideoPlayerStateLoading));
    QVERIFY(ran);
}

void tst_VideoPlayerStates::statusFailuresReportCodes() {
    PlayerRig rig;
    rig.startPlaying();
    rig.take();
    rig.core->item = QKPlayer::Status::Failed;
    rig.core->observer()->playerItemStatusDidChange();
    // The item is made ready again so that the next report concerns the player's failure alone.
    // The codes differ by source: 906 for the item, 905 for the player, 907 for an item that could
    // not play to its end.
    rig.core->item = QKPlayer::Status::ReadyToPlay;
    rig.core->player = QKPlayer::Status::Failed;
    rig.core->observer()->playerStatusDidChange();
    rig.core->observer()->playerItemDidFailToPlayToEnd("cut short");
    QCOMPARE(rig.take(), (QStringList{"error 906 item broke", "error 905 player broke",
                                      "error 907 cut short"}));
    // Failures are reported without a state change; the next pause enters Error.
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePlaying));
    rig.engine.pause();
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStateError));
}

void tst_VideoPlayerStates::ticksFollowTheDropRule() {
    PlayerRig rig;
    rig.startPlaying(10, 0.5); // a short item: no duration notifications
    rig.take();
    auto ticks = [&] {
        QStringList out;
        for (const QString &l : rig.take())
            if (l.startsWith("tick"))
                out << l;
        return out;
    };
    // While playing, a tick too close to the last accepted one is dropped: 10.3 is 0.3 after 10
    // and is lost, while 10.6 is 0.6 after 10 and passes. The distance is measured from 10 because
    // a dropped tick does not move the previous time. Zero and negative times are dropped too. The
    // log shows new/previous, so the second entry is 10.6/10.
    for (double t : {10.0, 10.3, 10.6, 0.0, -1.0})
        rig.engine.periodicTimeObserver(t);
    QCOMPARE(ticks(), (QStringList{"tick 10/0", "tick 10.6/10"}));
    QCOMPARE(rig.track.currentVideoDuration(), std::optional<double>(10.6));

    // Paused: nothing is dropped, and the last accepted time stays.
    rig.engine.setState(QKVideoPlayerStatePaused);
    rig.take();
    for (double t : {10.7, 10.7})
        rig.engine.periodicTimeObserver(t);
    QCOMPARE(ticks(), (QStringList{"tick 10.7/10.6", "tick 10.7/10.6"}));
    QCOMPARE(rig.engine.previousPlaybackTime(), 10.6);

    // A tick reaches the view, then the track, then the delegate.
    rig.engine.periodicTimeObserver(11);
    QCOMPARE(rig.take(), (QStringList{"hideControls", "timerFired", "tick 11/10.6"}));
}

void tst_VideoPlayerStates::durationNotificationNeedsALongerItem() {
    PlayerRig rig;
    // Without this call the view is not subscribed, and the empty notes below would prove nothing.
    rig.view.awakeFromNib();
    rig.track.setHasNext(true);
    rig.startPlaying(3, NAN);
    rig.core->buffered = 30;
    rig.engine.periodicTimeObserver(3);
    // Neither an unknown duration nor one of exactly 1 second sends the notification. The ticks
    // are a second apart, so the drop rule does not hide the reason.
    rig.core->duration = 1;
    rig.engine.periodicTimeObserver(4);
    QVERIFY(rig.view.notes.isEmpty());

    rig.core->duration = 120;
    rig.engine.periodicTimeObserver(5);
    QCOMPARE(rig.view.notes.size(), 1);
    const Notification n = rig.view.notes.first();
    QCOMPARE(n.object.value<QObject *>(), &rig.engine);
    QCOMPARE(n.userInfo.value("hasNextVideo").toBool(), true);
    QCOMPARE(n.userInfo.value("hasPreviousVideo").toBool(), false);
    // The scrubber value is the time passed with the tick, 5, and not the core's position, which
    // is still 3. The loading time comes from the buffered value set above.
    QCOMPARE(n.userInfo.value("scrubberValue").toFloat(), 5.f);
    QCOMPARE(n.userInfo.value("loadingTime").toDouble(), 30.0);
    QCOMPARE(n.userInfo.value("duration").toDouble(), 120.0);
    QCOMPARE(rig.track.totalVideoDuration(), std::optional<double>(120));
}

void tst_VideoPlayerStates::bufferEmptyEntersSuspendOnlyWhenPlaying_data() {
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("seekOutstanding");
    // An empty buffer counts as a stall only in the middle of playback. At 0, or at 119.5 of 120,
    // the engine stays Playing. An unknown duration has no known end to be close to, so it does
    // suspend.
    QTest::addColumn<bool>("suspends");
    const int P = QKVideoPlayerStatePlaying;
    QTest::newRow("playing mid-item") << 50.0 << 120.0 << P << false << true;
    QTest::newRow("unknown duration") << 50.0 << double(NAN) << P << false << true;
    QTest::newRow("at the very start") << 0.0 << 120.0 << P << false << false;
    QTest::newRow("within the last second") << 119.5 << 120.0 << P << false << false;
    QTest::newRow("paused") << 50.0 << 120.0 << int(QKVideoPlayerStatePaused) << false << false;
    QTest::newRow("engine seek outstanding") << 50.0 << 120.0 << P << true << false;
}

void tst_VideoPlayerStates::bufferEmptyEntersSuspendOnlyWhenPlaying() {
    QFETCH(double, time);
    QFETCH(double, duration);
    QFETCH(int, state);
    QFETCH(bool, seekOutstanding);
    QFETCH(bool, suspends);
    QKVideoPlayer::setSuspendTimeOutTime(60);
    PlayerRig rig;
    rig.startPlaying(time, duration);
    // Ending a scrub starts a seek while the state stays Playing, so this row tests the
    // outstanding seek and not the Seeking state.
    if (seekOutstanding)
        rig.engine.scrubbingEndAtSecond(60, true, nullptr);
    if (state != QKVideoPlayerStatePlaying)
        rig.engine.setState(state);
    rig.core->bufferEmpty = true;
    rig.core->observer()->playerBufferEmptyDidChange();
    QCOMPARE(rig.engine.state(), suspends ? int(QKVideoPlayerStateSuspend) : state);
}

void tst_VideoPlayerStates::likelyToKeepUpLeavesSuspend() {
    QKVideoPlayer::setSuspendTimeOutTime(60);
    PlayerRig rig;
    rig.startPlaying(50);
    rig.core->bufferEmpty = true;
    rig.core->observer()->playerBufferEmptyDidChange();
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStateSuspend));
    rig.core->playing = false; // the stalled player stands still
    rig.take();
    rig.core->bufferEmpty = false;
    rig.core->likelyToKeepUp = true;
    rig.core->observer()->playerLikelyToKeepUpDidChange();
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePlaying));
    QCoreApplication::processEvents();
    QCOMPARE(rig.take(), (QStringList{"will 2", "view 4>2", "oldnew 4>2", "play", "did 4"}));

    // Keeping up while already Playing and standing still restarts the player and
    // ends an outstanding engine seek's hold on Suspend.
    rig.engine.scrubbingEndAtSecond(80, true, nullptr);
    QVERIFY(!rig.engine.isFinishSeek());
    rig.core->playing = false;
    rig.take();
    rig.core->observer()->playerLikelyToKeepUpDidChange();
    QVERIFY(rig.engine.isFinishSeek());
    // A lone "play" shows that the restart does not go through setState(), which would have logged
    // "will 2" as well.
    QCOMPARE(rig.take(), QStringList{"play"});
}

void tst_VideoPlayerStates::seekTargets_data() {
    QTest::addColumn<double>("total");
    QTest::addColumn<float>("request");
    // The request is cut to whole seconds before its distance from the end is judged. With 120 in
    // total, 115.6 becomes 115 and stays, while 118.9 becomes 118 and moves back five to 113. A
    // result below zero becomes 0, as when 3 of a 4-second item would give -2.
    QTest::addColumn<double>("target");
    QTest::newRow("mid-item") << 120.0 << 60.f << 60.0;
    QTest::newRow("near the end") << 120.0 << 118.f << 113.0;
    QTest::newRow("short item") << 4.0 << 3.f << 0.0;
    QTest::newRow("whole seconds, cut toward zero") << 120.0 << 12.7f << 12.0;
    QTest::newRow("near the end, judged on the whole second") << 120.0 << 115.6f << 115.0;
    QTest::newRow("near the end, cut first") << 120.0 << 118.9f << 113.0;
    QTest::newRow("negative") << 120.0 << -4.f << 0.0;
}

void tst_VideoPlayerStates::seekTargets() {
    QFETCH(double, total);
    QFETCH(float, request);
    QFETCH(double, target);
    PlayerRig rig;
    rig.startPlaying(12, total);
    rig.engine.seekTime(request);
    QCOMPARE(rig.core->lastSeek, target);
}

void tst_VideoPlayerStates::seekRunsThroughPausedToPlaying() {
    QKVideoPlayer::setSeekTimeOutTime(60);
    PlayerRig rig;
    // Ignored while loading.
    rig.loadAsset();
    rig.engine.seekTime(30);
    // The rig's core holds -1 until it is asked to seek, so this shows that the request never
    // reached it.
    QCOMPARE(rig.core->lastSeek, -1.0);

    rig.core->time = 12;
    rig.core->ready();
    rig.take();
    rig.engine.seekTime(30);
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStateSeeking));
    QCOMPARE(rig.engine.beforeSeek(), 12.0);
    // The position must move before the seek is reported finished, because leaving Seeking for
    // Paused saves the current position: "save 30" below, not 12. Playing follows from Paused.
    rig.core->time = 30;
    rig.core->finishSeek(true);
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePlaying));
    QCOMPARE(rig.take(),
             (QStringList{"will 5", "view 2>5", "oldnew 2>5", "did 2", "seek 30", "will 3",
                          "view 5>3", "oldnew 5>3", "save 30", "pause", "did 5", "will 2",
                          "view 3>2", "oldnew 3>2", "play", "did 3"}));
}

void tst_VideoPlayerStates::supersededSeekStaysSeekingUntilTimeOut() {
    QKVideoPlayer::setSeekTimeOutTime(1);
    PlayerRig rig;
    rig.startPlaying();
    rig.engine.seekTime(30);
    // A seek reported as unfinished does not bring the engine back to Playing. The seek time-out
    // stays armed and is what finally reports, after the one second set above.
    rig.core->finishSeek(false);
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStateSeeking));
    rig.take();
    QTRY_COMPARE(rig.log, QStringList{"timeout 1"});
}

void tst_VideoPlayerStates::loadingTimeOutNeedsLoadingAndTrack() {
    QKVideoPlayer::setLoadingTimeOutTime(1);
    PlayerRig rig;
    rig.engine.loadVideoWithTrack(&rig.track);
    rig.take();
    QTRY_COMPARE(rig.log, QStringList{"timeout 0"});

    // Without a track the loading time-out says nothing.
    QKVideoPlayer::setLoadingTimeOutTime(0);
    PlayerRig bare;
    // Entering Loading directly leaves the engine without a track. The duration is 0, so the
    // single pass of the event loop below would show a report if one were made.
    bare.engine.setState(QKVideoPlayerStateLoading);
    bare.take();
    QCoreApplication::processEvents();
    QVERIFY(bare.take().isEmpty());
}

void tst_VideoPlayerStates::stopSavesAndReportsThePositionOnce() {
    PlayerRig rig;
    rig.engine.stop();
    QVERIFY(rig.take().isEmpty()); // nothing in Unknown

    rig.startPlaying(42);
    rig.engine.stop();
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStateDismissed));
    QVERIFY(!rig.engine.isExistPlayer());
    QVERIFY(rig.track.isVideoLoadedBefore());
    // Reading the position after a stop uses it up: the first call returns 42 and the next returns
    // NaN. Code that needs the value twice must keep it.
    QCOMPARE(rig.engine.currentTime(), 42.0);
    QVERIFY(std::isnan(rig.engine.currentTime()));

    // pause with the rate at 0 does nothing.
    PlayerRig still;
    still.startPlaying();
    // The state is still Playing and only the core stands still, so it is the rate and not the
    // state that makes pause() return without even a will-change.
    still.core->playing = false;
    still.take();
    still.engine.pause();
    QVERIFY(still.take().isEmpty());
}

void tst_VideoPlayerStates::reloadDependsOnState() {
    QKVideoPlayer::setSuspendTimeOutTime(60);
    QKVideoPlayer::setSeekTimeOutTime(60);
    for (int state : {int(QKVideoPlayerStateSuspend), int(QKVideoPlayerStateSeeking)}) {
        PlayerRig rig;
        rig.startPlaying();
        rig.engine.setState(state);
        rig.take();
        // A reload during Suspend or Seeking is ignored completely; the log would otherwise show
        // at least a will-change.
        rig.engine.reloadCurrentVideoTrack();
        QVERIFY(rig.take().isEmpty());
    }
    QKVideoPlayer::setLoadingTimeOutTime(60);
    PlayerRig rig;
    rig.startPlaying(42);
    rig.take();
    rig.engine.reloadCurrentVideoTrack();
    // Reloading first pauses, which saves 42 as the resume position, and then loads the same track
    // again. The new start therefore follows the resume rule, 42 - 5 = 37. Without the save, the
    // reload would lose the current place.
    QCOMPARE(rig.take(),
             (QStringList{"will 3", "view 2>3", "oldnew 2>3", "save 42", "pause", "did 2", "will 1",
                          "view 3>1", "oldnew 3>1", "did 3", "close", "initVideoView", "open 37"}));
    QCOMPARE(rig.core->openCount, 2);
}

void tst_VideoPlayerStates::endOfItem() {
    PlayerRig rig;
    rig.startPlaying(119);
    rig.take();
    rig.core->observer()->playerItemDidPlayToEnd();
    QVERIFY(rig.track.isPlayedToEnd());
    QCOMPARE(rig.engine.state(), int(QKVideoPlayerStatePaused));
    // The delegate hears of the end after the calls made by the pause, so it finds the engine
    // already Paused.
    QCOMPARE(rig.take().last(), QStringLiteral("end"));
}

void tst_VideoPlayerStates::trackCopy() {
    class SubTrack : public QKVideoPlayerTrack {
    protected:
        // copy() gets its new object from this override, which is why the result below is a
        // SubTrack and not a plain track.
        std::unique_ptr<QKVideoPlayerTrack> newInstance() const override {
            return std::make_unique<SubTrack>();
        }
    };
    SubTrack t;
    t.setStreamURL(QUrl("http://127.0.0.1/a.m3u8"));
    t.setTotalVideoDuration(100);
    t.setLastDurationWatchedInSeconds(40);
    t.setIsPlayedToEnd(true);
    t.setHasNext(true);
    t.setVideoID("77");
    t.setHeartBeatCount(5);
    const auto c = t.copy();
    QVERIFY(dynamic_cast<SubTrack *>(c.get()));
    QCOMPARE(c->streamURL(), t.streamURL());
    QCOMPARE(c->totalVideoDuration(), std::optional<double>(100));
    QCOMPARE(c->lastDurationWatchedInSeconds(), std::optional<double>(40));
    QVERIFY(c->isPlayedToEnd() && c->hasNext());
    // The heartbeat count and the video ID are left out of a copy, so they start afresh although
    // the original had 5 and "77". The stream URL, durations, end mark and next flag are carried
    // over.
    QCOMPARE(c->heartBeatCount(), quint64(0));
    QVERIFY(c->videoID().isEmpty());
}

void tst_VideoPlayerStates::viewTempleSubscribesOnlyFromNib() {
    QStringList log;
    RecordingView plain(&log), fromNib(&log);
    fromNib.awakeFromNib();
    // The post names no engine, and the view from the nib still receives it. The plain view shows
    // that construction alone does not subscribe.
    NotificationBus::shared().post(kQKNotifyVideoPlayerDurationDidLoad);
    QCOMPARE(plain.notes.size(), 0);
    QCOMPARE(fromNib.notes.size(), 1);
}

void tst_VideoPlayerStates::preferredDefinition() {
    // The shared instance lives as long as the process, so this check of the initial 1 has to come
    // before the value is set to 3.
    QCOMPARE(VyroPlayer::shareInstance().getVyroDefine(), 1);
    VyroPlayer::shareInstance().setVyroDefine(3);
    QCOMPARE(VyroPlayer::shareInstance().getVyroDefine(), 3);
    QCOMPARE(QKVideoPlayer::playerStateDescription(5), QStringLiteral("player Seeking"));
    // The state numbers end at 7, so 8 has no description and gives a null string.
    QVERIFY(QKVideoPlayer::playerStateDescription(8).isNull());
}

VYRO_TEST_MAIN(tst_VideoPlayerStates)
#include "tst_videoplayerstates.moc"
