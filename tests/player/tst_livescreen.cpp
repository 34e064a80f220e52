// The live screen on the player tab, its engine on a scripted media core: a camera's
// source request and which answers play, the live statistics (play, heartbeats on every
// 61st tick, stop), reloads after stream errors while the track allows them, the
// time-out, the notice once a camera is given up, stop and play, a definition change, the
// camera panel and its cameras, and what the screen leaves behind when it goes (display
// assertion on a bus of its own).
#include "PlaybackLook.h"
#include "ScriptedPlayer.h"

#include "player/LiveControlView.h"
#include "player/LivePlayerView.h"
#include "player/LiveSource.h"
#include "player/LiveViewController.h"
#include "player/PlayerViewController.h"
#include "player/QKVideoPlayer.h"
#include "player/VideoViewController.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "StatisticsModel/StatisticsModel.h"
#include "browse/LiveAssembleViewController.h"
#include "browse/SingleAssembleCell.h"
#include "platform/DisplaySleepAssertion.h"
#include "platform/HttpTask.h"
#include "platform/NotificationBus.h"
#include "support/FakeScreenSaver.h"
#include "support/FakeService.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/MaskImageView.h"
#include "uikit/DefaultModeScheduler.h"
#include "uikit/RowListView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSlider>
#include <QTest>
#include <QUrlQuery>

namespace {

const char *kSourcePath = "/v2/live/getSource";
const char *kListPath = "/v2/live/getList";
// Shortens the panel slides to a fifth; waits for a slide's end must apply the same factor.
constexpr double kSlideScale = 0.2;

// Takes the main window's place, so that leaving the player is seen as a call.
class LiveScreenAccess : public MainWindowAccess {
public:
    QStringList calls;
    void backFromPlayer() override { calls << "back"; }
};

// Three rows of one camera each, in the order 1, 2, 3, so row 0 of the panel is camera 1 and row 1
// is camera 2.
QByteArray cameraList() {
    QByteArrayList rows;
    for (const char *id : {"1", "2", "3"})
        rows << R"({"type":"single","templateData":[{"videoId":")" + QByteArray(id) +
                    R"(","videoName":"机位"}]})";
    return R"({"err_code":200,"err_msg":"","data":[)" + rows.join(',') + "]}";
}

} // namespace

// Lets a FakeResponse be a column of a test's data table and be fetched from it.
Q_DECLARE_METATYPE(FakeResponse)

class TestLiveScreen : public QObject {
    Q_OBJECT
    FakeService m_service;
    PrivateBus m_bus;
    std::unique_ptr<FakeScreenSaver> m_saver;
    LiveScreenAccess m_access;
    // Numbers the bus connections, giving each test's saver and client names not used before.
    int m_connections = 0;
    // Borrowed pointers: the factory hands each core's ownership to the engine, so an entry is
    // valid only while its engine lives.
    QList<ScriptedPlayer *> m_cores;
    QStringList m_coreLog;
    // Live statistics events as published, and "act" of each.
    QList<QVariantMap> m_eventMaps;
    QStringList m_events;
    // The source answer per camera id (the service's thread reads it).
    QMutex m_answersLock;
    QHash<QString, FakeResponse> m_answers;

