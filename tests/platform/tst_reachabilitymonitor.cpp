/*
 * Tests the reachability monitor at two levels. A driven source feeds it chosen statuses to show
 * which of them become signals, and what starting, stopping and swapping sources do. The
 * routing-table source is then watched for real: the test program launches itself again inside a
 * network namespace, where it prints one line per report, while the parent changes links and
 * routes with the ip tool and reads those lines. That is why main is written out by hand: it must
 * recognise the probe flag before any test setup.
 */
#include "platform/DrivenReachabilitySource.h"
#include "platform/NetlinkReachabilitySource.h"
#include "platform/ReachabilityMonitor.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "support/TempHome.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Gives both sides one text form, such as "online=1 iface=eth0 wifi=0", so a probe's output line
// and an expected status compare as plain strings.
QString describe(const ReachabilityStatus &s) {
    return QStringLiteral("online=%1 iface=%2 wifi=%3")
        .arg(int(s.online))
        .arg(s.interfaceName)
        .arg(int(s.wifi));
}

// Runs `ip` with arguments; answers whether it succeeded.
bool ip(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    // waitForFinished is false when the tool could not start or ran past ten seconds, so those
    // cases count as failure too.
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

const char *const kProbeFlag = "--reachability-probe";

// Inside the namespace: print every report of the routing-table source, one per line.
int runProbe(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    NetlinkReachabilitySource source;
    // Connected before start, so a first report made while starting is not lost.
    QObject::connect(&source, &ReachabilitySource::statusReported, [](const ReachabilityStatus &s) {
        std::printf("%s\n", qPrintable(describe(s)));
        // Standard output is a pipe here and would be buffered in blocks; without the flush the
        // parent would wait for a line still held in this process.
        std::fflush(stdout);
    });
    source.start();
    return app.exec();
}

} // namespace

class TestReachabilityMonitor : public QObject {
    Q_OBJECT
private slots:
    void reportsOnceAtStartThenEachChange() {
        ReachabilityMonitor monitor;
        auto owned =
            std::make_unique<DrivenReachabilitySource>(ReachabilityStatus{true, "eth0", false});
        // The monitor takes ownership on the next line; this plain pointer only drives the source
        // and is valid as long as the monitor keeps it.
        auto *source = owned.get();
        monitor.setSource(std::move(owned));
        QSignalSpy spy(&monitor, &ReachabilityMonitor::statusChanged);

        // A source that is online does not make the monitor reachable until monitoring has
        // started.
        QVERIFY(!monitor.isReachable());
        source->goOffline(); // not started: the monitor hears nothing
        source->goOnline("eth0");
        QCOMPARE(spy.count(), 0);

        monitor.startMonitoring();
        QCOMPARE(spy.count(), 1);
        QVERIFY(monitor.isReachable());

        // Six statuses give four signals, as the first repeats the one reported at start and the
        // fifth repeats the fourth. With the report at start the spy holds five.
        const QList<ReachabilityStatus> reports = {
            {true, "eth0", false},  // the same again: no report
            {true, "wlan0", false}, // interface changed
            {true, "wlan0", true},  // Wi-Fi changed
            {false, "", false},     // offline
            {false, "", false},     // still offline: no report
            {true, "eth0", false},
        };
        for (const auto &r : reports)
            source->setStatus(r);
        QStringList seen;
        for (const auto &args : std::as_const(spy))
            seen << describe(args.at(0).value<ReachabilityStatus>());
        QCOMPARE(seen, QStringList({"online=1 iface=eth0 wifi=0", "online=1 iface=wlan0 wifi=0",
                                    "online=1 iface=wlan0 wifi=1", "online=0 iface= wifi=0",
                                    "online=1 iface=eth0 wifi=0"}));

        // The last status was online, so the false answer below comes from stopping and not from
        // the source.
        monitor.stopMonitoring();
        QVERIFY(!monitor.isReachable());
        QVERIFY(!source->isStarted());
    }

