// The VOD playback view end to end on real libmpv (no picture, no sound): a video id
// becomes a source request, a dispatched stream and a playing engine, with its title,
// definitions and times on the bar; a seek lands; the end of the video moves on to the
// next one, and the Next button of the last one stops there. After a switch to a video
// whose source fails, the bar shows nothing of the video before and its buttons, clicked
// through the window, reopen none of its streams. Runs in a network namespace of its own
// when it can, so the CDN node reports stay inside it.
#include "HeadlessMpv.h"
#include "PlaybackLook.h"
#include "player/CDNDispatchQueue.h"
#include "player/MpvPlayer.h"
#include "player/PlayerDefinitionView.h"
#include "player/QKVideoPlayer.h"
#include "player/VideoAuthentication.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoPlayerView.h"
#include "player/VideoView.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "StatisticsModel/StatisticsModel.h"
#include "platform/CredentialStore.h"
#include "platform/HttpTask.h"
#include "platform/NotificationBus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/PointerEvents.h"
#include "support/PrivateNetwork.h"
#include "support/TempHome.h"

namespace {
class PlaybackScreen : public QObject, public VHPlayerViewDelegate {
public:
    QList<qint64> events;
    void playerControlEvent(qint64 event, const QVariant &) override { events << event; }
};
} // namespace

class TestVideoViewPlayback : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_fake;
    // Statistics events as published: "act vid".
    QStringList m_events;

    QString base() const { return m_fake->baseUrl().toString(); }
    void routeVideo(const QString &id, const QString &next) {
        const QJsonObject data{
            {"videoId", id},
            {"videoName", "片名" + id},
            {"nextVideoId", next},
            {"videoSources",
             QJsonArray{QJsonObject{{"definition", 1}, {"name", "标清"}, {"url", "/vod?id=" + id}},
                        QJsonObject{{"definition", 2}, {"name", "高清"}, {"url", "/hd?id=" + id}}}},
            {"videoDomains", QJsonArray{base() + "/dispatch"}}};
        m_answers.insert(id,
                         QJsonDocument(QJsonObject{{"err_code", 200}, {"data", data}}).toJson());
    }
    QHash<QString, QByteArray> m_answers;
    // Ids whose source request fails with HTTP 500.
    QSet<QString> m_failing;
    QStringList sourceIds() const {
        QStringList ids;
        for (const FakeRequest &r : m_fake->requests("/v2/video/getSource"))
            ids << r.queryItem("vid");
        return ids;
    }