    QString base() const { return m_service.baseUrl().toString(); }
    // A source answer with two definitions whose fields all carry the camera, so that a mix-up
    // shows. Camera 1 in definition 2 gives /hd?camera=1, sourceId 102, streamid s1hd and lcid 71.
    // A haveList of 1 makes the screen open its camera panel, 0 leaves it without one.
    QByteArray liveAnswer(int camera, int haveList) const {
        QJsonArray sources;
        for (int definition : {1, 2}) {
            const QString tag = definition == 1 ? "sd" : "hd";
            sources.append(QJsonObject{{"definition", definition},
                                       {"name", definition == 1 ? "标清" : "高清"},
                                       {"url", QString("/%1?camera=%2").arg(tag).arg(camera)},
                                       {"sourceId", camera * 100 + definition},
                                       {"streamid", QString("s%1%2").arg(camera).arg(tag)},
                                       {"cameraid", QString::number(camera)},
                                       {"lcid", 70 + camera}});
        }
        const QJsonObject data{{"videoId", "501"},
                               {"videoName", "演播室"},
                               {"cameraId", QString::number(camera)},
                               {"pay", "0"},
                               {"haveList", haveList},
                               {"videoDomains", QJsonArray{base() + "/dispatch"}},
                               {"videoSources", sources}};
        return QJsonDocument(QJsonObject{{"err_code", 200}, {"err_msg", ""}, {"data", data}})
            .toJson();
    }
    // Replaces any answer set before for that camera, so a test can override what init() prepared;
    // requests already answered are not affected.
    void answer(int camera, const FakeResponse &response) {
        QMutexLocker lock(&m_answersLock);
        m_answers.insert(QString::number(camera), response);
    }
    // Each request as "live/camera" in the order it arrived, counted from the last clearLog().
    QStringList sourceCameras() const {
        QStringList ids;
        for (const FakeRequest &r : m_service.requests(kSourcePath))
            ids << r.queryItem("liveId") + '/' + r.queryItem("cameraId");
        return ids;
    }
    // Empties both lists together: the last map must stay the one that belongs to the last "act".
    QStringList takeEvents() {
        m_eventMaps.clear();
        return std::exchange(m_events, {});
    }

