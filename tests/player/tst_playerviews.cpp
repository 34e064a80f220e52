// The VOD and live player views on plain calls, as the engine and the bar make them: the
// bar's buttons as control events, the engine's states on the bar, the time display and
// the slider release gated by playing, the bar filled for a new track, and the auto-hide
// of the bar (and, when the window covers its screen, of the pointer).
#include "player/Live.h"
#include "player/LiveAuthentication.h"
#include "player/LiveControlView.h"
#include "player/LivePlayerTrack.h"
#include "player/LivePlayerView.h"
#include "player/QKVideoPlayer.h"
#include "player/Video.h"
#include "player/VideoAuthentication.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoPlayerView.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "uikit/CursorVisibility.h"
#include "uikit/DVOSpinningProgressIndicator.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MaskView.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "support/TempHome.h"

namespace {
using Bar = PlayerControlView;

// Slashes in the JSON below are escaped (\/): this Qt's moc misreads "//" inside raw strings.
QByteArray videoAnswer(const QByteArray &next, int hasList) {
    // `next` is placed inside quotes, so an empty argument becomes an empty string in the JSON,
    // while `hasList` stays a bare number. The name carries markup so that a test can see whether
    // the title shows it literally.
    return R"({"err_code": 200, "data": {"videoId": "5", "videoName": "<b>山河<\/b>",
        "nextVideoId": ")" +
           next + R"(", "hasList": )" + QByteArray::number(hasList) + R"(,
        "videoSources": [{"definition": 1, "name": "标清", "url": "\/a"},
                         {"definition": 2, "name": "高清", "url": "\/b"}]}})";
}

// The owner: every control event, with whether the bar's spinner was up at that moment.
class Owner : public QObject, public VideoPlayerViewDelegate {
public:
    // Set by the test that reads spinnerAtEvent; the other tests leave it null and look only at
    // the remaining lists.
    QWidget *bar = nullptr;
    QList<qint32> events;
    QList<bool> spinnerAtEvent;
    QList<float> seeks;
    QList<qint32> definitions;
    void controlEvent(qint32 event) override {
        events << event;
        spinnerAtEvent << (ProgressIndicatorViews::isExistDVOProgressIndicator(bar) != nullptr);
    }
    void seekTime(float seconds) override { seeks << seconds; }
    void videoQualityButtonTapped(qint32 definition) override { definitions << definition; }
};

// Builds the engine's progress message: position, loaded time and duration under their keys. The
// position travels as a float, the other two as doubles.
Notification tick(double position, double buffered, double duration) {
    return Notification{QString::fromLatin1(kQKNotifyVideoPlayerDurationDidLoad),
                        QVariant(),
                        {{kScrubberValueKey, float(position)},
                         {kLoadingTimeKey, buffered},
                         {kDurationKey, duration}}};
}

// Tells the look by the hover picture, compared pixel by pixel. That works only because
// initTestCase has made sure that the pause and play pictures differ.
bool showsPause(const Bar *bar) {
    return bar->play()->cell()->hoverImage().toImage() ==
           ImageRegistry::shared().imageNamed("PlayerPauseHov").toImage();
}

DVOSpinningProgressIndicator *spinner(QWidget *bar) {
    return ProgressIndicatorViews::isExistDVOProgressIndicator(bar);
}
} // namespace

class TestPlayerViews : public QObject {
    Q_OBJECT

private slots:
    // Without this check, missing or identical pictures would let showsPause answer true for both
    // looks.
    void initTestCase() {
        // The play button's looks are told apart by their pictures.
        QVERIFY(!ImageRegistry::shared().imageNamed("PlayerPauseHov").isNull());
        QVERIFY(ImageRegistry::shared().imageNamed("PlayerPauseHov").toImage() !=
                ImageRegistry::shared().imageNamed("PlayerHov").toImage());
    }

