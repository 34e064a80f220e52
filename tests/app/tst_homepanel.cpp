// The channel panel on the home page: it slides in below the channel bar and asks for its
// list only once it is in, the panel button is ignored while it slides, and every way of
// closing it (the button, a channel chosen in the bar, the panel's own retract, a click
// outside it) slides it out and drops it once.
#include "app/HomeViewController.h"

#include "browse/ChannelTreeViewController.h"
#include "browse/ChannelViewController.h"
#include "platform/HttpTask.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/DesignGeometry.h"
#include "uikit/MainWindowAccess.h"

#include <QApplication>
#include <QTest>

namespace {

const char *kMinorPath = "/v1/channel/getMinorList";
const char *kDetailPath = "/v1/channel/getMinorDetail";
const char *kMajorPath = "/v1/channel/getMajorList";
const char *kTreePath = "/v2/channel/getTreeList";
constexpr int kSlideMs = 200;
// For checks in the middle of a slide, with room for a slow machine.
constexpr int kSlowSlideMs = 1500;

class HomeShown : public MainWindowAccess {
public:
    bool isHomePageCurrent() const override { return true; }
};

QByteArray envelope(const QByteArray &data) {
    return R"({"err_code":200,"err_msg":"","data":)" + data + "}";
}

// Counts the times a widget is hidden.
struct HideCounter : QObject {
    int hides = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        hides += event->type() == QEvent::Hide;
        return false;
    }
};

} // namespace

class TestHomePanel : public QObject {
    Q_OBJECT
    FakeService m_service;
    HomeShown m_access;

    std::shared_ptr<HomeViewController> openHome() {
        auto home = CocoaBaseViewController::create<HomeViewController>();
        home->setChannelSlideDuration(kSlideMs);
        home->view()->resize(1280, 740);
        home->view()->show();
        return home;
    }

    static void pressSpread(HomeViewController &home) {
        QTest::mouseClick(home.homeTopVC()->spreadButton(), Qt::LeftButton);
    }

    // Waits for the slide to end; the panel, or nullptr when it went away.
    static ChannelViewController *settle(HomeViewController &home) {
        if (!QTest::qWaitFor([&home] { return !home.isAnimating(); }, 3000))
            qWarning("the slide did not end");
        return home.channelVC();
    }

    // Opens the panel and waits until it is in and both its lists were asked for. A test
    // that leaves with a request still travelling (the client may drop it while the
    // service has yet to read it) would have it counted by the next test.
    ChannelViewController *openPanel(HomeViewController &home) {
        const int majors = m_service.requestCount(kMajorPath);
        const int trees = m_service.requestCount(kTreePath);
        pressSpread(home);
        ChannelViewController *panel = settle(home);
        if (!m_service.waitForRequests(kMajorPath, majors + 1) ||
            !m_service.waitForRequests(kTreePath, trees + 1))
            qWarning("the panel did not ask for its lists");
        return panel;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        MainWindowAccess::setShared(&m_access);
        m_service.route(
            "GET", kMinorPath,
            FakeResponse::json(envelope(R"([{"type":0,"channelId":1,"channelName":"甲"},)"
                                        R"({"type":0,"channelId":2,"channelName":"乙"}])")));
        m_service.route("GET", kDetailPath, FakeResponse::json(envelope("[]")));
        m_service.route(
            "GET", kMajorPath,
            FakeResponse::json(envelope(R"([{"type":0,"channelId":5,"channelName":"电影"}])")));
    }
    void init() {
        m_service.route("GET", kTreePath, FakeResponse::json(envelope("[]")));
        // A request of the test before may still be on its way: it must not count here.
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
        m_service.clearLog();
        JsonDataCache::singleton().clear();
    }