    std::shared_ptr<PlayerViewController> openTab() {
        auto tab = CocoaBaseViewController::create<PlayerViewController>();
        tab->view()->resize(1000, 600);
        tab->view()->show();
        return tab;
    }
    // The screen returned is owned by the tab, so the caller must keep the tab alive while using
    // it.
    LiveViewController *playOn(PlayerViewController &tab, qint64 camera) {
        tab.switchLiveViewController(501, camera);
        return tab.liveViewController();
    }
    // The screen's engine has opened its stream `opens` times in all.
    bool waitOpened(int opens) {
        // The count must match exactly: one reload too many already past it lets the wait run out
        // and return false. The list may still be empty while the engine has not made its core.
        return QTest::qWaitFor(
            [&] { return !m_cores.isEmpty() && m_cores.last()->openCount == opens; }, 5000);
    }
    // The core loads a live stream (no duration) and plays it.
    static void startPlaying(ScriptedPlayer *core) {
        core->loaded(0);
        core->ready();
    }
    // Plays `times` periodic ticks of one second. The clock belongs to the caller, so a later call
    // goes on from where the last one stopped; the core's own time is set first, so that it agrees
    // with the time reported.
    static void tick(ScriptedPlayer *core, int times, double *time) {
        for (int k = 0; k < times; ++k) {
            *time += 1;
            core->time = *time;
            core->observer()->playerPeriodicTime(*time);
        }
    }
    // A camera playing on a new tab, its events taken.
    LiveViewController *playing(PlayerViewController &tab, int camera = 1) {
        // QVERIFY returns without a value and cannot be used in here, so a failure comes back as
        // null, which callers check before using the screen.
        LiveViewController *screen = playOn(tab, camera);
        if (!waitOpened(1))
            return nullptr;
        startPlaying(m_cores.last());
        takeEvents();
        return screen;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(base());
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("G-3"), "vyrotv.mac.guid");
        // A camera without an answer set gets a 500. The handler runs on the service's thread,
        // hence the lock.
        m_service.route("GET", kSourcePath, [this](const FakeRequest &request) {
            QMutexLocker lock(&m_answersLock);
            return m_answers.value(request.queryItem("cameraId"), FakeResponse::withStatus(500));
        });
        // Cutting the 9 characters of "/dispatch" turns /dispatch/sd into /stream/sd.m3u8. The
        // query is passed on, so the address a core opens still names its camera.
        m_service.routePrefix("GET", "/dispatch/", [this](const FakeRequest &request) {
            const QString info =
                base() + "/stream" + request.path.mid(9) + ".m3u8?" + QString(request.query);
            return FakeResponse::json(
                QJsonDocument(QJsonObject{{"status", "OK"}, {"info", info}}).toJson());
        });
        // The VOD screen of the switch never gets its sources.
        m_service.route("GET", "/v2/video/getSource", FakeResponse::hanging());
        // Every engine made from here on gets a scripted core. The pointer is noted before
        // ownership passes to the engine.
        QKVideoPlayer::setPlayerFactory([this] {
            auto core = std::make_unique<ScriptedPlayer>(&m_coreLog);
            m_cores << core.get();
            return core;
        });
        // Events are noted as they are published; tests read the lists straight after an action,
        // without waiting.
        NotificationBus::shared().subscribe(
            StatisticsModel::LivePlayerNotification, this, [this](const Notification &n) {
                m_eventMaps << n.object.toMap();
                m_events << m_eventMaps.last().value("act").toString();
            });
        QVERIFY(m_bus.start());
        MainWindowAccess::setShared(&m_access);
        PlayerScreenViewController::setSlideScale(kSlideScale);
    }
    void init() {
        // Request counts are compared as whole numbers, so each test has to begin with an empty
        // log.
        m_service.clearLog();
        m_service.route("GET", kListPath, FakeResponse::json(cameraList()));
        JsonDataCache::singleton().clear();
        {
            QMutexLocker lock(&m_answersLock);
            m_answers.clear();
        }
        // Neither camera has a panel by default; tests of the panel set answers with haveList 1.
        for (int camera : {1, 2})
            answer(camera, FakeResponse::json(liveAnswer(camera, 0)));
        // A definition picked in one test stays the preference of the next otherwise.
        UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("zelk_define_flag"));
        // Longer than the tests wait, and it undoes the one second that the time-out test sets.
        QKVideoPlayer::setLoadingTimeOutTime(60);
        // The engines of the last test are gone, and these pointers with them.
        m_cores.clear();
        m_coreLog.clear();
        takeEvents();
        m_access.calls.clear();
        // A new saver for each test starts with an empty call list, so the calls can be compared
        // in full.
        m_saver = std::make_unique<FakeScreenSaver>();
        QVERIFY(m_saver->registerOn(m_bus.connect(QStringLiteral("saver%1").arg(m_connections))));
        // Saver and client sit on separate connections of the private bus and share one number,
        // which goes up only after both are made.
        DisplaySleepAssertion::setBus(
            m_bus.connect(QStringLiteral("client%1").arg(m_connections++)));
    }
    void cleanup() {
        // The test's screens have gone: their assertions are given back to this saver.
        QTRY_VERIFY(m_saver->held.isEmpty());
        // The saver goes only after the wait above: released assertions reach it over the bus,
        // some time after the screens are gone.
        m_saver.reset();
    }
    void cleanupTestCase() {
        // The factory's lambda refers to this object, so it must not outlast the tests.
        QKVideoPlayer::setPlayerFactory(nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
    }

    void aCameraPlaysWithItsRecordAndHeartbeats() {
        auto tab = openTab();
        LiveViewController *screen = playOn(*tab, 1);
        QVERIFY(m_service.waitForRequest(kSourcePath));
        QCOMPARE(sourceCameras(), QStringList{"501/1"});
        QVERIFY(waitOpened(1));
        ScriptedPlayer *core = m_cores.last();
        QCOMPARE(core->openedUrl.path(), QStringLiteral("/stream/sd.m3u8"));
        QCOMPARE(screen->livePlayerView()->controlView()->title()->text(),
                 QStringLiteral("演播室"));
        // The player view fills the screen, which follows the tab.
        tab->view()->resize(1200, 700);
        QCOMPARE(screen->livePlayerView()->geometry(), QRect(0, 0, 1200, 700));
        // Opening a stream reports nothing yet; the play event waits until the core really plays.
        QVERIFY(m_events.isEmpty());

        startPlaying(core);
        QCOMPARE(screen->livePlayer()->state(), int(QKVideoPlayerStatePlaying));
        QVERIFY(screen->liveTrack()->isLiving());
        QCOMPARE(m_events, (QStringList{"play", "heartbeat"}));
        const QVariantMap play = m_eventMaps.first();
        const QString stream = core->openedUrl.toString();
        // The values come from liveAnswer(1, 0): sourceid is 1 * 100 + 1, lcid is 70 + 1, and purl
        // is the address the dispatch led to. The keys are spelled as they are published.
        const QVariantMap expected{
            {"pt", "4"},          {"ap", "0"},      {"liveid", "501"},
            {"camaraid", "1"},    {"lcid", "71"},   {"sourceid", "101"},
            {"streamid", "s1sd"}, {"def", "1"},     {"ln", "演播室"},
            {"pay", "0"},         {"purl", stream}, {"cdnip", core->openedUrl.authority()},
            {"idx", "0"},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(play.value(it.key()).toString(), it.value().toString());
        // url is the dispatch address, as opposed to purl. Only its beginning is compared, since
        // more may follow in the query.
        QVERIFY(play.value("url").toString().startsWith(base() + "/dispatch/sd?camera=1"));

        // Sixty ticks, then the 61st sends a heartbeat with the next index, and so on.
        takeEvents();
        // One clock for all the ticks below. Index 0 went out with the play event, so tick 61
        // sends 1 and tick 122 sends 2; the 60 ticks in between send nothing, as the count starts
        // again after each heartbeat.
        double time = 0;
        tick(core, 60, &time);
        QVERIFY(m_events.isEmpty());
        tick(core, 1, &time);
        QCOMPARE(m_events, QStringList{"heartbeat"});
        QCOMPARE(m_eventMaps.last().value("idx").toString(), QStringLiteral("1"));
        tick(core, 60, &time);
        QCOMPARE(m_events.size(), 1);
        tick(core, 1, &time);
        QCOMPARE(m_events, (QStringList{"heartbeat", "heartbeat"}));
        QCOMPARE(m_eventMaps.last().value("idx").toString(), QStringLiteral("2"));
    }

    // An escaped space in the path and a Chinese query: the record carries the stream as
    // sent, percent-encoded.
    void theRecordCarriesTheStreamAsSent() {
        // toObject() gives a copy, so the changed data has to be put back into the whole answer.
        // The single source left has no name, sourceId or streamid.
        QJsonObject whole = QJsonDocument::fromJson(liveAnswer(4, 0)).object();
        QJsonObject data = whole["data"].toObject();
        data["videoSources"] = QJsonArray{QJsonObject{{"definition", 1}, {"url", "/odd?c=4"}}};
        whole["data"] = data;
        answer(4, FakeResponse::json(QJsonDocument(whole).toJson()));
        // The general /dispatch/ route matches this path as well; the test needs this more
        // specific one to answer.
        m_service.routePrefix(
            "GET", "/dispatch/odd",
            FakeResponse::json(
                QJsonDocument(QJsonObject{{"info", base() + "/stream/odd%20cam.m3u8?t=中文"}})
                    .toJson()));
        auto tab = openTab();
        playOn(*tab, 4);
        QVERIFY(waitOpened(1));
        startPlaying(m_cores.last());
        QCOMPARE(m_events, (QStringList{"play", "heartbeat"}));
        // The escaped space stays %20 and is not escaped a second time to %2520, while the Chinese
        // text becomes its UTF-8 bytes. The guid at the end is the one stored in initTestCase().
        QCOMPARE(m_eventMaps.first().value("purl").toString(),
                 base() + "/stream/odd%20cam.m3u8?t=%E4%B8%AD%E6%96%87&guid=G-3");
    }

    // The first two notices show the number the answer brought, its HTTP status or its err_code.
    // Broken JSON and an answer without data bring none, and show 3840 and -1011.
    void answersOtherThanACheckedOneOfTheCurrentRequestAreDropped_data() {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("look");
        QTest::newRow("HTTP error") << FakeResponse::withStatus(500) << "notice 500";
        QTest::newRow("refused") << FakeResponse::json(R"({"err_code":403,"err_msg":"no"})")
                                 << "notice 403";
        QTest::newRow("not JSON") << FakeResponse::json("{\"err_code\":200,") << "notice 3840";
        QTest::newRow("no data") << FakeResponse::json(R"({"err_code":200,"err_msg":""})")
                                 << "notice -1011";
    }
    void answersOtherThanACheckedOneOfTheCurrentRequestAreDropped() {
        QFETCH(FakeResponse, response);
        QFETCH(QString, look);
        answer(3, response);
        auto tab = openTab();
        LiveViewController *screen = playOn(*tab, 3);
        QVERIFY(m_service.waitForRequest(kSourcePath));
        // Nothing plays and nothing is retried: the camera is given up, and the player
        // view says so.
        QTRY_COMPARE(playbackLook(*screen->livePlayerView()), look);
        // Time for a wrongly started retry to show up before the counts are checked.
        QTest::qWait(200);
        QCOMPARE(m_cores.last()->openCount, 0);
        QVERIFY(!screen->live());
        QCOMPARE(m_service.requests(kSourcePath).size(), 1);

        // An answer still on its way when another camera is asked for is not played.
        answer(1, FakeResponse::json(liveAnswer(1, 0)).delayed(300));
        screen->playLiveById(501, 1);
        screen->playLiveById(501, 2);
        QVERIFY(waitOpened(1));
        QTest::qWait(500);
        QCOMPARE(m_cores.last()->openCount, 1);
        QCOMPARE(QUrlQuery(m_cores.last()->openedUrl).queryItemValue("camera"),
                 QStringLiteral("2"));
        QCOMPARE(screen->cameraId(), 2);
        startPlaying(m_cores.last());
        QCOMPARE(playbackLook(*screen->livePlayerView()), QString());
    }

    // A camera's answer has come but waits for the default mode (a slider held down) when
    // another camera is asked for: once the slider is let go, the old answer is dropped.
    void anAnswerHeldWhileAnotherCameraIsAskedForIsNotPlayed() {
        // Camera 2 never answers, so any stream opened here could only be camera 1's.
        answer(2, FakeResponse::hanging());
        auto tab = openTab();
        QSlider held(Qt::Horizontal);
        held.resize(200, 20);
        held.show();
        QTest::mousePress(&held, Qt::LeftButton, {}, QPoint(100, 10));
        DefaultModeScheduler &scheduler = DefaultModeScheduler::shared();
        QVERIFY(scheduler.isHeld());
        // Other work may be queued already; growth past this count is what shows that the answer
        // has arrived.
        const int pending = scheduler.pendingCount();
        LiveViewController *screen = playOn(*tab, 1);
        QVERIFY(m_service.waitForRequest(kSourcePath));
        // Camera 1's answer was read and waits.
        QTRY_VERIFY(scheduler.pendingCount() > pending);
        // The switch must come while the answer is queued and the slider still held: earlier, the
        // request itself would be superseded; later, the answer would already have been played.
        screen->playLiveById(501, 2);
        QTest::mouseRelease(&held, Qt::LeftButton, {}, QPoint(100, 10));
        QTRY_COMPARE(scheduler.pendingCount(), 0);
        QTest::qWait(300);
        QCOMPARE(sourceCameras(), (QStringList{"501/1", "501/2"}));
        QVERIFY(!screen->live());
        QVERIFY(m_cores.isEmpty() || m_cores.last()->openCount == 0);
        QCOMPARE(m_service.requestCount("/dispatch/sd"), 0);
        QCOMPARE(screen->cameraId(), 2);
    }

    void streamErrorsReloadTwiceUntilItPlaysAgain() {
        auto tab = openTab();
        LiveViewController *screen = playing(*tab);
        QVERIFY(screen);
        QKVideoPlayer *engine = screen->livePlayer();
        // Errors other than the stream's end the playback.
        engine->handleErrorCode(QKVideoPlayerErrorPlayer, screen->liveTrack());
        QCOMPARE(playbackLook(*screen->livePlayerView()), QString("notice 905"));
        QTest::qWait(200);
        QCOMPARE(m_cores.last()->openCount, 1);
        QCOMPARE(engine->state(), int(QKVideoPlayerStateDismissed));

        // Play reloads the track (a new dispatch); playing again sends no second play event.
        screen->controlEvent(PlayerControlEventPlay);
        QCOMPARE(playbackLook(*screen->livePlayerView()), QString("spinner"));
        // The opens are counted over the whole test: one for the first playback, one for this
        // reload.
        QVERIFY(waitOpened(2));
        startPlaying(m_cores.last());
        QCOMPARE(engine->state(), int(QKVideoPlayerStatePlaying));
        QCOMPARE(playbackLook(*screen->livePlayerView()), QString());
        // A reload asks the dispatch again instead of reopening the old stream address.
        QCOMPARE(m_service.requests("/dispatch/sd").size(), 2);

        // Three stream errors without playing between them: two reloads, then it stays stopped.
        engine->handleErrorCode(QKVideoPlayerErrorLoading, screen->liveTrack());
        QVERIFY(waitOpened(3));
        engine->handleErrorCode(QKVideoPlayerErrorItem, screen->liveTrack());
        QVERIFY(waitOpened(4));
        // The three kinds of stream error share one count: the opens go from 2 to 3 to 4, and this
        // third error leaves them at 4.
        engine->handleErrorCode(QKVideoPlayerErrorPlayToEnd, screen->liveTrack());
        QCOMPARE(playbackLook(*screen->livePlayerView()), QString("notice 907"));
        QTest::qWait(200);
        QCOMPARE(m_cores.last()->openCount, 4);
        QCOMPARE(engine->state(), int(QKVideoPlayerStateDismissed));

        // Playing resets the count.
        screen->controlEvent(PlayerControlEventPlay);
        QVERIFY(waitOpened(5));
        startPlaying(m_cores.last());
        engine->handleErrorCode(QKVideoPlayerErrorItem, screen->liveTrack());
        QVERIFY(waitOpened(6));
        // The events were last taken when the camera first played, so this covers every restart in
        // the test.
        QVERIFY(takeEvents().filter("play").isEmpty());
    }

    void aLoadingTimeOutStopsTheEngine() {
        QKVideoPlayer::setLoadingTimeOutTime(1);
        auto tab = openTab();
        LiveViewController *screen = playOn(*tab, 1);
        // The stream is opened but the core is never told to load, which keeps the engine loading
        // until the time-out of one second.
        QVERIFY(waitOpened(1));
        QCOMPARE(screen->livePlayer()->state(), int(QKVideoPlayerStateLoading));
        QCOMPARE(playbackLook(*screen->livePlayerView()), QString("spinner"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->livePlayer()->state(), int(QKVideoPlayerStateDismissed),
                                  5000);
        QCOMPARE(playbackLook(*screen->livePlayerView()), QString("notice -1001"));
        QTest::qWait(200);
        QCOMPARE(m_cores.last()->openCount, 1);
    }

    void stopPausesAndReportsThenPlayReloads() {
        auto tab = openTab();
        LiveViewController *screen = playing(*tab);
        QVERIFY(screen);
        // Cleared so that the "pause" found below can only come from this stop.
        m_coreLog.clear();
        screen->livePlayerView()->controlViewClickButton(PlayerControlView::ControlButtonStop);
        QCOMPARE(screen->livePlayer()->state(), int(QKVideoPlayerStatePaused));
        QVERIFY(m_coreLog.contains("pause"));
        QCOMPARE(takeEvents(), QStringList{"stop"});
        screen->livePlayerView()->controlViewClickButton(PlayerControlView::ControlButtonPlay);
        // Play after a stop opens the stream anew instead of resuming the paused one, so the count
        // rises to 2.
        QVERIFY(waitOpened(2));
        startPlaying(m_cores.last());
        QCOMPARE(screen->livePlayer()->state(), int(QKVideoPlayerStatePlaying));
        QVERIFY(m_events.isEmpty());
    }

    void aDefinitionPickReloadsAndRefillsTheRecordAtOnce() {
        auto tab = openTab();
        LiveViewController *screen = playing(*tab);
        QVERIFY(screen);
        const QString before = m_cores.last()->openedUrl.toString();
        m_coreLog.clear();
        screen->videoQualityButtonTapped(2);
        QVERIFY(m_coreLog.contains("pause"));
        // Read before the event loop runs again, so the new dispatch cannot have been answered:
        // definition, sourceid (1 * 100 + 2) and streamid are already new, while purl is still the
        // old stream.
        const VyroStatisticsLiveData *record = screen->vyroStatisticsLiveData();
        QCOMPARE(record->def, QStringLiteral("2"));
        QCOMPARE(record->sourceid, 102);
        QCOMPARE(record->streamid, QStringLiteral("s1hd"));
        // The new stream is still being dispatched.
        QCOMPARE(record->purl, before);
        QVERIFY(waitOpened(2));
        QCOMPARE(m_cores.last()->openedUrl.path(), QStringLiteral("/stream/hd.m3u8"));
    }

    void aChannelWithCamerasOpensItsPanelAndAClickSwitchesCamera() {
        answer(1, FakeResponse::json(liveAnswer(1, 1)));
        answer(2, FakeResponse::json(liveAnswer(2, 1)));
        auto tab = openTab();
        LiveViewController *screen = playing(*tab);
        QVERIFY(screen);
        QVERIFY(screen->liveAssembleVC());
        // The panel opens by itself once the answer says there are cameras; its place is only
        // final when the slide is over.
        QTRY_VERIFY(!screen->animating());
        LiveAssembleViewController *panel = screen->liveAssembleVC();
        // Set in from the right edge by kPanelInset and centred vertically in the tab's 1000 by
        // 600.
        QCOMPARE(panel->view()->pos(),
                 QPoint(1000 - panel->view()->width() - PlayerScreenViewController::kPanelInset,
                        (600 - panel->view()->height()) / 2));
        QVERIFY(m_service.waitForRequest(kListPath));
        QCOMPARE(m_service.lastRequest(kListPath)->queryItem("liveId"), QStringLiteral("501"));
        QTRY_COMPARE(panel->tableView()->numberOfRows(), 3);
        QCOMPARE(panel->currentRow(), 0);

        // A camera is chosen by its picture.
        auto *cell = qobject_cast<SingleAssembleCell *>(panel->tableView()->viewAtRow(1));
        QVERIFY(cell);
        QTest::mouseClick(cell->maskImageView(), Qt::LeftButton);
        QCOMPARE(takeEvents(), QStringList{"stop"});
        QTRY_COMPARE(sourceCameras(), (QStringList{"501/1", "501/2"}));
        QVERIFY(waitOpened(2));
        QCOMPARE(QUrlQuery(m_cores.last()->openedUrl).queryItemValue("camera"),
                 QStringLiteral("2"));
        // Longer than the shortened slide: a panel on its way out would be gone by now. A camera
        // picked in the panel leaves it open.
        QTest::qWait(int(PlayerScreenViewController::kSlideMilliseconds * kSlideScale) + 50);
        QCOMPARE(screen->liveAssembleVC(), panel);
        startPlaying(m_cores.last());
        // Another camera is a new playback with a play event of its own, unlike a reload of the
        // same one.
        QCOMPARE(takeEvents(), (QStringList{"play", "heartbeat"}));

        // The panel button closes it and opens it again.
        screen->controlEvent(PlayerControlEventPanel);
        QTRY_VERIFY(!screen->liveAssembleVC());
        screen->controlEvent(PlayerControlEventPanel);
        QVERIFY(screen->liveAssembleVC());
        QCOMPARE(screen->liveAssembleVC()->cameraId(), 2);
    }

    // A camera started from outside slides an open panel out and closes the bar's popups.
    void aCameraFromOutsideSlidesThePanelOutAndResetsTheBar() {
        // Only camera 1 has a panel. Camera 2 keeps the answer from init(), so no new panel opens
        // after the switch.
        answer(1, FakeResponse::json(liveAnswer(1, 1)));
        auto tab = openTab();
        LiveViewController *screen = playing(*tab);
        QVERIFY(screen);
        QTRY_VERIFY(screen->liveAssembleVC() && !screen->animating());
        // A QPointer, because the panel's view may be destroyed as soon as its slide ends.
        QPointer<QWidget> panel = screen->liveAssembleVC()->view();
        const int shownAt = panel->x();
        LiveControlView *bar = screen->livePlayerView()->controlView();
        bar->loadDefinitionView();
        bar->loadVolumeView();
        QVERIFY(bar->definitionView() && bar->volumeView());

        tab->switchLiveViewController(501, 2);
        QCOMPARE(screen->cameraId(), 2);
        QVERIFY(!bar->definitionView() && !bar->volumeView());
        // Out by a slide: still there at first, then past the right edge and gone.
        QVERIFY(screen->animating());
        QVERIFY(screen->liveAssembleVC());
        // The slide is short and may end between two looks, so a panel already gone counts as well
        // as one seen moving right.
        QTRY_VERIFY(!panel || panel->x() > shownAt);
        QTRY_VERIFY(!screen->liveAssembleVC());
        QVERIFY(!panel || !panel->isVisible());
    }

    void aChannelWithoutCamerasHasNoPanel() {
        auto tab = openTab();
        LiveViewController *screen = playing(*tab);
        QVERIFY(screen);
        // Leaves time for a panel to open by itself before the button is tried.
        QTest::qWait(50);
        screen->controlEvent(PlayerControlEventPanel);
        QVERIFY(!screen->liveAssembleVC());
        QVERIFY(!screen->animating());
    }

    void switchingToVodEndsTheLivePlayback() {
        answer(1, FakeResponse::json(liveAnswer(1, 1)));
        auto tab = openTab();
        QPointer<LiveViewController> screen = playing(*tab);
        QVERIFY(screen);
        QTRY_COMPARE(m_saver->calls, QStringList{"Inhibit VyroTV/Play For Video -> 100"});
        QPointer<QKVideoPlayer> engine = screen->livePlayer();
        // Held weakly, so that the test does not keep the screen alive and can see its last owner
        // let go.
        std::weak_ptr<CocoaBaseViewController> gone = screen->sharedRef();
        // A camera asked for but not answered yet: its answer finds no screen.
        answer(2, FakeResponse::json(liveAnswer(2, 1)).delayed(300));
        screen->playLiveById(501, 2);
        // Drops what the camera change reported, so that the stop below belongs to the switch to
        // VOD.
        takeEvents();
        tab->switchVideoViewController("9");
        QCOMPARE(takeEvents(), QStringList{"stop"});
        QTRY_VERIFY(!engine);
        QTRY_VERIFY(gone.expired());
        // The VOD screen that replaces it holds one of its own.
        QTRY_COMPARE(m_saver->calls,
                     (QStringList{"Inhibit VyroTV/Play For Video -> 100", "UnInhibit 100",
                                  "Inhibit VyroTV/Play For Video -> 101"}));
        // Outlasts the 300 ms by which camera 2's answer is held back, so a late playback would
        // show in the dispatch count, where the one request is camera 1's.
        QTest::qWait(500);
        // Camera 2's answer was never played.
        QCOMPARE(m_service.requests("/dispatch/sd").size(), 1);
        QVERIFY(m_events.isEmpty());
    }

    void leavingShowsThePreviousPageAndTheIdlePage() {
        auto tab = openTab();
        LiveViewController *screen = playing(*tab);
        QVERIFY(screen);
        // Back has three effects checked here: the main window is told once, the tab shows its
        // idle page again, and the playback reports a single stop.
        screen->livePlayerView()->controlViewClickButton(PlayerControlView::ControlButtonBack);
        QCOMPARE(m_access.calls, QStringList{"back"});
        QVERIFY(tab->playerDefaultViewController());
        QCOMPARE(takeEvents(), QStringList{"stop"});
    }
};

VYRO_TEST_MAIN(TestLiveScreen)
#include "tst_livescreen.moc"
