// The main window controller's launch requests against the fake service: the hot word put
// into the search field, the update answers' windows, a check never sent twice while one
// is in flight, and the user's own check working every time it is asked.
#include "BaseKit/utils/UserDefaults.h"
#include "account/UpdateCheckWindowController.h"
#include "account/UpdateVersionWindowController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/TopViewController.h"
#include "platform/DrivenReachabilitySource.h"
#include "platform/ReachabilityMonitor.h"
#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/ModalRunner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
const char *const kUpdate = "/v1/detect/update";

QByteArray updateAnswer(int need, int force, const char *version) {
    return QStringLiteral(R"({"err_code":200,"err_msg":"ok","data":{"needUpdate":%1,)"
                          R"("forceUpdate":%2,"updateVersion":"%3"}})")
        .arg(need)
        .arg(force)
        .arg(QString::fromLatin1(version))
        .toUtf8();
}

// The text of the update check window on show, if that is the modal window.
UpdateCheckWindowController *checkWindow() {
    auto *check = MainWindowController::singleton()->childWCByClass<UpdateCheckWindowController>();
    return check && check->isWindowLoaded() &&
                   check->window() == ModalRunner::shared().modalWindow()
               ? check
               : nullptr;
}

// Closes every modal window that opens from now on, remembering the check window's
// messages; an update window leaves through "later" (a mandatory one would end the
// application, which the purge handler set below records instead).
struct ModalCloser : QObject {
    QStringList messages;
    ModalCloser() {
        connect(&ModalRunner::shared(), &ModalRunner::runStarted, this, [this] {
            QTimer::singleShot(0, this, [this] {
                MainWindowController *mwc = MainWindowController::singleton();
                if (UpdateCheckWindowController *check = checkWindow()) {
                    messages << check->noticeText()->text();
                    check->closeBtn()->click();
                } else if (auto *update = mwc->childWCByClass<UpdateVersionWindowController>()) {
                    update->clickExit();
                }
            });
        });
    }
};
} // namespace

