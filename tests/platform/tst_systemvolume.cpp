/*
 * Runs the volume calls against a private sound server started once for the whole class. Before
 * each test the calls are pointed back at that server, because some tests redirect them to an
 * address with no server or to a socket that stays mute. Levels are fractions from 0 to 1, while
 * the server's own channel values count 65536 as full.
 */
#include "platform/SystemVolume.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QTest>

#include "support/SoundServer.h"
#include "support/TempHome.h"

// The volume layer against a real sound server with a null sink, without a server, and
// with one that never answers.
class TestSystemVolume : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_server.start(), "the sound server did not start"); }
    void init() { m_server.useThis(); }

    void setThenReadBack_data() {
        QTest::addColumn<float>("set");
        QTest::addColumn<float>("read");
        QTest::newRow("0.35") << 0.35f << 0.35f;
        QTest::newRow("silent") << 0.0f << 0.0f;
        QTest::newRow("full") << 1.0f << 1.0f;
        QTest::newRow("above full is clamped") << 1.7f << 1.0f;
        QTest::newRow("below silent is clamped") << -0.2f << 0.0f;
    }
    void setThenReadBack() {
        QFETCH(float, set);
        QFETCH(float, read);
        // Starts from a level that no row uses, so a set that did nothing cannot pass.
        QVERIFY(SystemVolume::setOutputVolume(0.6f));
        QVERIFY(SystemVolume::setOutputVolume(set));
        QVERIFY(qAbs(SystemVolume::outputVolume() - read) < 0.001f);
    }

    void settingKeepsTheBalanceAndReadsTheLoudestChannel() {
        QVERIFY(SoundServer::pactl({"set-sink-volume", SoundServer::kSinkName, "80%", "40%"}));
        QVERIFY(qAbs(SystemVolume::outputVolume() - 0.8f) < 0.001f);
        QVERIFY(SystemVolume::setOutputVolume(0.5f));
        const QList<int> channels = SoundServer::channelVolumes();
        // The loudest channel takes the new level and the other keeps its ratio: 0.5 of 65536 is
        // 32768, and 40/80 of that is 16384. The margin of 2 allows for rounding.
        QCOMPARE(channels.size(), 2);
        QVERIFY(qAbs(channels[0] - 32768) <= 2);
        QVERIFY(qAbs(channels[1] - 16384) <= 2);
        // Silent channels have no balance to keep: each gets the new level.
        QVERIFY(SystemVolume::setOutputVolume(0));
        QVERIFY(SystemVolume::setOutputVolume(0.25f));
        QCOMPARE(SoundServer::channelVolumes(), QList<int>({16384, 16384}));
    }

    void withoutServerReadsSilentAndSetsNothing() {
        QVERIFY(SystemVolume::setOutputVolume(0.7f));
        SoundServer::useServer("unix:" + m_server.folder() + "/no-such-server");
        QCOMPARE(SystemVolume::outputVolume(), 0.0f);
        QVERIFY(!SystemVolume::setOutputVolume(0.2f));
        m_server.useThis();
        // Still the level from before: the call without a server changed nothing on the real one.
        QVERIFY(qAbs(SystemVolume::outputVolume() - 0.7f) < 0.001f);
    }

    void aServerThatNeverAnswersCostsOnlyTheBudget() {
        // Listens, takes connections into its backlog and never says a word.
        QLocalServer silent;
        QVERIFY(silent.listen(m_server.folder() + "/silent"));
        SoundServer::useServer("unix:" + silent.fullServerName());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(SystemVolume::outputVolume(200), 0.0f);
        QVERIFY(!SystemVolume::setOutputVolume(0.3f, 200));
        // Two calls of 200 ms each; the generous limit leaves room for a slow machine and still
        // catches a call that hangs.
        QVERIFY2(clock.elapsed() < 5000, "a call waited past its budget");
    }

private:
    SoundServer m_server;
};

VYRO_TEST_MAIN_CORE(TestSystemVolume)
#include "tst_systemvolume.moc"
