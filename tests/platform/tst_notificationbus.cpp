/*
 * Exercises the process-wide notification bus from subscribing and posting to the ways a
 * subscription ends. Each test uses an event name of its own, so subscriptions do not meet across
 * tests even though the bus is shared. Handlers write into locals of the test by reference, so
 * each subscription is tied to an owner object, or to a token given back by hand, that ends it
 * before those locals go away. The queue tests compare the thread a handler ran on with the thread
 * that posted.
 */
#include "platform/NotificationBus.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include "support/TempHome.h"

class TestNotificationBus : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this after each test, also after a failed one, so the Main queue set in one test
    // cannot leak into the subscriptions of the next.
    void cleanup() { NotificationBus::shared().setDeliveryQueue(NotificationBus::DeliveryQueue::Posting); }

    void deliversByNameWithObjectAndUserInfo()
    {
        QObject owner;
        QList<Notification> seen;
        NotificationBus::shared().subscribe("A", &owner, [&](const Notification &n) { seen << n; });
        NotificationBus::shared().post("B", 1);
        NotificationBus::shared().post("A", 7, {{"k", "v"}});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].object.toInt(), 7);
        QCOMPARE(seen[0].userInfo.value("k").toString(), QString("v"));
    }

    void endsWithOwnerAndToken()
    {
        int count = 0;
        auto *owner = new QObject;
        NotificationBus::shared().subscribe("C", owner, [&](const Notification &) { ++count; });
        // With a null owner nothing ends this subscription by itself; its token must be given
        // back, or the handler would keep a reference to a dead count.
        const auto token = NotificationBus::shared().subscribe("C", nullptr, [&](const Notification &) { ++count; });
        NotificationBus::shared().post("C");
        QCOMPARE(count, 2);
        delete owner;
        NotificationBus::shared().unsubscribe(token);
        NotificationBus::shared().post("C");
        QCOMPARE(count, 2);
        QCOMPARE(NotificationBus::shared().subscriberCount("C"), 0);
    }

    // A subscription keeps the queue in force when it subscribed: later changes do
    // not move it, so an early subscriber is still served on the posting thread.
    void deliveryQueueIsCapturedPerSubscription()
    {
        QObject owner;
        QThread *syncThread = nullptr, *mainThread = nullptr;
        NotificationBus::shared().subscribe("D", &owner, [&](const Notification &) { syncThread = QThread::currentThread(); });
        NotificationBus::shared().setDeliveryQueue(NotificationBus::DeliveryQueue::Main);
        NotificationBus::shared().subscribe("D", &owner, [&](const Notification &) { mainThread = QThread::currentThread(); });

        QThread *worker = QThread::create([] { NotificationBus::shared().post("D"); });
        worker->start();
        // Blocks the main thread without running its event loop, so a handler queued there cannot
        // have run before the null check below.
        QVERIFY(worker->wait(5000));
        QCOMPARE(syncThread, worker);
        QVERIFY(mainThread == nullptr); // not yet: queued to the main thread
        QTRY_COMPARE(mainThread, QCoreApplication::instance()->thread());
        delete worker;
    }

    void handlerMayUnsubscribeDuringDelivery()
    {
        QObject owner;
        int count = 0;
        quint64 token = 0;
        // The handler captures token by reference because its value is only assigned once
        // subscribe returns; a copy would still hold 0.
        token = NotificationBus::shared().subscribe("E", &owner, [&](const Notification &) {
            ++count;
            NotificationBus::shared().unsubscribe(token);
        });
        NotificationBus::shared().post("E");
        NotificationBus::shared().post("E");
        QCOMPARE(count, 1);
    }
};

VYRO_TEST_MAIN_CORE(TestNotificationBus)
#include "tst_notificationbus.moc"
