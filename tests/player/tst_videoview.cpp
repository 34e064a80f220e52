// The VOD playback view on the scripted media core: source answers (retries, stale and
// late answers, a retry outrun by another video, the two alerts), engine errors (CDN
// reconnects with a driven network state, reloads, time-outs, and the notice in place of
// the spinner once given up), control events and definition changes, and the statistics
// events in the order they are published.
#include "PlaybackLook.h"
#include "ScriptedPlayer.h"

#include "player/CDNDispatchQueue.h"
#include "player/CDNRouteDispatch.h"
#include "player/QKVideoPlayer.h"
#include "player/Video.h"
#include "player/VideoAuthentication.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoPlayerView.h"
#include "player/VideoView.h"

#include "BaseKit/utils/UserDefaults.h"
#include "BaseKit/utils/VyroReachability.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "StatisticsModel/StatisticsModel.h"
#include "StatisticsModel/VyroStatisticsHelper.h"
#include "platform/CredentialStore.h"
#include "platform/DrivenReachabilitySource.h"
#include "platform/HttpTask.h"
#include "platform/NotificationBus.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/SystemOpener.h"
#include "uikit/Alert.h"
#include "uikit/ImageRegistry.h"
#include "uikit/ModalRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "support/FakeService.h"
#include "support/TempHome.h"

namespace {
// Retry and reconnect waits run at a fiftieth of their length. Tests that must act within such a
// wait set a larger scale and put this one back; waits written as a delay constant times the scale
// follow it.
constexpr double kDelayScale = 0.02;

// Stands in for the screen around the view and keeps the event codes it is sent, in order.
class ViewScreen : public QObject, public VHPlayerViewDelegate {
public:
    QList<qint64> events;
    void playerControlEvent(qint64 event, const QVariant &info) override {
        // A failed check returns from here, so an event that carries info fails the test and is
        // not added to the list.
        QVERIFY(info.isNull());
        events << event;
    }
};

// A copy of what an alert showed, taken while it was up, because the tests look at it after the
// alert has closed.
struct ShownAlert {
    QString message;
    QString informative;
    QStringList buttons;
    QString icon;
    // True when every label with a text shows it as plain text, so tags in a server's message are
    // displayed and not interpreted.
    bool plainText = false;
};
} // namespace

// One service, one network source and one statistics subscription serve all tests. A test says
// what the service answers for its video ids, starts a view, moves the scripted core by hand and
// then reads the request log, the view's look, the screen's events or the statistics. Answers are
// not cleared between tests: an id keeps its answer until another is set.
class TestVideoView : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_fake;
    QTemporaryDir m_bundle;
    QStringList m_coreLog;
    // The engines own their cores; the list holds plain pointers in the order the cores were made.
    QList<ScriptedPlayer *> m_cores;
    // Owned by the reachability monitor once initTestCase() has handed it over; kept here to
    // switch the network on and off.
    DrivenReachabilitySource *m_network = nullptr;
    // Guards m_answers, which the service's route handler reads while a test may be changing it.
    // Go through answer() to change an entry.
    QMutex m_answersLock;
    QHash<QString, FakeResponse> m_answers;
    // Statistics events as published: "act idx".
    QStringList m_events;
    // The full maps behind m_events, entry for entry, until takeEventsKeepMaps() empties the short
    // list alone.
    QList<QVariantMap> m_eventMaps;
    QList<ShownAlert> m_alerts;
    // Index of the button that is pressed on the next alerts; init() sets it back to the first.
    int m_alertAnswer = 0;
    // Runs once while the next alert is up, before its button is pressed.
    std::function<void()> m_duringAlert;

    QString base() const { return m_fake->baseUrl().toString(); }

    // The source url joins the dispatch domain, so the path of a dispatch tells the definition:
    // video 11 asks /dispatch/vod?id=11 for code 1 and /dispatch/hd?id=11 for code 2. An empty
    // `next` makes it the last video.
    QJsonObject videoData(const QString &id, const QString &next) const {
        return QJsonObject{
            {"videoId", id},
            {"videoName", "第" + id + "集"},
            {"nextVideoId", next},
            {"hasList", 1},
            {"isfull", "1"},
            {"collectionId", "77"},
            {"cid", "3"},
            {"pay", "0"},
            {"videoSources",
             QJsonArray{QJsonObject{{"definition", 1}, {"name", "标清"}, {"url", "/vod?id=" + id}},
                        QJsonObject{{"definition", 2}, {"name", "高清"}, {"url", "/hd?id=" + id}}}},
            {"videoDomains", QJsonArray{base() + "/dispatch"}}};
    }
    // Replaces an earlier answer for the same id, which lets a test turn a failing video into a
    // good one between a request and its retry.
    void answer(const QString &id, const FakeResponse &response) {
        QMutexLocker lock(&m_answersLock);
        m_answers.insert(id, response);
    }
    // A delay keeps the answer on its way while the test does something else, such as starting
    // another video.
    void answerVideo(const QString &id, const QString &next = {}, int delayMs = 0) {
        FakeResponse r = FakeResponse::json(
            QJsonDocument(QJsonObject{{"err_code", 200}, {"data", videoData(id, next)}}).toJson());
        r.delayMs = delayMs;
        answer(id, r);
    }
    // The request itself succeeds and the refusal is in the body, without any data. That leads to
    // an alert, where a failed request leads to retries.
    void answerCode(const QString &id, int code, const QString &message) {
        answer(id,
               FakeResponse::json(
                   QJsonDocument(QJsonObject{{"err_code", code}, {"err_msg", message}}).toJson()));
    }
    // Counts the requests for one id since the log was last cleared, so those of other videos do
    // not disturb the number.
    int sourceRequests(const QString &id) const {
        int n = 0;
        for (const FakeRequest &r : m_fake->requests("/v2/video/getSource"))
            n += r.queryItem("vid") == id;
        return n;
    }
    // Dispatches of definition 1 alone; those of definition 2 go to /dispatch/hd and are not in
    // this list.
    QList<FakeRequest> dispatches() const { return m_fake->requests("/dispatch/vod"); }

    // The core made last. There must be one, since last() may not be called on an empty list.
    ScriptedPlayer *core() const { return m_cores.last(); }

    std::unique_ptr<VideoView> makeView(ViewScreen *screen) {
        auto view = std::make_unique<VideoView>();
        view->setDelegate(screen);
        view->resize(640, 360);
        return view;
    }
    // Starts `id` and brings the scripted core to Playing at `time` of `duration`.
    bool playToPlaying(VideoView &view, const QString &id, double time = 0, double duration = 120) {
        // Read before the video starts, so a stream this call opens is told apart from those the
        // same core opened earlier.
        const int opened = m_cores.isEmpty() ? 0 : core()->openCount;
        view.playVideoById(id);
        return bringToPlaying(view, opened, time, duration);
    }
    // Waits for the core to open a stream after `opened` ones, then plays it.
    bool bringToPlaying(VideoView &view, int opened, double time = 0, double duration = 120) {
        // The source answer and the dispatch both come before the stream is opened, which is why
        // the limit is a generous ten seconds.
        if (!QTest::qWaitFor([&] { return core()->openCount > opened; }, 10000))
            return false;
        // The order matters: duration and time are in place before ready(), so Playing begins with
        // the values the caller asked for. The result is false if the engine ends up in any other
        // state.
        core()->loaded(duration);
        core()->time = time;
        core()->ready();
        return view.videoPlayer()->state() == QKVideoPlayerStatePlaying;
    }
    // Hands over the events gathered so far and empties both lists, so the next call returns only
    // what came in between.
    QStringList takeEvents() {
        m_eventMaps.clear();
        return std::exchange(m_events, {});
    }

