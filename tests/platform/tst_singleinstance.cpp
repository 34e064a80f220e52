// One client per session: a second launch hands a reopen request to the running one over
// its local socket under XDG_RUNTIME_DIR and ends.
#include "platform/SingleInstance.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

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
};

VYRO_TEST_MAIN_CORE(TestSingleInstance)
#include "tst_singleinstance.moc"