    void thePanelSlidesInBelowTheBarAndAsksOnlyOnceIn() {
        auto home = openHome();
        QTRY_VERIFY(home->channel());
        home->setChannelSlideDuration(kSlowSlideMs);
        pressSpread(*home);
        ChannelViewController *panel = home->channelVC();
        QVERIFY(panel);
        QWidget *panelView = panel->view();
        const int width = ChannelViewController::panelWidth();
        QCOMPARE(DesignGeometry::frame(panelView), QRectF(-width, 0, width, 740 - 52));
        QVERIFY(home->isAnimating());

        // The button is ignored while the panel slides; nothing is asked for yet.
        pressSpread(*home);
        QCOMPARE(home->channelVC(), panel);
        QTest::qWait(100);
        QCOMPARE(m_service.requestCount(kMajorPath), 0);
        QVERIFY(panelView->x() < 0);

        QCOMPARE(settle(*home), panel);
        QCOMPARE(panelView->x(), 0);
        QVERIFY(m_service.waitForRequest(kMajorPath));
        QVERIFY(m_service.waitForRequest(kTreePath));

        // The button again: out, told to disappear, and dropped.
        std::weak_ptr<CocoaBaseViewController> weak = panel->sharedRef();
        home->setChannelSlideDuration(kSlideMs);
        pressSpread(*home);
        QVERIFY(home->isAnimating());
        QVERIFY(!settle(*home));
        QTRY_VERIFY(weak.expired());
        QCOMPARE(m_service.requestCount(kMajorPath), 1);
    }

    void choosingAChannelSwitchesTheSlotAndSlidesThePanelOut() {
        auto home = openHome();
        QTRY_VERIFY(home->channel());
        QVERIFY(m_service.waitForRequest(kDetailPath));
        QVERIFY(openPanel(*home));

        QTest::mouseClick(home->homeTopVC()->listView()->buttons()[1], Qt::LeftButton);
        QVERIFY(home->isAnimating());
        QTRY_COMPARE(m_service.lastRequest(kDetailPath)->queryItem("channelId"),
                     QStringLiteral("2"));
        QVERIFY(!settle(*home));
    }

    // A second retract while the panel slides out starts the slide again towards the same
    // place; the panel still goes once, and the button opens a new one afterwards.
    void aSecondRetractDuringTheSlideOutClosesOnce() {
        // The tree's answer never comes: a panel told to disappear drops its request.
        m_service.route("GET", kTreePath, FakeResponse::hanging());
        auto home = openHome();
        QTRY_VERIFY(home->channel());
        ChannelViewController *panel = openPanel(*home);
        QVERIFY(panel);
        QVERIFY(m_service.waitForRequest(kTreePath));
        QVERIFY(panel->channelTreeVC()->treeOperation());
        // Held here to be looked at after it went.
        std::shared_ptr<CocoaBaseViewController> held = panel->sharedRef();
        std::weak_ptr<CocoaBaseViewController> weak = held;
        QWidget *panelView = panel->view();
        HideCounter counter;
        panelView->installEventFilter(&counter);

        home->setChannelSlideDuration(kSlowSlideMs);
        panel->retractbuttonAction();
        QTest::qWait(100);
        QVERIFY(panelView->x() < 0);
        home->setChannelSlideDuration(kSlideMs);
        panel->retractbuttonAction();
        QVERIFY(home->isAnimating());
        QCOMPARE(home->channelVC(), panel);
        QCOMPARE(counter.hides, 0);
        QVERIFY(!settle(*home));
        QTest::qWait(kSlowSlideMs);
        QCOMPARE(counter.hides, 1);
        QVERIFY(!panel->channelTreeVC()->treeOperation());
        held.reset();
        QTRY_VERIFY(weak.expired());

        m_service.route("GET", kTreePath, FakeResponse::json(envelope("[]")));
        QVERIFY(openPanel(*home));
    }

    void aRetractDuringTheSlideInNeverShowsThePanel() {
        auto home = openHome();
        QTRY_VERIFY(home->channel());
        home->setChannelSlideDuration(kSlowSlideMs);
        pressSpread(*home);
        ChannelViewController *panel = home->channelVC();
        QTest::qWait(100);
        home->setChannelSlideDuration(kSlideMs);
        home->channelDidRetract(panel);
        QVERIFY(!settle(*home));
        QTest::qWait(100);
        QCOMPARE(m_service.requestCount(kMajorPath), 0);
    }

    void aClickOnThePageRightOfThePanelClosesItButNotOneOnTheBar() {
        auto home = openHome();
        QTRY_VERIFY(home->channel());
        QVERIFY(openPanel(*home));
        QTest::mouseClick(home->homeTopVC()->view(), Qt::LeftButton, {}, QPoint(900, 20));
        QVERIFY(!home->isAnimating());
        QTest::mouseClick(home->view(), Qt::LeftButton, {}, QPoint(900, 400));
        QVERIFY(home->isAnimating());
        QVERIFY(!settle(*home));
    }
};

VYRO_TEST_MAIN(TestHomePanel)
#include "tst_homepanel.moc"
