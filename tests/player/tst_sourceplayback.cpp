// A video from its source answer to its picture: the answer is fetched and mapped, a VOD
// track made from it is handed to the engine, dispatched against the fake CDN and its clip
// played by real libmpv (no picture, no sound); releasing the track tells the node. Runs
// in a network namespace of its own, where the node may listen on 127.0.0.1:80.
#include "PlayerRig.h"

#include "HeadlessMpv.h"
#include "player/MpvPlayer.h"
#include "player/Video.h"
#include "player/VideoAuthentication.h"
#include "player/VideoPlayerTrack.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/CredentialStore.h"
#include "platform/HttpTask.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "support/AnswerRecorder.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/PrivateNetwork.h"
#include "support/TempHome.h"

// One fake service stands for both the API and the CDN, and a second one for the node that is told
// when a track goes. initTestCase() sets up the routes, the base URL, the guid and mpv's defaults,
// all of which must be in place before the test builds its operation and its engine.
class TestSourcePlayback : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_fake;
    // Null when port 80 could not be bound. The test then still plays the clip and skips only the
    // check of the offline report.
    std::unique_ptr<FakeService> m_node;

private slots:
    void initTestCase() {
        QString problem;
        // Failing to enter is only a warning: the test can run in the shared network, though port
        // 80 may be taken there.
        if (!PrivateNetwork::enter(&problem))
            qWarning("no network of our own (%s)", qPrintable(problem));
        const QString clip = MediaFixtures::clip(2.0);
        QVERIFY2(!clip.isEmpty(), qPrintable(MediaFixtures::lastError()));
        MpvPlayer::setDefaultOptions(headlessMpvOptions(5));

        m_fake = std::make_unique<FakeService>();
        QVERIFY(m_fake->start());
        const QString base = m_fake->baseUrl().toString();
        // The source's URL is a path, completed by the domain: base + "/dispatch" and "/vod?id=42"
        // give the "/dispatch/vod" route below.
        const QJsonObject data{
            {"videoId", "42"},
            {"videoName", "片名"},
            {"videoSources", QJsonArray{QJsonObject{{"definition", 1}, {"url", "/vod?id=42"}}}},
            {"videoDomains", QJsonArray{base + "/dispatch"}}};
        m_fake->route("GET", "/v2/video/getSource",
                      FakeResponse::json(
                          QJsonDocument(QJsonObject{{"err_code", 200}, {"data", data}}).toJson()));
        // The dispatch answers with the address of the clip itself. Its uuid=e2e has to come back
        // later, in the media request and in the offline report.
        m_fake->route("GET", "/dispatch/vod",
                      FakeResponse::json(
                          QJsonDocument(QJsonObject{{"status", "OK"},
                                                    {"info", base + "/media/clip.mp4?uuid=e2e"}})
                              .toJson()));
        m_fake->route("GET", "/media/clip.mp4", FakeResponse::file(clip, "video/mp4"));
        MacJsonHttpOperationConfig::singleton().setBase_url(base);
        CredentialStore::shared().setScope(
            QStringLiteral("test-sourceplayback-%1").arg(QCoreApplication::applicationPid()));
        // A fixed guid lets the test compare whole query strings, as in "id=42&guid=G-9".
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("G-9"), "vyrotv.mac.guid");

        // Handed to m_node only after start(80) succeeds, so a non-null m_node means a node that
        // listens.
        auto node = std::make_unique<FakeService>();
        node->routePrefix("GET", "/", FakeResponse::text("ok"));
        if (node->start(80))
            m_node = std::move(node);
    }

    void mappedAnswerPlaysThroughTheDispatch() {
        AnswerRecorder recorder;
        Video::getSourceWithVideoId(42, &recorder)->startOperation();
        auto answer = recorder.waitForAnswer<Video>();
        QVERIFY(answer && answer->isValid());

        QStringList log;
        RecordingView view(&log);
        RecordingDelegate delegate(&log);
        QKVideoPlayer engine(&view);
        engine.setDelegate(&delegate);
        auto track = std::make_unique<VideoPlayerTrack>();
        track->setVideoObject(answer->videoData());
        engine.loadVideoWithTrack(track.get());
        QTRY_COMPARE_WITH_TIMEOUT(engine.state(), int(QKVideoPlayerStatePlaying), 20000);
        // The playing state alone could be reached without progress; a clock past 0.2 s of the 2 s
        // clip shows that media is really being played.
        QTRY_VERIFY_WITH_TIMEOUT(engine.currentTime() > 0.2, 10000);

        QCOMPARE(m_fake->lastRequest("/dispatch/vod")->target,
                 QByteArray("/dispatch/vod?id=42&guid=G-9"));
        const auto media = m_fake->lastRequest("/media/clip.mp4");
        QVERIFY(media);
        QCOMPARE(media->query, QByteArray("uuid=e2e&guid=G-9"));
        QCOMPARE(track->nodeip(), QString("127.0.0.1"));
        QVERIFY(!log.join('\n').contains("error"));

        // Playback stops before the track is destroyed, because the engine was given only a plain
        // pointer to it. Destroying the track is what sends the report.
        engine.stop();
        track.reset();
        if (m_node) {
            QVERIFY(m_node->waitForRequest("/offline.do"));
            // The report carries the uuid from the media URL, without the guid that the other two
            // requests have.
            QCOMPARE(m_node->lastRequest()->target, QByteArray("/offline.do?uuid=e2e"));
        }
        // The report has ended before the application goes.
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
        // The skip comes last, so that a failure in anything before it still counts.
        if (!m_node)
            QSKIP("127.0.0.1:80 is taken: the offline report was not checked");
    }
};

VYRO_TEST_MAIN(TestSourcePlayback)
#include "tst_sourceplayback.moc"
