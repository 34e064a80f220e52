/*
 * Checks what the statistics module sends at application launch, by running a helper program as a
 * separate process against a fake service in this one. Each case writes a bundle folder, picks a
 * HOME, launches the helper, then compares its printed report with the requests the service
 * logged. A GUID kept from one launch can reach the next only through the shared HOME, so a case
 * that needs a first launch takes a fresh one. The request log is cleared between launches that
 * are counted separately.
 */
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "StatisticsBundle.h"
#include "support/FakeService.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

namespace {
// These must agree with StatisticsBundle: "/stat" is the whole statistics address there, while
// "/live" and the GUID base are prefixes that the module extends.
const QString GuidPath = QStringLiteral("/pcc/distribute.do");
const QString StatPath = QStringLiteral("/stat");
const QString LivePath = QStringLiteral("/live/dispatcher.do");

// The helper's "name=value" lines.
QMap<QString, QString> report(const ProcessResult &r) {
    QMap<QString, QString> out;
    // Splits at the first '=', so a value may contain more of them. A line such as "guid=" gives
    // an empty value, and lines without a name are passed over.
    for (const QByteArray &line : r.out.split('\n'))
        if (const qsizetype eq = line.indexOf('='); eq > 0)
            out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    return out;
}
} // namespace

// Each launch is a separate process; launches of one case share a HOME.
class TestLaunch : public QObject {
    Q_OBJECT

    FakeService m_service;
    // Holds the bundle folders and the machine id file for the whole run, while HOME folders
    // belong to single cases.
    QTemporaryDir m_work;
    QString m_machineId;

    ProcessResult launch(const QString &home, const QString &bundle, const QStringList &args = {}) {
        ProcessRunner runner(ProcessRunner::helperPath("StatisticsModel_helper_launch"));
        runner.setHome(home);
        runner.setEnv("VYROTV_BUNDLE_DIR", bundle);
        runner.setEnv("VYRO_TEST_MACHINE_ID_FILE", m_machineId);
        // The helper gives up by itself after 20 seconds with exit code 2, so the 30 seconds here
        // leave it time to print its report.
        const ProcessResult r = runner.run(args, 30000);
        if (!r.ok())
            qWarning("helper failed (%d): %s", r.exitCode, r.err.constData());
        return r;
    }

    // The GUID address is separate from the others so that a case can break it alone. An empty
    // result means the lists could not be written; an existing folder of the same name is written
    // over.
    QString bundle(const QString &name, const QString &guidBase, const QString &dropKey = {}) {
        const QString dir = m_work.filePath(name);
        const QString base = m_service.baseUrl().toString();
        return StatisticsBundle::write(dir, base, guidBase, dropKey) ? dir : QString();
    }

private slots:
    void initTestCase() {
        // The service must be running before bundle() asks for its address.
        QVERIFY(m_service.start());
        m_service.route("GET", StatPath, FakeResponse::text("ok"));
        m_service.route("GET", LivePath, FakeResponse::text("ok"));
        m_machineId = m_work.filePath("machine-id");
        QFile f(m_machineId);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("fedcba9876543210fedcba9876543210\n");
    }
    // Runs before each test and each data row, so the good GUID answer is back after a row has
    // replaced it and counts start from zero.
    void init() {
        m_service.clearLog();
        m_service.route("GET", GuidPath, FakeResponse::json(R"({"data": "GUID-0001"})"));
    }

