// The stores survive a client killed while it writes them: a helper saves every store in
// a loop with two alternating contents and is killed (SIGKILL) at varied moments; each
// store then reads, through the client's own loading code, as one content or the other.
#include <QProcess>
#include <QTest>

#include "support/ProcessRunner.h"
#include "support/TempHome.h"

namespace {
const QString kHelper = QStringLiteral("app_helper_storewriter");
constexpr int kStores = 6;

// Every store line of the helper's output names a whole content ("miss" is whole for the
// answer cache); the first line that does not, or an empty text.
QString damagedStore(const QList<QByteArray> &lines) {
    if (lines.size() != kStores)
        return QStringLiteral("%1 store lines").arg(lines.size());
    for (const QByteArray &line : lines) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray state = line.mid(space + 1);
        const bool cache = line.left(space) == "JSONCache";
        if (state != "A" && state != "B" && !(cache && state == "miss"))
            return QString::fromUtf8(line);
    }
    return {};
}
} // namespace

class TestKillMidWrite : public QObject {
    Q_OBJECT
private slots:
    void everyStoreReadsAsOldOrNewAfterAKill() {
        // Each writer first reads what the one before it left. The moments after the first
        // whole write at which it is killed are fixed, so a failure repeats, and spread
        // over several save rounds of every store.
        const QList<int> killAfterMs = {0, 4, 9, 17, 30, 50, 80, 130};
        for (int round = 0; round < killAfterMs.size(); ++round) {
            QProcess writer;
            writer.start(ProcessRunner::helperPath(kHelper), {"write"});
            QVERIFY(writer.waitForStarted());
            QList<QByteArray> lines;
            // Every save ends with a flush to the disk: generous, for a disk busy with builds.
            while (!lines.contains("ready") && writer.waitForReadyRead(60000))
                while (writer.canReadLine())
                    lines << writer.readLine().trimmed();
            QVERIFY2(lines.size() == kStores + 1,
                     qPrintable(QStringLiteral("round %1, writer %2, output [%3], errors [%4]")
                                    .arg(round)
                                    .arg(writer.state() == QProcess::Running ? "running"
                                                                             : "ended")
                                    .arg(QString::fromUtf8(lines.join('|')))
                                    .arg(QString::fromUtf8(writer.readAllStandardError()))));
            if (round > 0) {
                const QString damaged = damagedStore(lines.mid(0, kStores));
                QVERIFY2(damaged.isEmpty(),
                         qPrintable(QStringLiteral("after the kill %1 ms into round %2: %3")
                                        .arg(killAfterMs.at(round - 1))
                                        .arg(round - 1)
                                        .arg(damaged)));
            }
            QTest::qSleep(killAfterMs.at(round));
            writer.kill();
            QVERIFY(writer.waitForFinished(10000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        }
        const ProcessResult last = ProcessRunner(ProcessRunner::helperPath(kHelper)).run({"read"});
        QVERIFY2(last.ok(), last.err.constData());
        const QString damaged = damagedStore(last.out.trimmed().split('\n'));
        QVERIFY2(damaged.isEmpty(), qPrintable("after the last kill: " + damaged));
    }
};

VYRO_TEST_MAIN_CORE(TestKillMidWrite)
#include "tst_killmidwrite.moc"