private slots:
    void initTestCase() {
        m_fake = std::make_unique<FakeService>();
        QVERIFY(m_fake->start());
        // An id without an answer fails with status 500, and so do the retries for it.
        m_fake->route("GET", "/v2/video/getSource", [this](const FakeRequest &request) {
            QMutexLocker lock(&m_answersLock);
            return m_answers.value(request.queryItem("vid"), FakeResponse::withStatus(500));
        });
        m_fake->routePrefix("GET", "/dispatch/", [this](const FakeRequest &request) {
            // mid(9) cuts off "/dispatch", which is nine characters long: /dispatch/vod?id=11
            // gives a stream at /media/vod.mp4?id=11. The query is passed on, so the stream's
            // address still names its video.
            const QString info = base() + "/media" + request.path.mid(9) + ".mp4?" +
                                 QString::fromLatin1(request.query);
            return FakeResponse::json(
                QJsonDocument(QJsonObject{{"status", "OK"}, {"info", info}}).toJson());
        });
        m_fake->routePrefix("GET", "/", FakeResponse::text("ok"));
        MacJsonHttpOperationConfig::singleton().setBase_url(base());
        // The process id in the scope keeps two runs at the same time from sharing stored
        // credentials.
        CredentialStore::shared().setScope(
            QStringLiteral("test-videoview-%1").arg(QCoreApplication::applicationPid()));
        // Fixed, because the guid becomes part of the stream's address, which the statistics test
        // compares as a whole.
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("G-1"), "vyrotv.mac.guid");

        // A bundle with this one entry: the page that the buy button opens, compared in the alert
        // test.
        QFile plist(m_bundle.filePath("ServiceConfig.plist"));
        QVERIFY(plist.open(QIODevice::WriteOnly));
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>purchaseUrl</key><string>https://shop.example/pc/order</string>"
                    "</dict></plist>\n");
        plist.close();
        qputenv("VYROTV_BUNDLE_DIR", m_bundle.path().toUtf8());

        auto source = std::make_unique<DrivenReachabilitySource>();
        // Taken before the move, after which `source` is empty.
        m_network = source.get();
        // Online before the monitor gets the source; the check below then waits until the change
        // has reached VyroReachability.
        m_network->goOnline();
        ReachabilityMonitor::shared().setSource(std::move(source));
        QTRY_VERIFY(VyroReachability::shareInstance()->isReachable());

        // Every new engine gets a scripted core, and its address is noted before the ownership
        // passes to the engine.
        QKVideoPlayer::setPlayerFactory([this] {
            auto core = std::make_unique<ScriptedPlayer>(&m_coreLog);
            m_cores << core.get();
            return core;
        });
        VideoView::setDelayScale(kDelayScale);
        CDNRouteDispatch::setRetryWaitMs(50);
        // Tests can then read from recordedCalls() which page was opened.
        SystemOpener::setRecording(true);

        // Keeps events in the order they are published, in short form for comparing sequences and
        // as whole maps for checking fields.
        NotificationBus::shared().subscribe(
            StatisticsModel::PlayerNotification, this, [this](const Notification &n) {
                const QVariantMap event = n.object.toMap();
                m_eventMaps << event;
                m_events << event.value("act").toString() + ' ' + event.value("idx").toString();
            });
        // An alert blocks the code that shows it, so it is read and answered from here, as its
        // modal loop starts.
        connect(&ModalRunner::shared(), &ModalRunner::runStarted, this, [this] {
            auto *alert = qobject_cast<Alert *>(ModalRunner::shared().modalWindow());
            if (!alert)
                return;
            ShownAlert shown{alert->messageText(), alert->informativeText(), {}, alert->iconName()};
            for (QPushButton *b : alert->buttons())
                shown.buttons << b->text();
            shown.plainText = true;
            // Starts from true and falls to false at the first label that has a text and another
            // format; empty labels do not count.
            for (QLabel *label : alert->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    shown.plainText = shown.plainText && label->textFormat() == Qt::PlainText;
            }
            m_alerts << shown;
            // The hook is emptied before it runs, so a second alert does not run it again.
            if (m_duringAlert)
                std::exchange(m_duringAlert, {})();
            QPushButton *button = alert->buttons().value(m_alertAnswer);
            // The click waits for the event loop, so the alert is already running when it is
            // pressed. The button is the receiver: if it is deleted first, the click is dropped.
            QTimer::singleShot(0, button, &QPushButton::click);
        });
    }

    // Also runs before every row of a data-driven test, so one row does not see the events, alerts
    // or requests of another.
    void init() {
        takeEvents();
        m_alerts.clear();
        m_alertAnswer = 0;
        m_duringAlert = {};
        m_fake->clearLog();
        SystemOpener::clearRecordedCalls();
        // A definition picked in one test stays the preference of the next otherwise.
        UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("zelk_define_flag"));
        // A test may have ended offline. The wait matters, because the engine's reaction to an
        // error depends on the network state.
        m_network->goOnline();
        QTRY_VERIFY(VyroReachability::shareInstance()->isReachable());
    }

    void cleanupTestCase() {
        // The factory refers to this object, so it is removed before the object goes.
        QKVideoPlayer::setPlayerFactory(nullptr);
        // Lets requests that are still under way end before the service they talk to is taken
        // down.
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
    }

    // ---- Source answers

    void goodAnswerPlaysItsTrack() {
        answerVideo("11", "12");
        ViewScreen screen;
        auto view = makeView(&screen);
        // A good answer goes from the source request to the dispatch, and from there to the stream
        // the core opens; the checks below follow it along that path.
        QVERIFY(playToPlaying(*view, "11", 0, 95));
        VideoPlayerTrack *track = view->currentVideoTrack();
        QVERIFY(track);
        QCOMPARE(track->videoObject()->videoId(), QString("11"));
        QVERIFY(track->hasNext());
        QCOMPARE(dispatches().size(), 1);
        QVERIFY(dispatches().first().target.startsWith("/dispatch/vod?id=11"));
        // The path comes out of the dispatch's answer, so the core opened that address and not the
        // one it had asked.
        QCOMPARE(core()->openedUrl.path(), QString("/media/vod.mp4"));
        // The bar shows what the track carries.
        VideoControlView *bar = view->playerView()->controlView();
        QCOMPARE(bar->title()->text(), QString("第11集"));
        QVERIFY(bar->next()->isEnabled());
        QVERIFY(bar->assemble()->isEnabled());
        QCOMPARE(bar->defineList().size(), 2);
        // The play button shows the pause picture while the video runs. Pixmaps have no comparison
        // of their own, so both are compared as images.
        QVERIFY(bar->play()->cell()->hoverImage().toImage() ==
                ImageRegistry::shared().imageNamed("PlayerPauseHov").toImage());
        QVERIFY(screen.events.isEmpty());
        view->didDisappear();
    }

    void staleAndLateAnswersAreIgnored() {
        // Slow enough for the test to replace the video, or leave the screen, while this answer is
        // still under way.
        answerVideo("21", {}, 300);
        answerVideo("22");
        ViewScreen screen;
        auto view = makeView(&screen);
        // Replaced while in flight: only the second answer counts.
        view->playVideoById("21");
        // Without this wait the second call could replace the first before any request went out,
        // and there would be no late answer to ignore.
        QVERIFY(m_fake->waitForRequest("/v2/video/getSource"));
        QVERIFY(playToPlaying(*view, "22"));
        QCOMPARE(view->currentVideoTrack()->videoObject()->videoId(), QString("22"));
        // Longer than the 300 ms of the answer to 21, which has therefore come in by the next
        // check.
        QTest::qWait(500);
        QCOMPARE(view->currentVideoTrack()->videoObject()->videoId(), QString("22"));
        QCOMPARE(sourceRequests("21"), 1);
        // An answer that is dropped is not a failure and starts no retry.
        QCOMPARE(view->sourceReconnetNum(), 0u);
        view->didDisappear();

        // An answer arriving after the screen went.
        auto late = makeView(&screen);
        // Otherwise the wait for a request would be met by one from the first half of the test.
        m_fake->clearLog();
        late->playVideoById("21");
        QVERIFY(m_fake->waitForRequest("/v2/video/getSource"));
        late->didDisappear();
        QTest::qWait(500);
        QVERIFY(!late->currentVideoTrack());
        QVERIFY(dispatches().isEmpty());
        QVERIFY(m_alerts.isEmpty());
    }

    // A retry still pending when the screen goes is sent, and its good answer plays nothing.
    void aRetrysAnswerAfterLeavingPlaysNothing() {
        answer("23", FakeResponse::withStatus(500));
        // Half the real delay leaves time to change the answer and leave the screen before the
        // retry goes out.
        VideoView::setDelayScale(0.5);
        ViewScreen screen;
        auto view = makeView(&screen);
        view->playVideoById("23");
        QVERIFY(m_fake->waitForRequest("/v2/video/getSource"));
        // The failure has been read (its retry now waits) when the screen goes.
        QTRY_COMPARE(HttpTask::tasksInFlight(), 0);
        // The task is over; 20 ms more let the view deal with the failure and set its retry.
        QTest::qWait(20);
        // The retry gets a good answer, so if nothing plays it is because the screen has gone and
        // not because the request failed.
        answerVideo("23");
        view->didDisappear();
        // Two requests counting the first one; the limit is the scaled delay with five seconds to
        // spare.
        QVERIFY(m_fake->waitForRequests("/v2/video/getSource", 2,
                                        int(VideoView::kSourceRetryDelayMs * 0.5) + 5000));
        VideoView::setDelayScale(kDelayScale);
        QTRY_COMPARE(HttpTask::tasksInFlight(), 0);
        QTest::qWait(100);
        QVERIFY(!view->currentVideoTrack());
        QVERIFY(dispatches().isEmpty());
        QCOMPARE(sourceRequests("23"), 2);
        QVERIFY(m_alerts.isEmpty());
    }

    // An answer to a request the view did not make (another operation that names it as
    // its delegate) is not played while the view waits for its own; its own then plays.
    void anAnswerToAnotherRequestIsNotPlayed() {
        answerVideo("24");
        // The view's own request stays open, so it is still waiting when the answer for 24
        // arrives.
        answer("25", FakeResponse::hanging());
        answerVideo("26");
        ViewScreen screen;
        auto view = makeView(&screen);
        view->playVideoById("25");
        QVERIFY(m_fake->waitForRequest("/v2/video/getSource"));
        // Names the view as its delegate just as the view's own requests do, so the video's answer
        // reaches it although it never asked.
        auto stray = Video::getSourceWithVideoId(24, view.get());
        stray->startOperation();
        QTRY_VERIFY(stray->isFinished());
        QTest::qWait(20);
        QVERIFY(!view->currentVideoTrack());
        view->playVideoById("26");
        QTRY_VERIFY(view->currentVideoTrack());
        QCOMPARE(view->currentVideoTrack()->videoObject()->videoId(), QString("26"));
        QVERIFY(m_fake->waitForRequest("/dispatch/vod"));
        // Time for a second dispatch to show up; the single one expected belongs to 26.
        QTest::qWait(100);
        QCOMPARE(dispatches().size(), 1);
        QVERIFY(dispatches().first().target.startsWith("/dispatch/vod?id=26"));
        view->didDisappear();
    }

    void videoIdIsAskedForByItsLeadingInteger_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("letters after the digits") << "42abc";
        QTest::newRow("a decimal") << "42.0";
    }
    // The digits in front of the first other character are sent, so "42abc" and "42.0" both ask
    // for 42.
    void videoIdIsAskedForByItsLeadingInteger() {
        QFETCH(QString, id);
        ViewScreen screen;
        auto view = makeView(&screen);
        view->playVideoById(id);
        QVERIFY(m_fake->waitForRequest("/v2/video/getSource"));
        QCOMPARE(m_fake->lastRequest("/v2/video/getSource")->queryItem("vid"), QString("42"));
        view->didDisappear();
    }

    void failedRequestsRetryThreeTimesThenStop() {
        answer("31", FakeResponse::withStatus(500));
        ViewScreen screen;
        auto view = makeView(&screen);
        view->playVideoById("31");
        // Four requests: the first and its three retries.
        QVERIFY(m_fake->waitForRequests("/v2/video/getSource", 4, 5000));
        // The counter goes back to zero when the view gives up, which is what lets the next video
        // have its own three retries.
        QTRY_COMPARE(view->sourceReconnetNum(), 0u);
        // Given up: the player view says so, with the answer's HTTP status.
        QTRY_COMPARE(playbackLook(*view->playerView()), QString("notice 500"));
        // As long as three more retries would take and 300 ms on top, so a fifth request would be
        // seen.
        QTest::qWait(int(3 * VideoView::kSourceRetryDelayMs * kDelayScale) + 300);
        QCOMPARE(sourceRequests("31"), 4);
        QVERIFY(!view->currentVideoTrack());
        QVERIFY(m_alerts.isEmpty());
        QVERIFY(screen.events.isEmpty());

        // The counter starts again: the next failing video gets its three retries too.
        answer("32", FakeResponse::bytes("not json", "application/json"));
        view->playVideoById("32");
        // Checked right after the call: starting another video takes the old notice away before
        // any answer has come.
        QCOMPARE(playbackLook(*view->playerView()), QString());
        // The log was not cleared: four requests for 31 and four for 32.
        QVERIFY(m_fake->waitForRequests("/v2/video/getSource", 8, 5000));
        // The notice carries the code of the last failure, here that of a body which is not JSON,
        // where 31 showed the HTTP status.
        QTRY_COMPARE(playbackLook(*view->playerView()), QString("notice 3840"));
        QTest::qWait(300);
        QCOMPARE(sourceRequests("32"), 4);
        view->didDisappear();
    }

    void retryPendingWhenTheViewIsFreedSendsNothing() {
        answer("33", FakeResponse::withStatus(500));
        VideoView::setDelayScale(0.2);
        {
            ViewScreen screen;
            auto view = makeView(&screen);
            view->playVideoById("33");
            QVERIFY(m_fake->waitForRequest("/v2/video/getSource"));
            // The failure must have been read within these 100 ms, and the scaled retry delay must
            // be longer, so that the view is freed while the retry waits.
            QTest::qWait(100);
        }
        // Outlasts the whole delay, so a retry that survived its view would have been sent.
        QTest::qWait(int(VideoView::kSourceRetryDelayMs * 0.2) + 300);
        VideoView::setDelayScale(kDelayScale);
        QCOMPARE(sourceRequests("33"), 1);
    }

    // A retry belongs to the load that scheduled it: one still waiting when the user starts
    // another video asks for nothing, and the video playing meanwhile plays on.
    void aRetryOfAnEarlierVideoLeavesTheNewerOneAlone() {
        answer("34", FakeResponse::withStatus(500));
        answerVideo("35");
        constexpr double scale = 0.1;
        VideoView::setDelayScale(scale);
        // Puts the scale back also when a check fails and returns early.
        auto restore = qScopeGuard([] { VideoView::setDelayScale(kDelayScale); });
        ViewScreen screen;
        auto view = makeView(&screen);
        view->playVideoById("34");
        QVERIFY(m_fake->waitForRequest("/v2/video/getSource"));
        // The failure has been read (a request's task ends after its answer was handed on):
        // its retry waits.
        QTRY_COMPARE(HttpTask::tasksInFlight(), 0);
        bool retryDue = false;
        // Started after the retry was set and twice as long, so it falls due later than the retry.
        // Once it has fired, a retry that was still alive has gone out.
        QTimer::singleShot(int(2 * VideoView::kSourceRetryDelayMs * scale), this,
                           [&retryDue] { retryDue = true; });
        QVERIFY(playToPlaying(*view, "35"));
        // Taken after 35 has started: one more stream would mean that the old retry had loaded
        // something.
        const int opened = core()->openCount;
        // Timers fire in the order they fall due: the retry would have gone out by now.
        QTRY_VERIFY_WITH_TIMEOUT(retryDue, 10000);
        QTRY_COMPARE(HttpTask::tasksInFlight(), 0);
        QCOMPARE(sourceRequests("34"), 1);
        QCOMPARE(sourceRequests("35"), 1);
        QCOMPARE(core()->openCount, opened);
        QCOMPARE(view->videoPlayer()->state(), int(QKVideoPlayerStatePlaying));
        view->didDisappear();
    }

    // Code 10022 offers to buy or to watch something else, and any other code has a single button.
    // Every row ends with screen event 0, whichever button is pressed.
    void errorCodesShowAlertsThenLeave_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("opensPurchase");
        QTest::addColumn<QList<qint64>>("events");
        const QStringList paid{"购买", "观看其他"};
        QTest::newRow("paid, buy") << 10022 << 0 << paid << true << QList<qint64>{0};
        QTest::newRow("paid, other") << 10022 << 1 << paid << false << QList<qint64>{0};
        QTest::newRow("other code") << 404 << 0 << QStringList{"确定"} << false << QList<qint64>{0};
    }
    void errorCodesShowAlertsThenLeave() {
        QFETCH(int, code);
        QFETCH(int, button);
        // The tags are there to show that the message appears letter by letter, as the plain text
        // checks below confirm.
        answerCode("41", code, "<b>不可播放</b>");
        m_alertAnswer = button;
        ViewScreen screen;
        auto view = makeView(&screen);
        view->playVideoById("41");
        QFETCH(QList<qint64>, events);
        QFETCH(QStringList, buttons);
        QTRY_COMPARE(m_alerts.size(), 1);
        QTRY_COMPARE(screen.events, events);
        const ShownAlert &alert = m_alerts.first();
        QCOMPARE(alert.message, QString("播放失败"));
        QCOMPARE(alert.informative, QString("<b>不可播放</b>"));
        QVERIFY(alert.plainText);
        QCOMPARE(alert.buttons, buttons);
        QCOMPARE(alert.icon, QString("AlertIcon"));
        QFETCH(bool, opensPurchase);
        const QList<SystemOpener::Call> opened{
            {SystemOpener::Call::Kind::Url, "https://shop.example/pc/order"}};
        // The purchase page is opened in the row that presses buy, and nothing is opened in the
        // others.
        QCOMPARE(SystemOpener::recordedCalls(),
                 opensPurchase ? opened : QList<SystemOpener::Call>());
        QVERIFY(!view->currentVideoTrack());
        // The alert's modal loop has ended and not merely been hidden.
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        view->didDisappear();
    }

    // The screen goes, or is freed, while the alert is up: its answer leads nowhere.
    void aScreenGoneDuringTheAlertIsNotLeft_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("freed"); // or else only told to disappear
        QTest::newRow("other code, gone") << 404 << 0 << false;
        QTest::newRow("other code, freed") << 404 << 0 << true;
        QTest::newRow("paid, buy, gone") << 10022 << 0 << false;
        QTest::newRow("paid, other, gone") << 10022 << 1 << false;
        QTest::newRow("paid, other, freed") << 10022 << 1 << true;
    }
    void aScreenGoneDuringTheAlertIsNotLeft() {
        QFETCH(int, code);
        QFETCH(int, button);
        QFETCH(bool, freed);
        answerCode("42", code, "不可播放");
        m_alertAnswer = button;
        ViewScreen screen;
        auto view = makeView(&screen);
        // Runs while the alert is up and before its button is pressed, so the code behind the
        // alert comes back to a view that is gone.
        m_duringAlert = [&view, freed] {
            if (freed)
                view.reset();
            else
                view->didDisappear();
        };
        view->playVideoById("42");
        QTRY_COMPARE(m_alerts.size(), 1);
        // The loop has to end even when the view that started it no longer exists.
        QTRY_COMPARE(ModalRunner::shared().runCount(), 0);
        // Leaving could still arrive a little later, so it gets 50 ms before the list is checked.
        QTest::qWait(50);
        QVERIFY(screen.events.isEmpty());
        QCOMPARE(!view, freed);
    }

    void deferredAlertsOfAGoneViewShowNothing() {
        ViewScreen screen;
        auto view = makeView(&screen);
        // The alert is not shown during the call but on a later turn of the event loop, which
        // leaves room to free or dismiss the view first.
        view->defaultErrorHandle();
        view.reset();
        auto dismissed = makeView(&screen);
        dismissed->vipErrorHandle();
        dismissed->didDisappear();
        QTest::qWait(50);
        QVERIFY(m_alerts.isEmpty());
        QVERIFY(screen.events.isEmpty());
    }

    void goodCodeWithoutDataPlaysNothing() {
        answer("43", FakeResponse::json(R"({"err_code": 200, "err_msg": "ok"})"));
        ViewScreen screen;
        auto view = makeView(&screen);
        view->playVideoById("43");
        // A track is made even without data, so its arrival shows that the answer has been read
        // and the checks below do not come too early.
        QTRY_VERIFY(view->currentVideoTrack());
        QTest::qWait(100);
        QVERIFY(dispatches().isEmpty());
        QVERIFY(view->videoPlayer()->state() != QKVideoPlayerStatePlaying);
        QVERIFY(m_alerts.isEmpty());
        view->didDisappear();
    }

    void callsAfterLeavingReachNothing() {
        answerVideo("44");
        ViewScreen screen;
        auto view = makeView(&screen);
        // Brought to Playing first, so that leaving has an engine and a delegate to let go of.
        QVERIFY(playToPlaying(*view, "44", 5));
        VideoPlayerTrack *track = view->currentVideoTrack();
        view->didDisappear();
        QVERIFY(!view->videoPlayer());
        QVERIFY(!view->playerView()->delegate());
        // Both logs are emptied after leaving, so whatever they hold at the end was caused by the
        // calls below.
        m_fake->clearLog();
        takeEvents();
        view->controlEvent(PlayerControlEventPlay);
        view->controlEvent(PlayerControlEventPause);
        view->seekTime(3);
        view->videoQualityButtonTapped(2);
        view->handleErrorCode(903, track, {});
        // Longer than the scaled reconnect delay, so a reconnect started by the 903 would have
        // reached the service.
        QTest::qWait(int(VideoView::kReconnectDelayMs * kDelayScale) + 200);
        QVERIFY(m_fake->requests().isEmpty());
        QVERIFY(takeEvents().isEmpty());
    }

    // ---- Engine errors

    void engineErrors_data() {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<bool>("online");
        // Hosts already noted on the track as ones to leave out. Two still allow a reconnect,
        // three do not.
        QTest::addColumn<int>("excludedBefore");
        QTest::addColumn<int>("newDispatches");
        // Whether the last dispatch names hosts to leave out. A reconnect after 903 does, a reload
        // after 907 does not; it is not looked at in rows that expect no dispatch.
        QTest::addColumn<bool>("svrip");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("look");
        // Held as int because the column is an int, and a row's values must have exactly the types
        // of their columns.
        const int loading = QKVideoPlayerStateLoading;
        const int stopped = QKVideoPlayerStateDismissed;
        QTest::newRow("903 reconnects")
            << QList<int>{903} << true << 0 << 1 << true << loading << "spinner";
        QTest::newRow("906 reconnects")
            << QList<int>{906} << true << 0 << 1 << true << loading << "spinner";
        QTest::newRow("903, two hosts out")
            << QList<int>{903} << true << 2 << 1 << true << loading << "spinner";
        QTest::newRow("903, three hosts out")
            << QList<int>{903} << true << 3 << 0 << false << stopped << "notice 903";
        QTest::newRow("903 offline")
            << QList<int>{903} << false << 0 << 0 << false << stopped << "notice 903";
        QTest::newRow("907 twice")
            << QList<int>{907, 907} << true << 0 << 2 << false << loading << "spinner";
        QTest::newRow("907 three times")
            << QList<int>{907, 907, 907} << true << 0 << 2 << false << stopped << "notice 907";
        QTest::newRow("905 stays stopped")
            << QList<int>{905} << true << 0 << 0 << false << stopped << "notice 905";
    }
    void engineErrors() {
        QFETCH(QList<int>, codes);
        QFETCH(bool, online);
        QFETCH(int, excludedBefore);
        QFETCH(int, newDispatches);
        answerVideo("51");
        ViewScreen screen;
        auto view = makeView(&screen);
        QVERIFY(playToPlaying(*view, "51", 10));
        VideoPlayerTrack *track = view->currentVideoTrack();
        // Different hosts, node-0 to node-2, so that each one adds to the number ruled out.
        for (int i = 0; i < excludedBefore; ++i)
            track->writeCDNIP(QUrl(QStringLiteral("http://node-%1.test/x").arg(i)));
        // Goes offline after the video has started, so the error alone meets the missing network.
        if (!online) {
            m_network->goOffline();
            QTRY_VERIFY(!VyroReachability::shareInstance()->isReachable());
        }
        // Drops the dispatch that started the video; from here on the counts are those caused by
        // the errors.
        m_fake->clearLog();
        for (int i = 0; i < codes.size(); ++i) {
            view->videoPlayer()->handleErrorCode(codes[i], track);
            // Each reload has asked the dispatch domain before the next error comes: a
            // reload replaces a dispatch still under way, which then asks no more.
            if (i + 1 < codes.size())
                QVERIFY(m_fake->waitForRequests("/dispatch/vod", i + 1, 5000));
        }
        if (newDispatches)
            QVERIFY(m_fake->waitForRequests("/dispatch/vod", newDispatches, 5000));
        // Longer than the reconnect delay, so the exact count below would also catch a dispatch
        // too many.
        QTest::qWait(int(VideoView::kReconnectDelayMs * kDelayScale) + 300);
        QCOMPARE(dispatches().size(), newDispatches);
        QFETCH(bool, svrip);
        if (newDispatches)
            QCOMPARE(dispatches().last().query.contains("svrip="), svrip);
        QFETCH(int, state);
        QCOMPARE(view->videoPlayer()->state(), state);
        QFETCH(QString, look);
        QCOMPARE(playbackLook(*view->playerView()), look);
        QVERIFY(m_alerts.isEmpty());
        view->didDisappear();
    }

    // Reaching Playing gives the track its two reloads on a 907 again.
    void the907ReloadsTwiceAfterEachPlaying() {
        answerVideo("53");
        ViewScreen screen;
        auto view = makeView(&screen);
        QVERIFY(playToPlaying(*view, "53", 10));
        VideoPlayerTrack *track = view->currentVideoTrack();
        // Answers whether a 907 made the core open another stream within five seconds.
        const auto reloadOn907 = [&] {
            const int opened = core()->openCount;
            view->videoPlayer()->handleErrorCode(QKVideoPlayerErrorPlayToEnd, track);
            return QTest::qWaitFor([&] { return core()->openCount > opened; }, 5000);
        };
        for (int round = 0; round < 2; ++round) {
            QVERIFY(reloadOn907());
            QVERIFY(reloadOn907());
            // The second reload has already opened its stream, so the count is passed as one less
            // and the wait inside ends at once.
            if (round == 0)
                QVERIFY(bringToPlaying(*view, core()->openCount - 1, 10));
        }
        // The third without Playing between: given up.
        const int opened = core()->openCount;
        view->videoPlayer()->handleErrorCode(QKVideoPlayerErrorPlayToEnd, track);
        QCOMPARE(playbackLook(*view->playerView()), QString("notice 907"));
        QTest::qWait(200);
        // Unchanged after 200 ms, so the third error has reloaded nothing.
        QCOMPARE(core()->openCount, opened);
        QCOMPARE(view->videoPlayer()->state(), int(QKVideoPlayerStateDismissed));
        view->didDisappear();
    }

    void timeOutStopsTheEngine() {
        answerVideo("52");
        ViewScreen screen;
        auto view = makeView(&screen);
        view->playVideoById("52");
        // The stream is opened but the core never reports it loaded, which leaves the view on its
        // spinner.
        QTRY_COMPARE(core()->openCount > 0, true);
        QCOMPARE(playbackLook(*view->playerView()), QString("spinner"));
        m_fake->clearLog();
        // Called directly, so the test need not wait for the real time limit.
        view->videoPlayer()->URLAssetTimeOut();
        QCOMPARE(view->videoPlayer()->state(), int(QKVideoPlayerStateDismissed));
        QCOMPARE(playbackLook(*view->playerView()), QString("notice -1001"));
        // A time-out is final: unlike a 903 it asks for no other host.
        QTest::qWait(100);
        QVERIFY(dispatches().isEmpty());
        view->didDisappear();
    }

    // No dispatch domain gives a stream: after the reconnect that has no host to leave out,
    // the notice stands alone over the video, until the next video plays.
    void aFailedDispatchEndsInTheNoticeUntilTheNextPlay() {
        QJsonObject data = videoData("56", {});
        // This domain answers every dispatch with 404, so no stream is ever found.
        data["videoDomains"] = QJsonArray{base() + "/nowhere"};
        answer("56", FakeResponse::json(
                         QJsonDocument(QJsonObject{{"err_code", 200}, {"data", data}}).toJson()));
        m_fake->routePrefix("GET", "/nowhere", FakeResponse::withStatus(404));
        answerVideo("57");
        ViewScreen screen;
        auto view = makeView(&screen);
        // isVisible() is true only when the parents are shown too, so here the view itself has to
        // be shown.
        view->show();
        view->playVideoById("56");
        QTRY_COMPARE_WITH_TIMEOUT(playbackLook(*view->playerView()), QString("notice 903"), 10000);
        // The total for the whole failure, read once the notice stands.
        QCOMPARE(m_fake->requests("/nowhere/vod").size(), 3);
        QCOMPARE(view->videoPlayer()->state(), int(QKVideoPlayerStateDismissed));
        const PlaybackFailureNotice *notice = view->playerView()->playbackFailureNotice();
        QCOMPARE(notice->text(), QString("抱歉，视频无法播放（错误码：903）"));
        QCOMPARE(notice->textFormat(), Qt::PlainText);
        QVERIFY(notice->isVisible());
        // Rectangles have whole pixels, so with odd and even sizes the two centres can differ by
        // one.
        const auto centred = [&] {
            return (notice->geometry().center() - view->playerView()->rect().center())
                       .manhattanLength() <= 1;
        };
        QVERIFY(centred());
        // The notice has to be placed again after a resize, not just when it appears.
        view->resize(800, 500);
        QVERIFY(centred());

        QVERIFY(playToPlaying(*view, "57"));
        // Playing takes the notice away, and the spinner is gone as well.
        QCOMPARE(playbackLook(*view->playerView()), QString());
        view->didDisappear();
    }

    void reconnectOfAnEarlierVideoLoadsNothing() {
        answerVideo("53");
        // The delay leaves a time in which the reconnect of 53 would fall due while the view has
        // no newer video to load.
        answerVideo("54", {}, 200);
        VideoView::setDelayScale(0.1);
        ViewScreen screen;
        auto view = makeView(&screen);
        QVERIFY(playToPlaying(*view, "53"));
        VideoPlayerTrack *old = view->currentVideoTrack();
        view->videoPlayer()->handleErrorCode(903, old);
        // Another video before the reconnect is due; its answer comes after it.
        view->playVideoById("54");
        // Removes the first dispatch of 53, so the one counted below must be that of 54.
        m_fake->clearLog();
        QTRY_VERIFY_WITH_TIMEOUT(view->currentVideoTrack() != old, 5000);
        QVERIFY(m_fake->waitForRequest("/dispatch/vod"));
        // Time for a late reconnect to show itself as a second dispatch.
        QTest::qWait(300);
        VideoView::setDelayScale(kDelayScale);
        QCOMPARE(dispatches().size(), 1);
        QVERIFY(dispatches().first().query.startsWith("id=54"));
        view->didDisappear();
    }

    // Asking for the next video lets the previous track go, and its dispatch, which nobody
    // waits for any more, makes no further attempt, also while the next answer is still on
    // its way.
    void anotherVideoStopsTheDispatchOfThePreviousOne() {
        QJsonObject data = videoData("58", {});
        // Two domains, so the dispatch has a second one to try after the first has failed.
        data["videoDomains"] = QJsonArray{base() + "/slow0", base() + "/slow1"};
        answer("58", FakeResponse::json(
                         QJsonDocument(QJsonObject{{"err_code", 200}, {"data", data}}).toJson()));
        // The first attempt fails after 600 ms, which leaves it under way while the next video is
        // asked for.
        m_fake->routePrefix("GET", "/slow", FakeResponse::withStatus(500).delayed(600));
        // This answer never comes, so the old track must be let go by the call itself and not by a
        // new track taking its place.
        answer("59", FakeResponse::hanging());
        ViewScreen screen;
        auto view = makeView(&screen);
        view->playVideoById("58");
        QVERIFY(m_fake->waitForRequest("/slow0/vod"));
        QPointer<VideoPlayerTrack> previous = view->currentVideoTrack();
        QVERIFY(previous);
        view->playVideoById("59");
        QVERIFY(!view->currentVideoTrack());
        // The view drops its track at once, but the object may be deleted a little later.
        QTRY_VERIFY(previous.isNull());
        // With nothing pending no further attempt can follow, which makes the count below final.
        QTRY_COMPARE_WITH_TIMEOUT(CDNDispatchQueue::pendingCount(), 0, 10000);
        // One request over both domains: neither a second try at the first nor a first try at the
        // second.
        QCOMPARE(m_fake->requests("/slow0/vod").size() + m_fake->requests("/slow1/vod").size(), 1);
        view->didDisappear();
    }

    void aDefinitionPickCancelsThePendingReconnect() {
        answerVideo("55");
        // Large enough for the pick to come while the reconnect is still waiting.
        constexpr double scale = 0.3;
        VideoView::setDelayScale(scale);
        ViewScreen screen;
        auto view = makeView(&screen);
        QVERIFY(playToPlaying(*view, "55"));
        VideoPlayerTrack *track = view->currentVideoTrack();
        m_fake->clearLog();
        view->videoPlayer()->handleErrorCode(903, track);
        // Definition 2 goes to /dispatch/hd, so its dispatch cannot be mistaken for the reconnect,
        // which would go to /dispatch/vod.
        view->playerView()->controlViewChoiceDefine(2);
        QVERIFY(m_fake->waitForRequest("/dispatch/hd"));
        // Well past the moment the reconnect was due.
        QTest::qWait(int(2 * VideoView::kReconnectDelayMs * scale));
        VideoView::setDelayScale(kDelayScale);
        // The reconnect was never carried out, so the track counts no retry.
        QCOMPARE(track->getRetryNum(), 0);
        QCOMPARE(dispatches().size(), 0);
        QCOMPARE(m_fake->requests("/dispatch/hd").size(), 1);
        // The pick starts a fresh load and leaves no host out.
        QVERIFY(!m_fake->lastRequest("/dispatch/hd")->query.contains("svrip="));
        view->didDisappear();
    }

    // ---- Control events

    void controlEventsReachEngineAndScreen_data() {
        QTest::addColumn<qint32>("event");
        QTest::addColumn<QList<qint64>>("screenEvents");
        QTest::addColumn<int>("state");
        QTest::newRow("pause") << qint32(PlayerControlEventPause) << QList<qint64>{}
                               << int(QKVideoPlayerStatePaused);
        QTest::newRow("leave") << qint32(PlayerControlEventLeave) << QList<qint64>{0}
                               << int(QKVideoPlayerStatePlaying);
        QTest::newRow("panel") << qint32(PlayerControlEventPanel) << QList<qint64>{6}
                               << int(QKVideoPlayerStatePlaying);
        QTest::newRow("definition") << qint32(PlayerControlEventDefinition) << QList<qint64>{8}
                                    << int(QKVideoPlayerStatePlaying);
        QTest::newRow("volume") << qint32(PlayerControlEventVolume) << QList<qint64>{9}
                                << int(QKVideoPlayerStatePlaying);
        // A code the view does not handle changes neither the engine nor the screen.
        QTest::newRow("unknown") << qint32(2) << QList<qint64>{} << int(QKVideoPlayerStatePlaying);
    }
    void controlEventsReachEngineAndScreen() {
        QFETCH(qint32, event);
        answerVideo("61");
        ViewScreen screen;
        auto view = makeView(&screen);
        QVERIFY(playToPlaying(*view, "61", 5));
        view->controlEvent(event);
        QFETCH(QList<qint64>, screenEvents);
        QFETCH(int, state);
        QCOMPARE(screen.events, screenEvents);
        QCOMPARE(view->videoPlayer()->state(), state);
        // The row that pauses also checks the way back: Play takes the paused engine to Playing.
        if (event == PlayerControlEventPause) {
            view->controlEvent(PlayerControlEventPlay);
            QCOMPARE(view->videoPlayer()->state(), int(QKVideoPlayerStatePlaying));
        }
        view->didDisappear();
    }

    void pickedDefinitionTravelsAsItsCode() {
        answerVideo("62");
        ViewScreen screen;
        auto view = makeView(&screen);
        QVERIFY(playToPlaying(*view, "62", 5));
        m_fake->clearLog();
        // Emptied after the video has started, so a "pause" found below was caused by the pick.
        m_coreLog.clear();
        // The popup's row carries definition code 2; the bar hands it to its player view.
        view->playerView()->controlViewChoiceDefine(2);
        QCOMPARE(view->currentVideoTrack()->defineType(), 2);
        QVERIFY(m_coreLog.contains("pause"));
        QVERIFY(m_fake->waitForRequest("/dispatch/hd"));
        QVERIFY(m_fake->lastRequest("/dispatch/hd")->query.startsWith("id=62"));
        // The old stream is paused and the new one not yet loaded, as the test does not move the
        // core any further.
        QCOMPARE(view->videoPlayer()->state(), int(QKVideoPlayerStateLoading));
        view->didDisappear();
    }

    void nextWithAndWithoutANextVideo() {
        answerVideo("71", "72");
        answerVideo("72");
        ViewScreen screen;
        auto view = makeView(&screen);
        QVERIFY(playToPlaying(*view, "71", 5));
        takeEvents();
        m_fake->clearLog();
        // Video 71 names 72 as the next one, so the view reports the stop, tells the screen with
        // event 10 and asks for the source of 72.
        view->controlEvent(PlayerControlEventNext);
        QCOMPARE(screen.events, QList<qint64>{10});
        QCOMPARE(view->videoID(), QString("72"));
        QVERIFY(m_fake->waitForRequest("/v2/video/getSource"));
        QCOMPARE(m_fake->lastRequest("/v2/video/getSource")->queryItem("vid"), QString("72"));
        // Only the first event is compared: the stop of 71 must come before anything the change of
        // video adds.
        QCOMPARE(takeEvents().first(), QString("stop 1"));

        // One stream has been opened so far, that of 71, so the wait is for the stream of 72.
        QVERIFY(bringToPlaying(*view, 1, 5));
        const int requests = m_fake->requests("/v2/video/getSource").size();
        // The end of the last video: stop report, nothing more.
        takeEvents();
        // The end is reported by hand. Video 72 has no next one, so the view neither sends another
        // event 10 nor asks for a source.
        view->videoPlayerDidPlayToEnd(view->videoPlayer(), view->currentVideoTrack());
        QVERIFY(view->isPlayEnd());
        QCOMPARE(screen.events, QList<qint64>{10});
        QTest::qWait(100);
        QCOMPARE(m_fake->requests("/v2/video/getSource").size(), requests);
        // Again number 1: the numbering starts over with every video, whose play report has 0.
        QCOMPARE(takeEvents(), QStringList{"stop 1"});
        view->didDisappear();
    }

    // ---- Statistics

    void firstPlayingSendsPlayAndHeartbeatWithTheRecord() {
        // A stream whose path has an escaped space and whose query is Chinese: the record
        // carries it as sent, percent-encoded.
        QJsonObject data = videoData("81", {});
        // A single source with a path of its own, so that the route below can answer with the
        // unusual address.
        data["videoSources"] =
            QJsonArray{QJsonObject{{"definition", 1}, {"name", "标清"}, {"url", "/odd?id=81"}}};
        answer("81", FakeResponse::json(
                         QJsonDocument(QJsonObject{{"err_code", 200}, {"data", data}}).toJson()));
        m_fake->routePrefix(
            "GET", "/dispatch/odd",
            FakeResponse::json(
                QJsonDocument(QJsonObject{{"info", base() + "/media/odd%20clip.mp4?t=中文"}})
                    .toJson()));
        ViewScreen screen;
        auto view = makeView(&screen);
        QVERIFY(playToPlaying(*view, "81", 0, 95.6));
        // Both reports carry index 0. The maps are kept here because the fields of the first one
        // are checked next.
        QCOMPARE(takeEventsKeepMaps(), (QStringList{"play 0", "heartbeat 0"}));
        const QVariantMap play = m_eventMaps.first();
        // The %20 stays as it is and is not escaped a second time, the Chinese text is
        // percent-encoded, and the guid is added at the end.
        const QString stream = base() + "/media/odd%20clip.mp4?t=%E4%B8%AD%E6%96%87&guid=G-1";
        // All values are compared as text, whatever type they have in the event. The duration of
        // 95.6 seconds is cut to 95 and not rounded, and the host is reported with its port.
        const QList<QPair<QString, QString>> fields{
            {"vid", "81"},
            {"plid", "77"},
            {"cid", "3"},
            {"cf", "1"},
            {"pay", "0"},
            {"vts", "95"},
            {"ct", "0"},
            {"def", "1"},
            {"pt", "0"},
            {"src", "1"},
            {"ap", "1"},
            {"istry", "0"},
            {"purl", stream},
            {"cdnip", "127.0.0.1:" + QString::number(m_fake->port())},
            {"suuid", VyroStatisticsHelper::shared().getSUUID()},
            {"url", view->currentVideoTrack()->currentRouteURL()},
        };
        for (const auto &[key, value] : fields)
            QCOMPARE(play.value(key).toString(), value);
        // The comparison above would also hold if both addresses were empty, so this makes sure
        // there is one.
        QVERIFY(!play.value("url").toString().isEmpty());
        view->didDisappear();
    }

    // Each number is the event's index within its video, and as play has 0 the first event of a
    // step has 1. A stall is reported at 60 of 120 seconds, but not without a total and not at
    // 1194 of 1200, which is 99.5 %. Leaving while paused reports resume before stop, while
    // starting another video reports stop first.
    void statisticsEventOrder_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("seek while playing")
            << "seek"
            << QStringList{"drag 1", "buffer_start 2", "buffer_end 3", "pause 4", "resume 5"};
        QTest::newRow("pause at the very end") << "pauseAtEnd" << QStringList{};
        QTest::newRow("stall at half") << "stall 60 120" << QStringList{"buffer_start 1"};
        QTest::newRow("stall, no total") << "stall 60 0" << QStringList{};
        QTest::newRow("stall at 99.5%") << "stall 1194 1200" << QStringList{};
        QTest::newRow("leave while paused")
            << "leavePaused" << QStringList{"pause 1", "resume 2", "stop 3"};
        QTest::newRow("another video while paused")
            << "otherPaused" << QStringList{"pause 1", "stop 2", "resume 3"};
        QTest::newRow("301st tick") << "ticks" << QStringList{"heartbeat 1"};
    }
    void statisticsEventOrder() {
        QFETCH(QString, step);
        answerVideo("91");
        answerVideo("92");
        ViewScreen screen;
        auto view = makeView(&screen);
        QVERIFY(playToPlaying(*view, "91", 0));
        QKVideoPlayer *engine = view->videoPlayer();
        VideoPlayerTrack *track = view->currentVideoTrack();
        // This first tick also sets the heartbeat counter to 1, which the "ticks" step relies on.
        engine->periodicTimeObserver(30);
        // Drops play and heartbeat, so the step below starts from an empty list.
        takeEvents();
        const QStringList words = step.split(' ');
        if (step == "seek") {
            // The seek reports the drag and the start of buffering; once the core has finished it,
            // the end of buffering and a pause and resume follow.
            engine->seekTime(60);
            core()->time = 60;
            core()->finishSeek(true);
            QTRY_COMPARE(engine->state(), int(QKVideoPlayerStatePlaying));
        } else if (step == "pauseAtEnd") {
            // Moves the position to 120 of 120 seconds, where a pause is no longer reported.
            engine->periodicTimeObserver(120);
            engine->pause();
        } else if (words.first() == "stall") {
            // The times are set on the track directly, so the ratio is exactly the one named in
            // the row.
            track->setCurrentVideoDuration(words.at(1).toDouble());
            track->setTotalVideoDuration(words.at(2).toDouble());
            engine->setState(QKVideoPlayerStateSuspend);
        } else if (step == "leavePaused") {
            engine->pause();
            view->didDisappear();
        } else if (step == "otherPaused") {
            engine->pause();
            view->playVideoById("92");
        } else if (step == "ticks") {
            // The counter went to 1 with the tick at 30 s; 299 more reach 300.
            for (int t = 31; t < 31 + 299; ++t)
                engine->periodicTimeObserver(t);
            // After 300 ticks there is still no event; the next tick, the 301st, sends the
            // heartbeat. The count decides and not the time, which by now is past the end of the
            // video.
            QCOMPARE(takeEvents(), QStringList{});
            engine->periodicTimeObserver(400);
        }
        QFETCH(QStringList, events);
        // Compared before the view is told to go, as that would add events of its own.
        QCOMPARE(takeEvents(), events);
        view->didDisappear();
    }

private:
    // Unlike takeEvents() this leaves m_eventMaps alone, so the fields can still be read
    // afterwards.
    QStringList takeEventsKeepMaps() { return std::exchange(m_events, {}); }
};

VYRO_TEST_MAIN(TestVideoView)
#include "tst_videoview.moc"