    void vodButtonsBecomeControlEvents_data() {
        // Qt Test wants each value to have exactly its column's type, hence the qint64() and int()
        // conversions in the rows.
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QList<qint32>>("events");
        const int playing = QKVideoPlayerStatePlaying;
        const int paused = QKVideoPlayerStatePaused;
        QTest::newRow("back") << qint64(0) << playing << 60.0 << QList<qint32>{4};
        // Without a duration nothing is loaded that could be played, so the button stays silent
        // even though the state is paused.
        QTest::newRow("play, no duration yet") << qint64(3) << paused << 0.0 << QList<qint32>{};
        // One button sends two events depending on the state: 0 from paused, 1 from playing. While
        // seeking or stalled it sends neither.
        QTest::newRow("play while paused") << qint64(3) << paused << 60.0 << QList<qint32>{0};
        QTest::newRow("play while playing") << qint64(3) << playing << 60.0 << QList<qint32>{1};
        QTest::newRow("play while seeking")
            << qint64(3) << int(QKVideoPlayerStateSeeking) << 60.0 << QList<qint32>{};
        QTest::newRow("play while stalled")
            << qint64(3) << int(QKVideoPlayerStateSuspend) << 60.0 << QList<qint32>{};
        QTest::newRow("next") << qint64(4) << playing << 60.0 << QList<qint32>{3};
        QTest::newRow("definition") << qint64(5) << playing << 60.0 << QList<qint32>{12};
        QTest::newRow("volume") << qint64(15) << playing << 60.0 << QList<qint32>{13};
        // Tag 16 makes an event in the live view only; here it is ignored like the unused tags
        // below.
        QTest::newRow("live stop") << qint64(16) << playing << 60.0 << QList<qint32>{};
        QTest::newRow("panel") << qint64(17) << playing << 60.0 << QList<qint32>{7};
        QTest::newRow("scrub") << qint64(101) << playing << 60.0 << QList<qint32>{};
        for (qint64 other : {1, 2, 6, 100})
            QTest::addRow("tag %lld", other) << other << playing << 60.0 << QList<qint32>{};
    }
    void vodButtonsBecomeControlEvents() {
        QFETCH(qint64, tag);
        QFETCH(int, state);
        QFETCH(double, duration);
        QFETCH(QList<qint32>, events);
        VideoPlayerView view;
        Owner owner;
        view.setDelegate(&owner);
        view.freshPlayerState(QKVideoPlayerStateLoading, state);
        // The duration counts at once: the click below follows without a turn of the event loop,
        // although the time display is updated only later.
        view.durationDidLoad(tick(1, 2, duration));
        // A value other than zero, so that the check below shows the click resetting it. The reset
        // holds for every tag, also for those that send no event.
        view.setControlHideCountdown(3);
        // The bar itself is the one calling.
        QCOMPARE(view.controlView()->delegate(), &view);
        view.controlView()->delegate()->controlViewClickButton(tag);
        QCOMPARE(owner.events, events);
        QCOMPARE(view.controlHideCountdown(), 0);
        // Scrubbing sends no event but ends the playing flag, which keeps the time display from
        // moving under the user's drag.
        if (tag == 101)
            QVERIFY(!view.isPlaying());
    }

    void liveButtonsBecomeControlEvents_data() {
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<qint32>>("events");
        QTest::newRow("back") << qint64(0) << int(QKVideoPlayerStatePlaying) << QList<qint32>{4};
        // Unlike the VOD view, live play sends 0 in each of these states, also while already
        // playing, and needs no duration.
        for (int state : {QKVideoPlayerStateLoading, QKVideoPlayerStatePlaying,
                          QKVideoPlayerStatePaused, QKVideoPlayerStateDismissed})
            QTest::addRow("play in state %d", state) << qint64(3) << state << QList<qint32>{0};
        QTest::newRow("next") << qint64(4) << int(QKVideoPlayerStatePlaying) << QList<qint32>{};
        QTest::newRow("definition")
            << qint64(5) << int(QKVideoPlayerStatePlaying) << QList<qint32>{12};
        QTest::newRow("volume") << qint64(15) << int(QKVideoPlayerStatePlaying)
                                << QList<qint32>{13};
        // Tested while loading, when the spinner is up, so that stop really has something to
        // remove.
        QTest::newRow("stop") << qint64(16) << int(QKVideoPlayerStateLoading) << QList<qint32>{1};
        QTest::newRow("panel") << qint64(17) << int(QKVideoPlayerStatePlaying) << QList<qint32>{7};
        QTest::newRow("scrub") << qint64(101) << int(QKVideoPlayerStatePlaying) << QList<qint32>{};
        QTest::newRow("tag 2") << qint64(2) << int(QKVideoPlayerStatePlaying) << QList<qint32>{};
    }
    void liveButtonsBecomeControlEvents() {
        QFETCH(qint64, tag);
        QFETCH(int, state);
        QFETCH(QList<qint32>, events);
        LivePlayerView view;
        Owner owner;
        // Lets the owner look for the spinner at the very moment an event arrives, which a check
        // after the click could not do.
        owner.bar = view.controlView();
        view.setDelegate(&owner);
        view.freshPlayerState(QKVideoPlayerStateUnknown, state);
        view.setControlHideCountdown(4);
        view.controlView()->delegate()->controlViewClickButton(tag);
        QCOMPARE(owner.events, events);
        QCOMPARE(view.controlHideCountdown(), 0);
        // Stop takes the spinner away before the pause goes out.
        if (tag == 16)
            QCOMPARE(owner.spinnerAtEvent, QList<bool>{false});
    }

