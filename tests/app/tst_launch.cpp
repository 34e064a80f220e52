// The real client started as a program of its own, with a fresh HOME and runtime folder.
#include "support/FakeService.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Writes a property list of text values.
void writePlist(const QString &path, const QList<QPair<QString, QString>> &values) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const auto &[key, value] : values)
        xml += "<key>" + key.toUtf8() + "</key><string>" + value.toHtmlEscaped().toUtf8() +
               "</string>\n";
    xml += "</dict></plist>\n";
    file.write(xml);
}

// A bundle folder whose lists point every address at the fake service.
void writeBundle(const QString &folder, const FakeService &service) {
    const QString base = service.baseUrl().toString();
    QFile network(folder + "/NetworkConfig.plist");
    QVERIFY(network.open(QIODevice::WriteOnly));
    network.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>version</key><string>1.0</string>"
                  "<key>reviewMode</key><integer>0</integer>"
                  "<key>developmentEnvironment</key><false/>"
                  "<key>logLevel</key><integer>0</integer><key>logEnabled</key><false/>"
                  "<key>baseUrl</key><string>" +
                  base.toUtf8() + "/</string><key>developmentBaseUrl</key><string>" +
                  base.toUtf8() +
                  "/</string>"
                  "<key>canStatistics</key><true/></dict></plist>\n");
    network.close();
    writePlist(folder + "/ServiceConfig.plist", {{"guidBaseUrl", base},
                                                 {"liveLogBaseUrl", base + "/livelog/"},
                                                 {"cdnStatisticsBaseUrl", base + "/cdnstat/"},
                                                 {"crashReportUrl", base + "/crash/report"},
                                                 {"accountWebBaseUrl", base + "/account/"},
                                                 {"purchaseUrl", base + "/purchase/"}});
}
} // namespace

class TestLaunch : public QObject {
    Q_OBJECT
private slots:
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
        writeBundle(bundle.path(), service);
        // The network counts as up from the start.
        QFile network(bundle.filePath("network"));
        QVERIFY(network.open(QIODevice::WriteOnly));
        network.write("online\n");
        network.close();

        QProcess client;
        QProcessEnvironment env = TempHome::environment(home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VYROTV_BUNDLE_DIR", bundle.path());
        env.insert("VYROTV_REACHABILITY_FILE", network.fileName());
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
};

VYRO_TEST_MAIN_CORE(TestLaunch)
#include "tst_launch.moc"
