// The real client started as a program of its own, with a fresh HOME and runtime folder.
#include "ClientBundle.h"
#include "HookedClient.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A bundle folder whose lists point every address at the fake service, with the network up.
void writeBundle(const QString &folder, const FakeService &service) {
    QVERIFY(ClientBundle::write(folder, service.baseUrl().toString()));
}

// The client started with its test hooks against a fake service: the network counts as up,
// the device already has its GUID, the player has no outputs; commands go in on its
// standard input, and what the client reports comes back on its standard output.
class LaunchedClient {
public:
    LaunchedClient(const TempHome &home, const FakeService &service) {
        writeBundle(m_bundle.path(), service);
        QSettings defaults(home.configHome() + "/VyroTV/VyroTV.ini", QSettings::IniFormat);
        defaults.setValue("vyrotv.mac.guid", "G-1");
        defaults.sync();
        m_environment = HookedClient::environment(home.path(), m_bundle.path());
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_environment.insert("VYROTV_TEST_HEADLESS_PLAYER", "1");
    }
    bool start() { return process.launch(m_environment); }
    void send(const QByteArray &command) { process.send(QString::fromUtf8(command)); }
    // The lines the client has reported so far, without their "hook: ".
    QList<QByteArray> reports() {
        QList<QByteArray> lines;
        for (const QByteArray &line : process.output().split('\n'))
            if (line.startsWith(kReportPrefix))
                lines << line.mid(qsizetype(qstrlen(kReportPrefix)));
        return lines;
    }
    bool waitForReport(const QByteArray &line, int timeoutMs = 20000, int after = 0) {
        QElapsedTimer clock;
        clock.start();
        while (!reports().mid(after).contains(line)) {
            if (clock.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(50);
        }
        return true;
    }
    // Ended by itself with code 0 and without a sanitizer's report.
    QString cleanExitProblem() {
        if (!process.waitForFinished(20000))
            return "still running";
        const QByteArray err = process.errors();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return QStringLiteral("exit code %1: %2").arg(process.exitCode()).arg(err);
        if (err.contains("Sanitizer") || err.contains("runtime error:"))
            return QString::fromUtf8(err);
        return {};
    }

    HookedClient process;

private:
    static constexpr const char *kReportPrefix = "hook: ";

    QTemporaryDir m_bundle;
    QProcessEnvironment m_environment;
};
} // namespace

class TestLaunch : public QObject {
    Q_OBJECT
private slots:
    // Libraries the launch does not need are opened when first used: linked, they and what
    // they pull in would be loaded before main at every launch.
    void librariesOpenedOnFirstUseAreNotLinked() {
        QProcess readelf;
        readelf.start("readelf", {"--dynamic", "--wide", ProcessRunner::clientPath()});
        QVERIFY2(readelf.waitForFinished(30000) && readelf.exitCode() == 0,
                 readelf.readAllStandardError().constData());
        const QByteArray dynamic = readelf.readAllStandardOutput();
        QVERIFY(dynamic.contains("(NEEDED)"));
        for (const char *late : {"[libpulse.so", "[libsecret-1.so", "[libcrypto.so", "[libmpv.so"})
            QVERIFY2(!dynamic.contains(late), late);
    }

    void secondLaunchOfTheClientEndsAndTheFirstKeepsRunning() {
        TempHome home;
        const QProcessEnvironment env = TempHome::environment(home.path());
        QProcess first;
        QProcessEnvironment firstEnv = env;
        firstEnv.insert("QT_QPA_PLATFORM", "offscreen");
        first.setProcessEnvironment(firstEnv);
        first.start(ProcessRunner::clientPath(), {});
        QVERIFY(first.waitForStarted());
        const QString socket = home.runtimeDir() + "/vyrotv-instance";
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 20000);

