// The real client started as a program of its own, with a fresh HOME and runtime folder.
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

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
};

VYRO_TEST_MAIN_CORE(TestLaunch)
#include "tst_launch.moc"
