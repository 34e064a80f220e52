// The session's signals to end the program become the program's own quit, run from the
// event loop; a second signal of a kind is left to its default effect.
#include "platform/QuitSignals.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QTest>

#include <csignal>

class TestQuitSignals : public QObject {
    Q_OBJECT
private slots:
    void eachSignalRunsTheQuitOnceFromTheEventLoop() {
        int quits = 0;
        QVERIFY(QuitSignals::install([&quits] { ++quits; }));
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            const int before = quits;
            QVERIFY(::raise(signal) == 0);
            QCOMPARE(quits, before); // not inside the handler
            QTRY_COMPARE(quits, before + 1);
            QTest::qWait(20);
            QCOMPARE(quits, before + 1);
            struct sigaction now {};
            QVERIFY(::sigaction(signal, nullptr, &now) == 0);
            QVERIFY(now.sa_handler == SIG_DFL);
        }
        QVERIFY(QuitSignals::install({})); // the handlers are gone; nothing may call back
    }
};

VYRO_TEST_MAIN_CORE(TestQuitSignals)
#include "tst_quitsignals.moc"
