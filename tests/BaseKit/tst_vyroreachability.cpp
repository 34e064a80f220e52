#include "BaseKit/utils/VyroReachability.h"

#include "platform/DrivenReachabilitySource.h"
#include "platform/NotificationBus.h"

#include <QElapsedTimer>
#include <QTest>

#include "support/TempHome.h"

namespace {

// A monitor driven by hand, with a reachability object on it and a count of the
// notifications that object posts.
struct Fixture {
    explicit Fixture(ReachabilityStatus initial) {
        auto owned = std::make_unique<DrivenReachabilitySource>(initial);
        source = owned.get();
        monitor.setSource(std::move(owned));
    }
    void create() {
        reach = std::make_unique<VyroReachability>(monitor);
        NotificationBus::shared().subscribe(VyroReachability::kNetworkStatusChangedNotification,
                                            reach.get(), [this](const Notification &n) {
                                                if (n.object.value<QObject *>() == reach.get())
                                                    ++posted;
                                            });
    }
    // Lets every pending delayed post through.
    void settle() { QTest::qWait(VyroReachability::kNotifyDelayMs * 3); }

    ReachabilityMonitor monitor;
    DrivenReachabilitySource *source = nullptr;
    std::unique_ptr<VyroReachability> reach;
    int posted = 0;
};

} // namespace

class TestVyroReachability : public QObject {
    Q_OBJECT
private slots:
    void creationWhileOnlinePostsOnceAfterTheDelay() {
        Fixture f({true, "eth0", false});
        QElapsedTimer clock;
        clock.start();
        f.create();
        QVERIFY(f.reach->isReachable());
        QCOMPARE(f.reach->networkStatus(), qint64(-1));
        QCOMPARE(f.posted, 0);
        QTRY_COMPARE(f.posted, 1);
        QVERIFY(clock.elapsed() >= VyroReachability::kNotifyDelayMs - 5);
        f.settle();
        QCOMPARE(f.posted, 1);
    }

    void creationWhileOfflinePostsNothing() {
        Fixture f({});
        f.create();
        QVERIFY(!f.reach->isReachable());
        f.settle();
        QCOMPARE(f.posted, 0);
    }

    // Every reachable report posts (also a route moving to another interface); only a
    // change to unreachable posts on the way down; Wi-Fi alone never posts.
    void postsForReachableReportsAndForGoingOffline() {
        Fixture f({true, "eth0", false});
        f.create();
        f.settle();
        QCOMPARE(f.posted, 1);

        struct Step {
            ReachabilityStatus status;
            bool reachable, wifi;
            int posts;
        };
        const QList<Step> steps = {
            {{false, "", false}, false, false, 1},   {{false, "", false}, false, false, 0},
            {{true, "eth0", false}, true, false, 1}, {{true, "wlan0", false}, true, false, 1},
            {{true, "wlan0", true}, true, true, 0},  {{false, "", false}, false, false, 1},
        };
        for (const Step &step : steps) {
            const int before = f.posted;
            f.source->setStatus(step.status);
            QCOMPARE(f.reach->isReachable(), step.reachable);
            QCOMPARE(f.reach->isWifi(), step.wifi);
            f.settle();
            QCOMPARE(f.posted - before, step.posts);
        }
    }

    // Two reachable reports 0.1 s apart are not merged.
    void reportsCloseTogetherPostTwice() {
        Fixture f({true, "eth0", false});
        f.create();
        f.source->goOnline("eth1");
        f.settle();
        QCOMPARE(f.posted, 2);
    }

    // The process's instance shares its monitor with the HTTP side: whoever starts it
    // first, both see the same status.
    void sharedInstanceUsesTheSharedMonitor() {
        auto owned =
            std::make_unique<DrivenReachabilitySource>(ReachabilityStatus{true, "eth0", true});
        auto *source = owned.get();
        ReachabilityMonitor::shared().setSource(std::move(owned));
        ReachabilityMonitor::shared().startMonitoring();

        VyroReachability *reach = VyroReachability::shareInstance();
        QCOMPARE(VyroReachability::shareInstance(), reach);
        QVERIFY(reach->isReachable());
        QVERIFY(reach->isWifi());
        source->goOffline();
        QVERIFY(!reach->isReachable());
        QVERIFY(!ReachabilityMonitor::shared().isReachable());
    }
};

VYRO_TEST_MAIN_CORE(TestVyroReachability)
#include "tst_vyroreachability.moc"