    void engineStatesOnTheBar_data() {
        QTest::addColumn<int>("oldState");
        QTest::addColumn<int>("newState");
        // `spinnerBefore` says whether a spinner is up when the new state arrives; the last three
        // columns are what must be seen afterwards.
        QTest::addColumn<bool>("spinnerBefore");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("pauseLook");
        const int unknown = QKVideoPlayerStateUnknown, loading = QKVideoPlayerStateLoading,
                  playing = QKVideoPlayerStatePlaying, paused = QKVideoPlayerStatePaused;
        QTest::newRow("loading") << unknown << loading << false << true << false << false;
        // A stall or a seek ends the playing flag but leaves the pause look, so the button does
        // not flicker during a short wait.
        QTest::newRow("stall") << playing << int(QKVideoPlayerStateSuspend) << false << true
                               << false << true;
        QTest::newRow("seek") << playing << int(QKVideoPlayerStateSeeking) << false << true << false
                              << true;
        QTest::newRow("playing") << paused << playing << true << false << true << true;
        QTest::newRow("paused") << playing << paused << false << false << false << false;
        // Stopping and failing do not touch the spinner, so one that is already up stays.
        QTest::newRow("stopped keeps the spinner")
            << loading << int(QKVideoPlayerStateDismissed) << true << true << false << false;
        QTest::newRow("error keeps the spinner")
            << loading << int(QKVideoPlayerStateError) << true << true << false << false;
    }
    void engineStatesOnTheBar() {
        QFETCH(int, oldState);
        QFETCH(int, newState);
        QFETCH(bool, spinnerBefore);
        QFETCH(bool, spinner);
        QFETCH(bool, playing);
        QFETCH(bool, pauseLook);
        VideoPlayerView view;
        VideoControlView *bar = view.controlView();
        // The old state as the view last heard it.
        view.freshPlayerState(QKVideoPlayerStateUnknown, oldState);
        // Either goes through the loading state to raise the spinner, or removes one the old state
        // may have raised. The row "playing" thus runs unknown to paused, paused to loading,
        // loading to playing.
        if (spinnerBefore)
            view.freshPlayerState(oldState, QKVideoPlayerStateLoading);
        else
            ProgressIndicatorViews::removeDVOProgressIndicator(bar);
        // The old state passed here has to be the one the view heard last, which is loading when
        // the spinner was raised above.
        view.freshPlayerState(spinnerBefore ? int(QKVideoPlayerStateLoading) : oldState, newState);
        QCOMPARE(view.videoPlayerState(), newState);
        // The leading :: is needed because the local bool `spinner` hides the function of that
        // name.
        QCOMPARE(::spinner(bar) != nullptr, spinner);
        QCOMPARE(view.isPlaying(), playing);
        QCOMPARE(showsPause(bar), pauseLook);
        if (spinner) {
            QCOMPARE(::spinner(bar)->size(), QSize(32, 32));
            // The spinner stands on the bar without a mask, so nothing is laid over the buttons.
            QVERIFY(bar->findChildren<MaskView *>().isEmpty());
        }

        // The live view: loading looks show the spinner, playing removes it, nothing else.
        LivePlayerView live;
        live.freshPlayerState(QKVideoPlayerStateUnknown, QKVideoPlayerStateLoading);
        live.freshPlayerState(QKVideoPlayerStateLoading, newState);
        // Here the spinner is up before each new state, and only playing takes it down; even
        // paused leaves it, while the VOD row for paused ends without one.
        const bool liveSpinner = newState != QKVideoPlayerStatePlaying;
        QCOMPARE(::spinner(live.controlView()) != nullptr, liveSpinner);
    }

    // A screen shows its spinner while it is built, before the window gives it its size.
    void theLoadingSpinnerStaysCentredAsTheScreenTakesItsSize() {
        QWidget window;
        window.resize(1280, 800);
        auto *view = new VideoPlayerView(&window);
        // The spinner is raised before setGeometry, so a position worked out only once would be
        // wrong afterwards.
        view->freshPlayerState(QKVideoPlayerStateUnknown, QKVideoPlayerStateLoading);
        view->setGeometry(0, 56, 1280, 744);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        VideoControlView *bar = view->controlView();
        QVERIFY(::spinner(bar));
        QCOMPARE(bar->size(), QSize(1280, 744));
        // Centred in 1280 by 744: (1280 - 32) / 2 = 624 and (744 - 32) / 2 = 356.
        QCOMPARE(::spinner(bar)->geometry(), QRect(624, 356, 32, 32));
    }