class TestLaunchRequests : public QObject {
    Q_OBJECT
    FakeService m_service;
    QTemporaryDir m_bundle;
    DrivenReachabilitySource *m_network = nullptr;
    int m_purges = 0;

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        m_service.route(
            "GET", "/v1/search/getHotWords",
            FakeResponse::json(R"({"err_code":200,"err_msg":"ok","data":["x","y","z"]})"));
        m_service.route("GET", kUpdate, FakeResponse::json(updateAnswer(0, 0, "1.0.0")));
        QFile network(m_bundle.filePath("NetworkConfig.plist"));
        QVERIFY(network.open(QIODevice::WriteOnly));
        network.write(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>version</key><string>1.0</string><key>reviewMode</key><integer>0</integer>"
            "<key>developmentEnvironment</key><false/><key>logLevel</key><integer>0</integer>"
            "<key>logEnabled</key><false/><key>canStatistics</key><true/>"
            "<key>baseUrl</key><string>" +
            m_service.baseUrl().toString().toUtf8() +
            "/</string><key>developmentBaseUrl</key><string>x</string></dict></plist>");
        network.close();
        qputenv("VYROTV_BUNDLE_DIR", m_bundle.path().toUtf8());
        // The network is down at launch.
        auto source = std::make_unique<DrivenReachabilitySource>();
        m_network = source.get();
        ReachabilityMonitor::shared().setSource(std::move(source));
        m_service.route("GET", kUpdate, FakeResponse::hanging());
        MainWindowController::setPurgeHandler([this] { ++m_purges; });
        MainWindowController::singleton()->mainWindow()->show();
    }

    void automaticCheckWaitsForTheNetworkAndIsSentOnce() {
        MainWindowController *mwc = MainWindowController::singleton();
        QVERIFY(m_service.waitForRequests("/v1/search/getHotWords", 1));
        QTest::qWait(200);
        QCOMPARE(m_service.requestCount(kUpdate), 0);
        m_network->goOnline();
        QVERIFY(m_service.waitForRequests(kUpdate, 1));
        // Another reachable report while the check is in flight sends nothing more.
        m_network->goOffline();
        m_network->goOnline(QStringLiteral("wlan0"), true);
        QTest::qWait(200);
        QCOMPARE(m_service.requestCount(kUpdate), 1);
        QVERIFY(mwc->isUpdateVersionRequest());
        mwc->cancelUpdateVersionOperation();
        // Once it is over, the next reachable report asks again.
        m_service.route("GET", kUpdate, FakeResponse::json(updateAnswer(0, 0, "1.0.0")));
        m_network->goOffline();
        m_network->goOnline();
        QVERIFY(m_service.waitForRequests(kUpdate, 2));
        QTRY_VERIFY(!mwc->isUpdateVersionRequest());
    }

    void hotWordBecomesTheFieldsTextAndPlaceholder() {
        MainWindowController *mwc = MainWindowController::singleton();
        TopPanelView *box = mwc->topViewController()->searchTopPanelView();
        QTRY_VERIFY(!box->textField()->text().isEmpty());
        QVERIFY(QStringList({"x", "y", "z"}).contains(box->textField()->text()));
        QCOMPARE(box->textField()->placeholderText(), box->textField()->text());
        QVERIFY(!box->fork()->isVisibleTo(box));
        QCOMPARE(mwc->hotWords(), (QStringList{"x", "y", "z"}));
    }

    void automaticAnswers() {
        MainWindowController *mwc = MainWindowController::singleton();
        ModalCloser closer;
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("2.0.0"),
                                                       QStringLiteral("NoShowNoticeVersion"));
        const int windows = UpdateVersionWindowController::createdCount();
        // The skipped version: no window.
        m_service.route("GET", kUpdate, FakeResponse::json(updateAnswer(1, 0, "2.0.0")));
        mwc->requestUpdateVersionInfo();
        QTRY_VERIFY(!mwc->isUpdateVersionRequest());
        QTest::qWait(1700); // the answer is handled 1.5 s after it came
        QCOMPARE(UpdateVersionWindowController::createdCount(), windows);
        // The same version, forced: the window opens.
        m_service.route("GET", kUpdate, FakeResponse::json(updateAnswer(1, 1, "2.0.0")));
        mwc->requestUpdateVersionInfo();
        QTRY_COMPARE_WITH_TIMEOUT(UpdateVersionWindowController::createdCount(), windows + 1, 5000);
        // Leaving a mandatory update ends the application.
        QTRY_COMPARE(m_purges, 1);
    }

    void automaticCheckIsNotSentTwiceWhileInFlight() {
        MainWindowController *mwc = MainWindowController::singleton();
        m_service.route("GET", kUpdate, FakeResponse::hanging());
        m_service.clearLog();
        mwc->requestUpdateVersionInfo();
        mwc->requestUpdateVersionInfo();
        QVERIFY(m_service.waitForRequests(kUpdate, 1));
        QTest::qWait(200);
        QCOMPARE(m_service.requestCount(kUpdate), 1);
        QVERIFY(mwc->isUpdateVersionRequest());

        // The user's own check goes out beside it; its accepted answer settles both.
        m_service.route("GET", kUpdate, FakeResponse::json(updateAnswer(0, 0, "1.0.0")));
        ModalCloser closer;
        mwc->checkNewVersion();
        QTRY_VERIFY(!mwc->isUpdateVersionActiveRequest());
        QVERIFY(!mwc->isUpdateVersionRequest());
        QCOMPARE(m_service.requestCount(kUpdate), 2);
        QTRY_COMPARE_WITH_TIMEOUT(closer.messages, QStringList{"当前已是最新版本"}, 5000);
    }

    void usersCheckWorksEveryTime() {
        MainWindowController *mwc = MainWindowController::singleton();
        ModalCloser closer;
        // A failed check shows nothing and does not block the next one.
        m_service.route("GET", kUpdate, FakeResponse::withStatus(500));
        m_service.clearLog();
        mwc->checkNewVersion();
        QTRY_VERIFY(!mwc->isUpdateVersionActiveRequest());
        m_service.route("GET", kUpdate, FakeResponse::json(updateAnswer(1, 0, "2.0.0")));
        const int windows = UpdateVersionWindowController::createdCount();
        mwc->checkNewVersion();
        // The skipped version does not count for the user's own check.
        QTRY_COMPARE_WITH_TIMEOUT(UpdateVersionWindowController::createdCount(), windows + 1, 5000);
        mwc->checkNewVersion();
        QTRY_COMPARE_WITH_TIMEOUT(UpdateVersionWindowController::createdCount(), windows + 2, 5000);
        QCOMPARE(m_service.requestCount(kUpdate), 3);
        QVERIFY(closer.messages.isEmpty() || !closer.messages.contains("当前已是最新版本"));
    }

    void usersCheckWithoutNetworkSaysSoAndAsksNothing() {
        MainWindowController *mwc = MainWindowController::singleton();
        m_network->goOffline();
        QTRY_VERIFY(!MainWindowController::isNetworkReachable());
        m_service.clearLog();
        // What the window shows the moment its modal run starts.
        QStringList shown;
        QMetaObject::Connection atStart =
            connect(&ModalRunner::shared(), &ModalRunner::runStarted, this, [&shown] {
                if (UpdateCheckWindowController *check = checkWindow())
                    shown << check->noticeText()->text();
            });
        ModalCloser closer;
        mwc->checkNewVersion();
        disconnect(atStart);
        QCOMPARE(shown, QStringList{"当前网络不可用"});
        QCOMPARE(closer.messages, QStringList{"当前网络不可用"});
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        QTest::qWait(200);
        QCOMPARE(m_service.requestCount(kUpdate), 0);
        QVERIFY(!mwc->isUpdateVersionActiveRequest());
        m_network->goOnline();
    }
};

VYRO_TEST_MAIN(TestLaunchRequests)
#include "tst_launchrequests.moc"
