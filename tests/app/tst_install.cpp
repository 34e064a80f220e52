// The client installed as a desktop application: `cmake --install` into a fresh prefix lays
// out the program, its bundle folder, the desktop entry, the icons and the software-centre
// description, which the desktop's own validators accept, and the installed program starts.
#include "ClientBundle.h"
#include "support/FakeService.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

#include "NetworkModel/NetworkConfig.h"
#include "NetworkModel/ServiceConfig.h"
#include "StatisticsModel/StatisticsConfig.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
const QString kAppId = QStringLiteral("com.vyrotv.VyroTV");

// Runs a program to its end; the text of what went wrong, or nothing.
QString runToEnd(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(180000))
        return program + QStringLiteral(" did not end: ") + process.errorString();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAll());
    return {};
}

// An https address with a host, as the deployment's lists must hold.
bool isServiceAddress(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// The installed client started with `env` (a fresh home) until the service sees the API's
// first request, the window's hot words.
void startsToItsFirstRequest(const QString &client, const QList<QPair<QString, QString>> &variables,
                             FakeService &service) {
    TempHome home;
    QProcessEnvironment env = TempHome::environment(home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto &[name, value] : variables)
        env.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(client, {});
    QVERIFY(process.waitForStarted(10000));
    const bool asked = service.waitForRequest("/v1/search/getHotWords", 30000).has_value();
    process.terminate();
    QVERIFY(process.waitForFinished(20000));
    QVERIFY2(asked, process.readAllStandardError().constData());
}
} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_prefix.isValid());
        const QString problem =
            runToEnd(QStringLiteral(VYRO_CMAKE_COMMAND),
                     {"--install", ProcessRunner::binaryDir(), "--prefix", m_prefix.path()});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void laysOutTheDesktopApplication() {
        const QDir prefix(m_prefix.path());
        QStringList expected{"bin/VyroTV",
                             "share/vyrotv/NetworkConfig.plist",
                             "share/vyrotv/StatisticsConfig.plist",
                             "share/vyrotv/ServiceConfig.plist",
                             "share/applications/" + kAppId + ".desktop",
                             "share/metainfo/" + kAppId + ".metainfo.xml",
                             "share/icons/hicolor/scalable/apps/" + kAppId + ".svg"};
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
            expected
                << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId);
        for (const QString &file : expected)
            QVERIFY2(QFileInfo(prefix.filePath(file)).isFile(), qPrintable(file));
        QVERIFY(QFileInfo(prefix.filePath("bin/VyroTV")).isExecutable());
        // Each theme size is drawn at its own size.
        for (int size : {16, 256}) {
            const QImage icon(prefix.filePath(
                QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)));
            QCOMPARE(icon.size(), QSize(size, size));
        }

        const QString desktop = prefix.filePath("share/applications/" + kAppId + ".desktop");
        QString problem = runToEnd("desktop-file-validate", {desktop});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        problem = runToEnd("appstreamcli",
                           {"validate", "--no-net", "--pedantic",
                            prefix.filePath("share/metainfo/" + kAppId + ".metainfo.xml")});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QFile entry(desktop);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = entry.readAll().split('\n');
        QVERIFY(lines.contains("Categories=AudioVideo;Video;Player;"));
        QVERIFY(lines.contains("Icon=" + kAppId.toUtf8()));
        QVERIFY(lines.contains("Exec=VyroTV"));
    }

    // The lists the installed client reads at start are complete (a list that lacks a
    // required key is ignored whole) and name the service's own https addresses.
    void installedListsNameTheService() {
        const QDir bundle(m_prefix.filePath("share/vyrotv"));
        QString error;
        const auto network =
            PropertyList::readDictionary(bundle.filePath("NetworkConfig.plist"), &error);
        QVERIFY2(network, qPrintable(error));
        const auto networkConfig = NetworkConfig::fromDictionary(*network, &error);
        QVERIFY2(networkConfig, qPrintable(error));
        QVERIFY(isServiceAddress(networkConfig->activeBaseUrl()));
        QVERIFY(!networkConfig->developmentEnvironment());

        const auto statistics =
            PropertyList::readDictionary(bundle.filePath("StatisticsConfig.plist"), &error);
        QVERIFY2(statistics, qPrintable(error));
        const auto statisticsConfig = StatisticsConfig::fromDictionary(*statistics, &error);
        QVERIFY2(statisticsConfig, qPrintable(error));
        QVERIFY(isServiceAddress(statisticsConfig->baseUrl()));

        const auto services =
            PropertyList::readDictionary(bundle.filePath("ServiceConfig.plist"), &error);
        QVERIFY2(services, qPrintable(error));
        const ServiceConfig serviceConfig = ServiceConfig::fromDictionary(*services);
        for (const QString &address :
             {serviceConfig.guidBaseUrl(), serviceConfig.liveLogBaseUrl(),
              serviceConfig.cdnStatisticsBaseUrl(), serviceConfig.crashReportUrl(),
              serviceConfig.accountWebBaseUrl(), serviceConfig.purchaseUrl()})
            QVERIFY2(isServiceAddress(address), qPrintable(address));
    }

    // Pointed at a bundle folder of its own, as tests and the demo do.
    void installedClientStartsWithABundleFolder() {
        QTemporaryDir bundle;
        FakeService service;
        QVERIFY(service.start());
        QVERIFY(ClientBundle::write(bundle.path(), service.baseUrl().toString()));
        startsToItsFirstRequest(m_prefix.filePath("bin/VyroTV"),
                                {{"VYROTV_BUNDLE_DIR", bundle.path()},
                                 {"VYROTV_REACHABILITY_FILE", bundle.filePath("network")}},
                                service);
    }

    // Without that, the installed client reads the lists of its own installed tree: here
    // a copy of that tree whose lists point at the fake service.
    void installedClientReadsTheListsOfItsTree() {
        QTemporaryDir tree;
        const QDir to(tree.path());
        QVERIFY(to.mkpath("bin") && to.mkpath("share/vyrotv"));
        QVERIFY(QFile::copy(m_prefix.filePath("bin/VyroTV"), to.filePath("bin/VyroTV")));
        FakeService service;
        QVERIFY(service.start());
        QVERIFY(ClientBundle::write(to.filePath("share/vyrotv"), service.baseUrl().toString()));
        startsToItsFirstRequest(to.filePath("bin/VyroTV"),
                                {{"VYROTV_REACHABILITY_FILE", to.filePath("share/vyrotv/network")}},
                                service);
    }

private:
    QTemporaryDir m_prefix;
};

VYRO_TEST_MAIN_CORE(TestInstall)
#include "tst_install.moc"