    void timeDisplayAndSliderFollowPlaying() {
        VideoPlayerView view;
        Owner owner;
        view.setDelegate(&owner);
        VideoControlView *bar = view.controlView();
        // Ticks reach the time display only while the view counts as playing, so this has to come
        // before the first one.
        view.freshPlayerState(QKVideoPlayerStatePaused, QKVideoPlayerStatePlaying);
        view.durationDidLoad(tick(10, 20, 100));
        // Applied after the notification, from the event loop.
        QCOMPARE(bar->currentTime(), 0.0);
        QTRY_COMPARE(bar->currentTime(), 10.0);
        QCOMPARE(bar->totalTime(), 100.0);

        // A release while playing, without a scrub first, does not seek.
        view.controlViewSliderFinished(40);
        // Both conditions are tested apart: here the view is playing, so the release at 40 is
        // dropped.
        QVERIFY(owner.seeks.isEmpty());
        // A scrub stops the time display; its release seeks.
        view.controlViewClickButton(Bar::ControlButtonScrub);
        view.durationDidLoad(tick(11, 20, 100));
        // Gives a queued update the chance to run; without the wait the unchanged 10 would prove
        // nothing.
        QTest::qWait(20);
        QCOMPARE(bar->currentTime(), 10.0);
        view.setControlHideCountdown(2);
        view.controlViewSliderFinished(42.5);
        // 42.5 can be held exactly by a float, so the narrowing from double does not disturb the
        // comparison.
        QCOMPARE(owner.seeks, QList<float>{42.5f});
        QCOMPARE(view.controlHideCountdown(), 0);

        // Paused: ticks leave the display alone, a release seeks.
        view.freshPlayerState(QKVideoPlayerStateSeeking, QKVideoPlayerStatePlaying);
        view.freshPlayerState(QKVideoPlayerStatePlaying, QKVideoPlayerStatePaused);
        view.durationDidLoad(tick(50, 60, 100));
        QTest::qWait(20);
        // The tick at 50 is ignored; the display still has the 10 from the first tick.
        QCOMPARE(bar->currentTime(), 10.0);
        view.controlViewSliderFinished(7);
        // The list has grown by the 7 alone, which shows the release while paused being passed on
        // once.
        QCOMPARE(owner.seeks, (QList<float>{42.5f, 7.f}));

        // The loading look forgets the duration, so play/pause waits for a new one.
        view.initLoadingView();
        QVERIFY(view.isLoading());
        QCOMPARE(view.duration(), 0.f);
        // The choice of a definition goes straight on to the owner, even in the loading look.
        view.controlViewChoiceDefine(2);
        QCOMPARE(owner.definitions, QList<qint32>{2});
    }

    void updateAfterTheViewWentDoesNothing() {
        auto view = std::make_unique<VideoPlayerView>();
        view->freshPlayerState(QKVideoPlayerStatePaused, QKVideoPlayerStatePlaying);
        // Leaves an update of the bar waiting in the event loop, and the view is destroyed before
        // the loop runs.
        view->durationDidLoad(tick(10, 20, 100));
        view.reset();
        // The waiting update comes due here and must not reach the deleted view. There is nothing
        // to compare; the test passes by not crashing.
        QTest::qWait(20);
    }

