// The program's end waits for what still runs in one place: each wait within its own bound
// and all within one, the keyring's first, and a wait that never ends costs no more.
#include "platform/QuitWaits.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

class TestQuitWaits : public QObject {
    Q_OBJECT

private slots:
    void everyWaitEndsWithinItsBoundAndAllWithinOne() {
        QStringList log;
        // Waits out its whole bound, its work never ending.
        const auto never = [&log](const char *name) {
            return [&log, name](int ms) {
                log << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(ms);
                QThread::msleep(ulong(ms));
                return false;
            };
        };
        QuitWaits::add("short", 50, never("short"));
        QuitWaits::add("long", 60000, never("long"));
        QuitWaits::add(
            "first", 1000,
            [&log](int) {
                log << QStringLiteral("first");
                return true;
            },
            QuitWaits::Order::First);
        QElapsedTimer clock;
        clock.start();
        QuitWaits::runAll(400);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0], QStringLiteral("first"));
        QCOMPARE(log[1], QStringLiteral("short 50"));
        // What was left of the 400 ms.
        QVERIFY2(log[2].startsWith("long ") && log[2].mid(5).toInt() <= 350, qPrintable(log[2]));
        // Run once: nothing is left for the application's end.
        log.clear();
        QuitWaits::runAll(400);
        QVERIFY(log.isEmpty());
    }
};

VYRO_TEST_MAIN_CORE(TestQuitWaits)
#include "tst_quitwaits.moc"
