// One client per session: a second launch hands a reopen request to the running one over
// its local socket under XDG_RUNTIME_DIR and ends, also when several launch in the same
// instant; a launch that can neither listen nor reach the running one says why.
#include "platform/SingleInstance.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void socketLivesInTheRuntimeFolderForItsOwnerOnly() {
        QCOMPARE(SingleInstance::socketPath(),
                 qEnvironmentVariable("XDG_RUNTIME_DIR") + "/vyrotv-instance");
        SingleInstance instance;
        QVERIFY(instance.listen());
        const QFileInfo info(SingleInstance::socketPath());
        QVERIFY(info.exists());
        QCOMPARE(info.permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    void reopenRequestReachesTheRunningInstance() {
        SingleInstance instance;
        QVERIFY(instance.listen());
        QSignalSpy reopen(&instance, &SingleInstance::reopenRequested);
        QLocalSocket peer;
        peer.connectToServer(SingleInstance::socketPath());
        QVERIFY(peer.waitForConnected(1000));
        peer.write(SingleInstance::kReopenMessage);
        QTRY_COMPARE(reopen.size(), 1);
        // Anything else is not a reopen request.
        QLocalSocket other;
        other.connectToServer(SingleInstance::socketPath());
        QVERIFY(other.waitForConnected(1000));
        other.write("hello\n");
        QTest::qWait(50);
        QCOMPARE(reopen.size(), 1);
    }

    void aLeftOverSocketFileIsReplaced() {
        {
            // A server that went away without removing its socket file.
            QLocalServer stale;
            stale.setSocketOptions(QLocalServer::UserAccessOption);
            QVERIFY(stale.listen(SingleInstance::socketPath()) ||
                    (QLocalServer::removeServer(SingleInstance::socketPath()),
                     stale.listen(SingleInstance::socketPath())));
            stale.close();
            QFile marker(SingleInstance::socketPath());
            if (!marker.exists()) // close() removed it: leave a plain file in its place
                QVERIFY(marker.open(QIODevice::WriteOnly));
        }
        QVERIFY(!SingleInstance::notifyRunningInstance(200));
        SingleInstance instance;
        QVERIFY(instance.listen());
        // While it runs, a second listener is refused.
        SingleInstance second;
        QVERIFY(!second.listen());
    }

    // Every launch looks for a running client before any of them listens: exactly one
    // runs, and the others hand their request to it.
    void launchesInTheSameInstantLeaveExactlyOneRunning() {
        QTemporaryDir dir;
        const QString go = dir.filePath(QStringLiteral("go"));
        constexpr int kLaunches = 6;
        std::vector<std::unique_ptr<QProcess>> launches;
        std::vector<QByteArray> outputs(kLaunches);
        const auto output = [&](int i) -> const QByteArray & {
            return outputs[i] += launches[i]->readAllStandardOutput();
        };
        for (int i = 0; i < kLaunches; ++i) {
            auto process = std::make_unique<QProcess>();
            process->start(ProcessRunner::helperPath(QStringLiteral("platform_helper_instance")),
                           {QStringLiteral("--go"), go});
            QVERIFY(process->waitForStarted());
            launches.push_back(std::move(process));
        }
        for (int i = 0; i < kLaunches; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(output(i).startsWith("ready\n"), 20000);
        QFile(go).open(QIODevice::WriteOnly);

        int running = -1;
        for (int i = 0; i < kLaunches; ++i) {
            if (launches[i]->waitForFinished(3 * SingleInstance::kHandOverWaitMs)) {
                QCOMPARE(launches[i]->exitCode(), 0);
                QCOMPARE(output(i), QByteArray("ready\nhanded over\n"));
                continue;
            }
            QVERIFY2(running < 0, "two launches kept running");
            running = i;
        }
        QVERIFY(running >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(
            output(running), "ready\nrun\n" + QByteArray("reopen\n").repeated(kLaunches - 1), 5000);
        launches[running]->terminate();
        QVERIFY(launches[running]->waitForFinished(5000));
        // The session is free again.
        SingleInstance next;
        QCOMPARE(next.launch(), SingleInstance::Launch::Run);
    }

    void aLaunchThatCanNeitherListenNorReachTheClientSaysWhy() {
        // Another launch holds the session but never answers.
        SingleInstance holder;
        QVERIFY(holder.listen());
        holder.findChild<QLocalServer *>()->close();
        SingleInstance late;
        QCOMPARE(late.listenOrHandOver(200), SingleInstance::Launch::Unreachable);
        QVERIFY2(late.error().contains(SingleInstance::lockPath()), qPrintable(late.error()));
        QVERIFY(!late.isListening());
    }
};

VYRO_TEST_MAIN_CORE(TestSingleInstance)
#include "tst_singleinstance.moc"