private slots:
    void initTestCase() {
        QString problem;
        if (!PrivateNetwork::enter(&problem))
            qWarning("no network of our own (%s)", qPrintable(problem));
        const QString clip = MediaFixtures::clip(8.0);
        QVERIFY2(!clip.isEmpty(), qPrintable(MediaFixtures::lastError()));
        MpvPlayer::setDefaultOptions(headlessMpvOptions(5));

        m_fake = std::make_unique<FakeService>();
        QVERIFY(m_fake->start());
        routeVideo("1", "2");
        routeVideo("2", {});
        routeVideo("81", "82");
        routeVideo("82", {});
        m_failing << "31";
        // Read-only after the start: the service's thread only looks it up.
        m_fake->route("GET", "/v2/video/getSource", [this](const FakeRequest &request) {
            if (m_failing.contains(request.queryItem("vid")))
                return FakeResponse::withStatus(500);
            const QByteArray answer = m_answers.value(request.queryItem("vid"));
            return answer.isEmpty() ? FakeResponse::notFound() : FakeResponse::json(answer);
        });
        m_fake->routePrefix("GET", "/dispatch/", [this](const FakeRequest &request) {
            return FakeResponse::json(
                QJsonDocument(QJsonObject{{"status", "OK"},
                                          {"info", base() + "/media/clip.mp4?" +
                                                       QString::fromLatin1(request.query)}})
                    .toJson());
        });
        FakeResponse media = FakeResponse::file(clip, "video/mp4");
        media.ranges = true;
        m_fake->route("GET", "/media/clip.mp4", media);
        MacJsonHttpOperationConfig::singleton().setBase_url(base());
        CredentialStore::shared().setScope(
            QStringLiteral("test-videoviewplayback-%1").arg(QCoreApplication::applicationPid()));
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("G-2"), "vyrotv.mac.guid");
        NotificationBus::shared().subscribe(
            StatisticsModel::PlayerNotification, this, [this](const Notification &n) {
                const QVariantMap event = n.object.toMap();
                m_events << event.value("act").toString() + ' ' + event.value("vid").toString();
            });
    }

    void playsSeeksAndMovesOnToTheNextVideo() {
        PlaybackScreen screen;
        VideoView view;
        view.setDelegate(&screen);
        view.resize(640, 360);
        view.playVideoById("1");
        QKVideoPlayer *engine = view.videoPlayer();
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), int(QKVideoPlayerStatePlaying), 20000);
        QCOMPARE(sourceIds(), QStringList{"1"});
        QVERIFY(m_fake->lastRequest("/dispatch/vod")->query.startsWith("id=1&"));

        // The bar: title, definitions, and the times once ticks arrive.
        VideoControlView *bar = view.playerView()->controlView();
        QCOMPARE(bar->title()->text(), QString("片名1"));
        QCOMPARE(bar->defineList().size(), 2);
        QCOMPARE(bar->defaultItem(), QString("标清"));
        QVERIFY(bar->next()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(bar->currentTime() > 0.5, 10000);
        QVERIFY(qAbs(bar->totalTime() - 8.0) < 0.3);

        // A seek from the slider lands (on whole seconds, and not within the last five).
        view.playerView()->controlViewClickButton(PlayerControlView::ControlButtonScrub);
        view.playerView()->controlViewSliderFinished(3.4);
        QCOMPARE(engine->state(), int(QKVideoPlayerStateSeeking));
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), int(QKVideoPlayerStatePlaying), 10000);
        QVERIFY2(engine->currentTime() >= 2.9, qPrintable(QString::number(engine->currentTime())));

        // The end moves on to video 2.
        QTRY_COMPARE_WITH_TIMEOUT(screen.events, QList<qint64>{PlayerScreenEventNextVideo}, 15000);
        QCOMPARE(view.videoID(), QString("2"));
        QVERIFY(m_events.contains("stop 1"));
        QCOMPARE(m_events.first(), QString("play 1"));
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), int(QKVideoPlayerStatePlaying), 20000);
        QCOMPARE(sourceIds(), (QStringList{"1", "2"}));
        QCOMPARE(view.currentVideoTrack()->videoObject()->videoId(), QString("2"));
        QVERIFY(!bar->next()->isEnabled());

        // Next on the last video: its stop report, and nothing further.
        m_events.clear();
        view.playerView()->controlViewClickButton(PlayerControlView::ControlButtonNext);
        QVERIFY(view.isPlayEnd());
        QCOMPARE(m_events, QStringList{"stop 2"});
        QTest::qWait(300);
        QCOMPARE(sourceIds(), (QStringList{"1", "2"}));
        QCOMPARE(screen.events, QList<qint64>{PlayerScreenEventNextVideo});
        view.didDisappear();
    }

    // Video 81 plays, then 31 is asked for and its source fails: the notice says so, and
    // the bar is left with nothing of 81. Its buttons, clicked through the window (the
    // definition popup's rows, next, play), ask for no stream and no source of 81 or of
    // the video after it.
    void aFailedSwitchReopensNothingOfTheVideoBefore() {
        VideoView::setDelayScale(0.01);
        auto restoreDelays = qScopeGuard([] { VideoView::setDelayScale(1); });
        PlaybackScreen screen;
        VideoView view;
        view.setDelegate(&screen);
        view.resize(640, 360);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.playVideoById("81");
        QKVideoPlayer *engine = view.videoPlayer();
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), int(QKVideoPlayerStatePlaying), 20000);
        VideoControlView *bar = view.playerView()->controlView();
        QCOMPARE(bar->title()->text(), QString("片名81"));

        m_fake->clearLog();
        view.playVideoById("31");
        QVERIFY(m_fake->waitForRequests("/v2/video/getSource", 4, 10000));
        QTRY_COMPARE(playbackLook(*view.playerView()), QString("notice 500"));
        QCOMPARE(view.videoID(), QString("31"));
        QCOMPARE(bar->title()->text(), QString());
        QVERIFY(bar->defineList().isEmpty());
        QVERIFY(!bar->next()->isEnabled());
        QCOMPARE(bar->totalTime(), 0.0);

        // The pointer over the window brings the bar back should it have hidden itself.
        auto clickOnBar = [&](QWidget *button) {
            QTest::mouseMove(view.windowHandle(), bar->mapTo(&view, bar->rect().center()));
            QVERIFY(QTest::qWaitFor([bar] { return bar->isVisible(); }));
            PointerEvents::clickThroughWindow(button);
        };
        clickOnBar(bar->definition());
        QPointer<PlayerDefinitionView> popup = bar->definitionView();
        for (qsizetype i = 0; popup && i < popup->itemArr().size(); ++i) {
            BaseButton *row = popup->itemArr().at(i);
            if (row && row->isEnabled() && popup->rect().contains(row->geometry()))
                clickOnBar(row);
        }
        clickOnBar(bar->next());
        clickOnBar(bar->play());
        // Anything those clicks started would be under way now.
        QVERIFY(engine->state() != QKVideoPlayerStateLoading);
        QCOMPARE(CDNDispatchQueue::pendingCount(), 0);
        QTRY_COMPARE(HttpTask::tasksInFlight(), 0);
        QCOMPARE(m_fake->requestCount("/dispatch/vod") + m_fake->requestCount("/dispatch/hd"), 0);
        QCOMPARE(sourceIds(), QStringList(4, "31"));
        QCOMPARE(engine->state(), int(QKVideoPlayerStateDismissed));
        QCOMPARE(playbackLook(*view.playerView()), QString("notice 500"));
        view.didDisappear();
    }

    void cleanupTestCase() { QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000); }
};

VYRO_TEST_MAIN(TestVideoViewPlayback)
#include "tst_videoviewplayback.moc"