        ProcessRunner second(ProcessRunner::clientPath());
        second.setHome(home.path());
        second.setEnv("QT_QPA_PLATFORM", "offscreen");
        const ProcessResult result = second.run({}, 20000);
        QVERIFY2(result.ok(), result.err.constData());
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    void twoLaunchesInTheSameInstantLeaveOneClient() {
        TempHome home;
        QProcessEnvironment env = TempHome::environment(home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess first, second;
        for (QProcess *client : {&first, &second})
            client->setProcessEnvironment(env);
        first.start(ProcessRunner::clientPath(), {});
        second.start(ProcessRunner::clientPath(), {});
        QVERIFY(first.waitForStarted() && second.waitForStarted());
        // One of them hands its request to the other and ends; the other keeps running.
        QTRY_VERIFY_WITH_TIMEOUT(
            first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning, 30000);
        QProcess &ended = first.state() == QProcess::NotRunning ? first : second;
        QProcess &running = &ended == &first ? second : first;
        QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
        QVERIFY2(ended.exitCode() == 0, ended.readAllStandardError().constData());
        QTest::qWait(1000);
        QCOMPARE(running.state(), QProcess::Running);
        running.terminate();
        QVERIFY(running.waitForFinished(10000));
    }

    void launchRequestsCarryTheStoredDeviceIdentity() {
#ifndef VYRO_TEST_HOOKS
        QSKIP("drives the network state through the test hooks: configure with "
              "-DVYRO_TEST_HOOKS=ON (./test.sh does)");
#endif
        TempHome home;
        QTemporaryDir bundle;
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/v1/search/getHotWords",
                      FakeResponse::json(R"({"err_code":200,"err_msg":"ok","data":["a","b"]})"));
        service.route(
            "GET", "/v1/detect/update",
            FakeResponse::json(R"({"err_code":200,"err_msg":"ok","data":{"needUpdate":0}})"));
        writeBundle(bundle.path(), service); // the network counts as up from the start

        QProcess client;
        QProcessEnvironment env = TempHome::environment(home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VYROTV_BUNDLE_DIR", bundle.path());
        env.insert("VYROTV_REACHABILITY_FILE", bundle.filePath("network"));
        client.setProcessEnvironment(env);
        client.start(ProcessRunner::clientPath(), {});
        QVERIFY(client.waitForStarted());
        QVERIFY(service.waitForRequests("/v1/detect/update", 1, 20000));
        const auto hotWords = service.lastRequest("/v1/search/getHotWords");
        QVERIFY(hotWords);
        // Without a stored GUID the GUID service is asked first, once; then the window's
        // hot words and the update check, each exactly once.
        QStringList order;
        for (const FakeRequest &r : service.requests())
            if (!r.path.startsWith(QLatin1String("/stat/"))) // statistics go their own way
                order << r.path;
        QCOMPARE(order.mid(0, 2), (QStringList{"/pcc/distribute.do", "/v1/search/getHotWords"}));
        QCOMPARE(service.requestCount("/pcc/distribute.do"), 1);
        QCOMPARE(service.requestCount("/v1/search/getHotWords"), 1);
        QCOMPARE(service.requestCount("/v1/detect/update"), 1);

        // The device identity was stored before the first request and travels with it.
        QSettings defaults(home.configHome() + "/VyroTV/VyroTV.ini", QSettings::IniFormat);
        const QString uuid = defaults.value("vyrotv.mac.uuid").toString();
        QVERIFY(!uuid.isEmpty());
        QCOMPARE(hotWords->queryItem("mac"), uuid);
        QCOMPARE(hotWords->queryItem("osType"), QStringLiteral("MacOSX"));
        QCOMPARE(defaults.value("NSFullScreenMenuItemEverywhere").toString(),
                 QStringLiteral("false"));
        client.terminate();
        QVERIFY(client.waitForFinished(10000));
    }

    void reportOfTheLastCrashIsSentAtStartAndDeleted() {
        TempHome home;
        QTemporaryDir bundle;
        FakeService service;
        QVERIFY(service.start());
        service.route("POST", "/crash/report", FakeResponse::withStatus(200));
        writeBundle(bundle.path(), service);
        const QString crashes = home.stateHome() + "/VyroTV/Crashes";
        QVERIFY(QDir().mkpath(crashes));
        QFile report(crashes + "/1-42.crash");
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write("signal: 11\n");
        report.close();

        QProcess client;
        QProcessEnvironment env = TempHome::environment(home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VYROTV_BUNDLE_DIR", bundle.path());
        client.setProcessEnvironment(env);
        client.start(ProcessRunner::clientPath(), {});
        QVERIFY(client.waitForStarted());
        const auto request = service.waitForRequest("/crash/report", 20000);
        QVERIFY(request);
        QCOMPARE(request->body, QByteArray("signal: 11\n"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(report.fileName()), 5000);
        client.terminate();
        QVERIFY(client.waitForFinished(10000));
    }

    // A second launch brings back the window the user closed, and the client it found goes
    // on running.
    void secondLaunchBringsTheClosedWindowBack() {
        VYRO_SKIP_WITHOUT_TEST_HOOKS();
        TempHome home;
        FakeService service;
        QVERIFY(service.start());
        LaunchedClient client(home, service);
        QVERIFY(client.start());
        QVERIFY(client.waitForReport("window shown"));
        client.send("close");
        QVERIFY(client.waitForReport("window hidden"));
        const int hiddenAt = int(client.reports().indexOf("window hidden"));

        ProcessRunner second(ProcessRunner::clientPath());
        second.setHome(home.path());
        second.setEnv("QT_QPA_PLATFORM", "offscreen");
        const ProcessResult result = second.run({}, 20000);
        QVERIFY2(result.ok(), result.err.constData());
        QVERIFY(client.waitForReport("window shown", 10000, hiddenAt));
        client.send("quit");
        const QString problem = client.cleanExitProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Quitting ends the client cleanly whatever it is waiting for: a video that
    // plays from a slow stream, or the CDN dispatch of one, with API requests unanswered.
    void quitEndsCleanlyWhilePlaybackAndRequestsAreUnderWay_data() {
        QTest::addColumn<bool>("dispatchAnswers");
        QTest::newRow("video plays") << true;
        QTest::newRow("dispatch waits") << false;
    }
    void quitEndsCleanlyWhilePlaybackAndRequestsAreUnderWay() {
        VYRO_SKIP_WITHOUT_TEST_HOOKS();
        QFETCH(bool, dispatchAnswers);
        const QString clip = MediaFixtures::clip(8.0);
        QVERIFY2(!clip.isEmpty(), qPrintable(MediaFixtures::lastError()));
        TempHome home;
        FakeService service;
        QVERIFY(service.start());
        const QString base = service.baseUrl().toString();
        // Every request the client makes stays unanswered but the video's own.
        service.routePrefix("*", "/", FakeResponse::hanging());
        const QJsonObject video{
            {"videoId", "1"},
            {"videoName", "片名"},
            {"videoSources",
             QJsonArray{QJsonObject{{"definition", 1}, {"name", "标清"}, {"url", "/vod?id=1"}}}},
            {"videoDomains", QJsonArray{base + "/dispatch"}}};
        service.route("GET", "/v2/video/getSource",
                      FakeResponse::json(
                          QJsonDocument(QJsonObject{{"err_code", 200}, {"data", video}}).toJson()));
        if (dispatchAnswers) {
            service.routePrefix(
                "GET", "/dispatch/",
                FakeResponse::json(QJsonDocument(QJsonObject{{"status", "OK"},
                                                             {"info", base + "/media/clip.mp4?"}})
                                       .toJson()));
            FakeResponse media = FakeResponse::file(clip, "video/mp4");
            media.ranges = true;
            // Slow enough that the player is still reading when the client quits.
            service.route("GET", "/media/clip.mp4", media.throttle(100000));
        }

        LaunchedClient client(home, service);
        QVERIFY(client.start());
        QVERIFY(client.waitForReport("window shown"));
        client.send("play 1");
        if (dispatchAnswers)
            QVERIFY2(client.waitForReport("player play"), client.reports().join('|').constData());
        else
            QVERIFY(service.waitForRequest("/dispatch/vod", 20000));
        // The window's own API request is held too.
        QVERIFY(service.waitForRequest("/v1/search/getHotWords", 20000));

        client.send("quit");
        const QString problem = client.cleanExitProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

VYRO_TEST_MAIN_CORE(TestLaunch)
#include "tst_launch.moc"
