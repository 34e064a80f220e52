// The demo's videos play through the real playback view and libmpv (no picture, no sound):
// the demo folder answers the source and the CDN dispatch, a short clip stands in for the
// demo videos under /media/. An episode plays, its definitions are on the bar, a change of
// definition plays the other demo video, and the end moves on to the next episode until the
// last. Runs in a network namespace of its own when it can, so CDN node reports stay there.
#include "HeadlessMpv.h"
#include "player/MpvPlayer.h"
#include "player/QKVideoPlayer.h"
#include "player/VideoAuthentication.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerTrack.h"
#include "player/VideoPlayerView.h"
#include "player/VideoView.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/CredentialStore.h"
#include "platform/HttpTask.h"

#include <QTest>

#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/PrivateNetwork.h"
#include "support/TempHome.h"

namespace {
class Screen : public QObject, public VHPlayerViewDelegate {
public:
    QList<qint64> events;
    void playerControlEvent(qint64 event, const QVariant &) override { events << event; }
};
} // namespace

class TestDemoPlayback : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> m_fake;

    QStringList mediaRequested() const {
        QStringList names;
        for (const FakeRequest &r : m_fake->requests())
            if (r.path.startsWith("/media/"))
                names << r.path.mid(7);
        return names;
    }

private slots:
    void initTestCase() {
        QString problem;
        if (!PrivateNetwork::enter(&problem))
            qWarning("no network of our own (%s)", qPrintable(problem));
        const QString clip = MediaFixtures::clip(3.0);
        QVERIFY2(!clip.isEmpty(), qPrintable(MediaFixtures::lastError()));
        MpvPlayer::setDefaultOptions(headlessMpvOptions(5));

        m_fake = std::make_unique<FakeService>();
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(*m_fake);
        m_fake->routePrefix("GET", "/media/", FakeResponse::file(clip, "video/mp4"));
        QVERIFY(m_fake->start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_fake->baseUrl().toString());
        CredentialStore::shared().setScope(
            QStringLiteral("test-demoplayback-%1").arg(QCoreApplication::applicationPid()));
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("G-3"), "vyrotv.mac.guid");
    }

    void episodesPlayInEveryDefinitionAndFollowEachOther() {
        Screen screen;
        VideoView view;
        view.setDelegate(&screen);
        view.resize(640, 360);
        view.playVideoById("9002");
        QKVideoPlayer *engine = view.videoPlayer();
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), int(QKVideoPlayerStatePlaying), 20000);
        VideoControlView *bar = view.playerView()->controlView();
        QCOMPARE(bar->defineList().size(), 3);
        QVERIFY(bar->next()->isEnabled());
        QCOMPARE(mediaRequested().value(0), QString("vod-360p.mp4"));

        // Another definition plays the demo video of that size.
        view.videoQualityButtonTapped(2);
        QTRY_VERIFY_WITH_TIMEOUT(mediaRequested().contains("vod-720p.mp4"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), int(QKVideoPlayerStatePlaying), 20000);

        // The end moves on to the last episode, which has no next one.
        QTRY_COMPARE_WITH_TIMEOUT(screen.events, QList<qint64>{PlayerScreenEventNextVideo}, 20000);
        QCOMPARE(view.videoID(), QString("9003"));
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), int(QKVideoPlayerStatePlaying), 20000);
        QCOMPARE(view.currentVideoTrack()->videoObject()->videoId(), QString("9003"));
        QVERIFY(!bar->next()->isEnabled());
        view.didDisappear();
    }

    void cleanupTestCase() { QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000); }
};

VYRO_TEST_MAIN(TestDemoPlayback)
#include "tst_demoplayback.moc"