    void firstLaunchAsksOnceThenNextLaunchSendsAtOnce() {
        QTemporaryDir home;
        const QString dir = bundle("ok", m_service.baseUrl().toString());

        const ProcessResult first = launch(home.path(), dir);
        QVERIFY(first.ok());
        // "asked" is the result of sendAppOpenAtLaunch: 1 when the GUID had to be requested first,
        // 0 when a stored one was used.
        QCOMPARE(report(first).value("asked"), QString("1"));
        QCOMPARE(m_service.requestCount(GuidPath), 1);
        const auto guidRequest = m_service.lastRequest(GuidPath);
        // Checked first, because two empty strings would also pass the comparison below.
        QVERIFY(!report(first).value("uuid").isEmpty());
        QCOMPARE(guidRequest->queryItem("deviceid"), report(first).value("uuid"));
        QCOMPARE(m_service.requestCount(StatPath), 1);
        const auto open = m_service.lastRequest(StatPath);
        QCOMPARE(open->queryItem("act"), QString("open"));
        QCOMPARE(open->queryItem("guid"), QString("GUID-0001"));
        // The app-open event waits for the GUID answer, since it carries that GUID; equal times
        // are allowed because both may arrive within one millisecond.
        QVERIFY(guidRequest->receivedMs <= open->receivedMs);

        m_service.clearLog();
        const ProcessResult next = launch(home.path(), dir);
        QVERIFY(next.ok());
        QCOMPARE(report(next).value("asked"), QString("0"));
        QCOMPARE(m_service.requestCount(GuidPath), 0);
        QCOMPARE(m_service.requestCount(StatPath), 1);
        // No GUID request was made this time, so the value can only have come from what the first
        // process stored.
        QCOMPARE(m_service.lastRequest(StatPath)->queryItem("guid"), QString("GUID-0001"));
    }

    void unusableGuidAnswersStoreNothing_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("empty guid") << QByteArray(R"({"data": ""})") << 200;
        // The value has to be a string: the number 12 is not turned into one.
        QTest::newRow("number guid") << QByteArray(R"({"data": 12})") << 200;
        QTest::newRow("not json") << QByteArray("<html>") << 200;
        // The body alone would be usable here, so the status must be what rejects it.
        QTest::newRow("server error") << QByteArray(R"({"data": "X"})") << 500;
    }
    void unusableGuidAnswersStoreNothing() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        m_service.route("GET", GuidPath, FakeResponse::json(body, status));
        // A new HOME for each row makes sure that no GUID is stored yet.
        QTemporaryDir home;
        const ProcessResult r = launch(home.path(), bundle("ok", m_service.baseUrl().toString()));
        QVERIFY(r.ok());
        // A useless answer must not hold back the app-open event: it goes out once, with an empty
        // guid.
        QCOMPARE(report(r).value("opens"), QString("1"));
        QCOMPARE(m_service.requestCount(StatPath), 1);
        QCOMPARE(m_service.lastRequest(StatPath)->queryItem("guid"), QString(""));
        // Nothing stored: the next launch asks again.
        m_service.clearLog();
        QVERIFY(launch(home.path(), bundle("ok", m_service.baseUrl().toString())).ok());
        QCOMPARE(m_service.requestCount(GuidPath), 1);
    }

    void aGuidServiceThatIsDownStillGivesOneAppOpen() {
        FakeService gone;
        QVERIFY(gone.start());
        const QString goneBase = gone.baseUrl().toString();
        // Starting and then stopping a service gives a well-formed local address where nothing
        // listens any more; the address has to be read before the stop.
        gone.stop();
        QTemporaryDir home;
        const ProcessResult r = launch(home.path(), bundle("down", goneBase));
        QVERIFY(r.ok());
        QCOMPARE(report(r).value("opens"), QString("1"));
        QCOMPARE(m_service.requestCount(StatPath), 1);
        const auto open = m_service.lastRequest(StatPath);
        QCOMPARE(open->queryItem("act"), QString("open"));
        QCOMPARE(open->queryItem("guid"), QString(""));
    }

    // Without a complete StatisticsConfig the module has no statistics address: the app-open
    // event goes nowhere, while the GUID request and the live log do not depend on it.
    void anIncompleteConfigurationSendsNoStatisticsEvents() {
        QTemporaryDir home;
        // The dropped key is not an address itself, which shows that one absent setting is enough
        // to switch the statistics address off. ServiceConfig is still written in full.
        const ProcessResult r =
            launch(home.path(),
                   bundle("incomplete", m_service.baseUrl().toString(), "enableCatchException"),
                   {"--live"});
        QVERIFY(r.ok());
        // The helper counts published notifications, not requests, so it sees the event although
        // nothing is sent to the statistics address.
        QCOMPARE(report(r).value("opens"), QString("1"));
        QCOMPARE(m_service.requestCount(GuidPath), 1);
        QCOMPARE(m_service.requestCount(StatPath), 0);
        QCOMPARE(m_service.requestCount(LivePath), 1);
    }
};

VYRO_TEST_MAIN_CORE(TestLaunch)
#include "tst_launch.moc"