    // Swapping the source of a running monitor starts the new one, whose first report
    // counts as a first report again.
    void swappedSourceStartsAndReports() {
        ReachabilityMonitor monitor;
        monitor.setSource(
            std::make_unique<DrivenReachabilitySource>(ReachabilityStatus{true, "eth0", false}));
        monitor.startMonitoring();
        QSignalSpy spy(&monitor, &ReachabilityMonitor::statusChanged);
        // The same status as the old source's, yet it must be signalled: the comparison with the
        // last report starts over with a new source.
        monitor.setSource(
            std::make_unique<DrivenReachabilitySource>(ReachabilityStatus{true, "eth0", false}));
        QCOMPARE(spy.count(), 1);
        QVERIFY(monitor.isReachable());
        // A source built without a status begins offline, which makes the second signal.
        monitor.setSource(std::make_unique<DrivenReachabilitySource>());
        QCOMPARE(spy.count(), 2);
        QVERIFY(!monitor.isReachable());
    }

    // The routing-table source in a network namespace of its own that holds only a
    // dummy interface: its default route comes and goes, and nothing leaves it.
    void netlinkSourceFollowsDefaultRoute() {
        if (::geteuid() != 0 || QStandardPaths::findExecutable("ip").isEmpty())
            QSKIP("needs root and iproute2 for a network namespace");
        // Namespace names are global to the machine; process id and random number keep parallel or
        // repeated runs apart.
        const QString ns = QStringLiteral("vyro-tst-%1-%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QRandomGenerator::global()->bounded(1000000));
        if (!ip({"netns", "add", ns}))
            QSKIP("network namespaces cannot be created here");
        // The check macros leave the test by returning, so the teardown sits in a destructor that
        // runs on each of those paths. The probe is ended first because it lives inside the
        // namespace being deleted.
        struct Cleanup {
            QString ns;
            QProcess *probe = nullptr;
            ~Cleanup() {
                if (probe) {
                    probe->kill();
                    probe->waitForFinished(5000);
                    delete probe;
                }
                ip({"netns", "del", ns});
            }
        } cleanup{ns};

        // Some kernels lack the dummy driver; an ifb device sends nothing anywhere either.
        if (!ip({"-n", ns, "link", "add", "vyro0", "type", "dummy"}) &&
            !ip({"-n", ns, "link", "add", "vyro0", "type", "ifb"}))
            QSKIP("no dummy-like interface type available");
        QVERIFY(ip({"-n", ns, "link", "set", "vyro0", "up"}));
        QVERIFY(ip({"-n", ns, "addr", "add", "10.213.0.2/24", "dev", "vyro0"}));

        // Handed to the cleanup before it starts, so a failed start is tidied up as well.
        cleanup.probe = new QProcess;
        QProcess &probe = *cleanup.probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start("ip",
                    {"netns", "exec", ns, QCoreApplication::applicationFilePath(), kProbeFlag});
        QVERIFY(probe.waitForStarted(10000));
        // Waits for a whole line in up to 100 steps of 100 ms, about ten seconds. If none comes it
        // returns an empty string, which matches no expected report.
        auto nextReport = [&probe]() -> QString {
            for (int i = 0; i < 100 && !probe.canReadLine(); ++i)
                probe.waitForReadyRead(100);
            return QString::fromUtf8(probe.readLine()).trimmed();
        };

        QCOMPARE(nextReport(), QString("online=0 iface= wifi=0"));
        QVERIFY(ip({"-n", ns, "route", "add", "default", "via", "10.213.0.1", "dev", "vyro0"}));
        QCOMPARE(nextReport(), QString("online=1 iface=vyro0 wifi=0"));
        QVERIFY(ip({"-n", ns, "route", "del", "default"}));
        QCOMPARE(nextReport(), QString("online=0 iface= wifi=0"));
        // This time a default route with no gateway, only a device, which must count as online as
        // well.
        QVERIFY(ip({"-n", ns, "route", "add", "default", "dev", "vyro0"}));
        QCOMPARE(nextReport(), QString("online=1 iface=vyro0 wifi=0"));
        // A link that goes down takes its route with it.
        QVERIFY(ip({"-n", ns, "link", "set", "vyro0", "down"}));
        QCOMPARE(nextReport(), QString("online=0 iface= wifi=0"));
    }
};

int main(int argc, char *argv[]) {
    // The probe is started with the flag as its last argument. It is caught here so that QTest
    // never sees it as an option of its own.
    if (argc > 1 && qstrcmp(argv[argc - 1], kProbeFlag) == 0)
        return runProbe(argc, argv);
    TempHome home;
    QCoreApplication app(argc, argv);
    app.setApplicationName("VyroTV");
    TestReachabilityMonitor tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_reachabilitymonitor.moc"