    void newTrackFillsTheBar_data() {
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<int>("hasList");
        QTest::newRow("next and list") << QByteArray("6") << 1;
        QTest::newRow("neither") << QByteArray("") << 0;
    }
    void newTrackFillsTheBar() {
        QFETCH(QByteArray, next);
        QFETCH(int, hasList);
        // Stores definition 2 as the preferred one, so the bar must pick the second source and not
        // simply the first.
        UserDefaults::standardUserDefaults().setObject(2, "zelk_define_flag");
        // The answer goes through the real mapping, so the track is filled the way a server reply
        // would fill it.
        auto video = Video::restObjectMapping()->mapData(videoAnswer(next, hasList)).as<Video>();
        QVERIFY(video && video->videoData());
        // Declared before the view, and so destroyed after it: the view keeps the plain address of
        // the track.
        VideoPlayerTrack track;
        track.setVideoObject(video->videoData());
        VideoPlayerView view;
        view.setControlHideCountdown(3);
        view.initVideoView(&track);
        VideoControlView *bar = view.controlView();
        QCOMPARE(view.videoPlayerTrack(), &track);
        QCOMPARE(view.controlHideCountdown(), 0);
        QCOMPARE(bar->title()->text(), QString("<b>山河</b>"));
        // With plain text the tags in a video's name are shown as characters and not used as
        // formatting.
        QCOMPARE(bar->title()->textFormat(), Qt::PlainText);
        QCOMPARE(bar->defineList().size(), 2);
        QCOMPARE(bar->defaultItem(), QString("高清"));
        // An empty next id disables the next button, and hasList 0 disables the list button; the
        // two rows cover both directions.
        QCOMPARE(bar->next()->isEnabled(), !next.isEmpty());
        QCOMPARE(bar->assemble()->isEnabled(), hasList != 0);
        // The defaults are shared by the whole process, so the preference is taken out again for
        // the tests that follow.
        UserDefaults::standardUserDefaults().removeObjectForKey("zelk_define_flag");
    }

    void liveTrackFillsTheBar() {
        const QByteArray answer = R"({"err_code": 200, "data": {"videoId": "31",
            "videoName": "频道", "videoSources": [{"definition": 1, "name": "标清", "url": "\/l"}]}})";
        auto live = Live::restObjectMapping()->mapData(answer).as<Live>();
        QVERIFY(live && live->liveData());
        // As with the VOD track, it has to outlive the view that is given its address.
        LivePlayerTrack track;
        track.setLiveObject(live->liveData());
        LivePlayerView view;
        view.setControlHideCountdown(2);
        view.initVideoView(&track);
        QCOMPARE(view.controlHideCountdown(), 0);
        QCOMPARE(view.controlView()->title()->text(), QString("频道"));
        // The channel has a single source, so that one is the default item.
        QCOMPARE(view.controlView()->defaultItem(), QString("标清"));
    }

    void quietTicksHideTheBarAndAMoveShowsIt() {
        VideoPlayerView view;
        view.resize(640, 360);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        VideoControlView *bar = view.controlView();
        // The limit is five quiet ticks: after four the bar is still there, the fifth hides it and
        // sets the count back to 0.
        for (int i = 0; i < 4; ++i)
            view.hideControlsIfNecessary();
        QVERIFY(!bar->isHidden());
        view.hideControlsIfNecessary();
        QVERIFY(bar->isHidden());
        QCOMPARE(view.controlHideCountdown(), 0);
        // A window short of its screen keeps the pointer.
        QVERIFY(!CursorVisibility::isHidden(&view));

        // A move over the bar's area shows it and restarts the count.
        view.hideControlsIfNecessary();
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once, so the effect can be checked without waiting.
        QCoreApplication::sendEvent(&view, &move);
        QVERIFY(!bar->isHidden());
        QCOMPARE(view.controlHideCountdown(), 0);
    }

    void inFullScreenThePointerHidesWithTheBar() {
        LivePlayerView view;
        // Without a frame the window can cover its screen exactly, which is the condition for
        // hiding the pointer.
        view.setWindowFlag(Qt::FramelessWindowHint);
        view.setGeometry(view.screen()->geometry());
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Checks that condition first; if the window system had placed the window otherwise, the
        // pointer checks below would fail for the wrong reason.
        QCOMPARE(view.frameGeometry(), view.screen()->geometry());
        // Hidden at every fifth quiet tick, again and again; one move shows it.
        for (int i = 0; i < 10; ++i)
            view.hideControlsIfNecessary();
        QVERIFY(view.controlView()->isHidden());
        QVERIFY(CursorVisibility::isHidden(&view));
        // Looks at the cursor really set on the view, not only at what CursorVisibility reports.
        QCOMPARE(view.cursor().shape(), Qt::BlankCursor);
        QWidget *child = view.controlView();
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), child->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // The move goes to the control bar and not to the view itself, so the view must also
        // notice moves that arrive at its child.
        QCoreApplication::sendEvent(child, &move);
        QVERIFY(!CursorVisibility::isHidden(&view));
        // Two hidings are undone by one move; they must not add up, or the pointer would stay
        // blank.
        QVERIFY(view.cursor().shape() != Qt::BlankCursor);
        QVERIFY(!view.controlView()->isHidden());
    }
};

VYRO_TEST_MAIN(TestPlayerViews)
#include "tst_playerviews.moc"
