// The display-sleep assertion against a fake screen saver on a bus of the test's own:
// what it asks, what it gives back and when, and a service that is missing, refuses or
// answers after the assertion was released or gone.
#include "platform/DisplaySleepAssertion.h"

#include "support/FakeScreenSaver.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

class TestDisplaySleep : public QObject {
    Q_OBJECT
    PrivateBus m_bus;
    std::unique_ptr<FakeScreenSaver> m_saver;
    int m_connections = 0;

    // A client connection of its own per test, so one test's late messages do not
    // reach the next.
    void useNewClient() {
        DisplaySleepAssertion::setBus(
            m_bus.connect(QStringLiteral("client%1").arg(++m_connections)));
    }

private slots:
    void initTestCase() { QVERIFY(m_bus.start()); }
    void init() {
        m_saver = std::make_unique<FakeScreenSaver>();
        QVERIFY(m_saver->registerOn(m_bus.connect(QStringLiteral("saver%1").arg(m_connections))));
        useNewClient();
    }
    void cleanup() { m_saver.reset(); }

    void createThenReleaseGivesTheCookieBack() {
        DisplaySleepAssertion assertion;
        QSignalSpy results(&assertion, &DisplaySleepAssertion::resultChanged);
        assertion.create();
        QCOMPARE(assertion.resultCode(), DisplaySleepAssertion::kPending);
        QVERIFY(results.wait(3000));
        QCOMPARE(assertion.resultCode(), DisplaySleepAssertion::kSuccess);
        QVERIFY(assertion.isHeld());
        QCOMPARE(assertion.assertionID(), 100u);
        // A second create while held asks nothing.
        assertion.create();
        assertion.release();
        QVERIFY(!assertion.isHeld());
        QTRY_COMPARE(m_saver->calls,
                     (QStringList{"Inhibit VyroTV/Play For Video -> 100", "UnInhibit 100"}));
        QVERIFY(m_saver->held.isEmpty());
    }

    void releaseBeforeTheAnswerGivesItBackWhenItArrives() {
        m_saver->answerDelayMs = 200;
        DisplaySleepAssertion assertion;
        assertion.create();
        assertion.release();
        QTRY_COMPARE(m_saver->calls,
                     (QStringList{"Inhibit VyroTV/Play For Video -> 100", "UnInhibit 100"}));
        QVERIFY(!assertion.isHeld());
    }

    void anAssertionGoneBeforeTheAnswerStillGivesItBack() {
        m_saver->answerDelayMs = 200;
        { DisplaySleepAssertion(nullptr).create(); }
        auto held = std::make_unique<DisplaySleepAssertion>();
        held->create();
        QTRY_VERIFY(held->isHeld());
        held.reset();
        QTRY_COMPARE(m_saver->calls.size(), 4);
        QVERIFY(m_saver->held.isEmpty());
    }

    void aRefusedOrMissingServiceIsAFailureNeverReleased() {
        m_saver->refuse = true;
        DisplaySleepAssertion refused;
        QSignalSpy results(&refused, &DisplaySleepAssertion::resultChanged);
        refused.create();
        QVERIFY(results.wait(3000));
        QCOMPARE(refused.resultCode(), DisplaySleepAssertion::kFailed);
        refused.release();
        QCOMPARE(refused.resultCode(), DisplaySleepAssertion::kFailed);

        m_saver.reset();
        DisplaySleepAssertion missing;
        QSignalSpy missingResults(&missing, &DisplaySleepAssertion::resultChanged);
        missing.create();
        QVERIFY(missingResults.wait(5000));
        QCOMPARE(missing.resultCode(), DisplaySleepAssertion::kFailed);
        QVERIFY(!missing.isHeld());

        // No bus at all.
        DisplaySleepAssertion::setBus(QDBusConnection(QStringLiteral("no such bus")));
        DisplaySleepAssertion unconnected;
        unconnected.create();
        QCOMPARE(unconnected.resultCode(), DisplaySleepAssertion::kFailed);
        unconnected.release();
    }
};

VYRO_TEST_MAIN_CORE(TestDisplaySleep)
#include "tst_displaysleep.moc"
