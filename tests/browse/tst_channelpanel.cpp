// The channel panel against the fake service: the click-outside rule as a table and on
// real clicks, the column of tiles with its selection and pictures, the tree restarted
// on the chosen channel, cached and changed lists, and an empty list.
#include "browse/ChannelData.h"
#include "browse/ChannelListItemView.h"
#include "browse/ChannelListView.h"
#include "browse/ChannelListViewController.h"
#include "browse/ChannelMajor.h"
#include "browse/ChannelTreeViewController.h"
#include "browse/ChannelViewController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "platform/HttpTask.h"
#include "support/FakeService.h"
#include "support/PosterRenderer.h"
#include "support/TempHome.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <atomic>

namespace {

// The service's log is searched and counted by these two paths: the first asks for the channel
// list, the second for the tree of one channel.
const char *kListPath = "/v1/channel/getMajorList";
const char *kTreePath = "/v2/channel/getTreeList";

// Takes the place of the main window for the question whether the home page is in front, which
// decides if a click outside closes the panel.
class PageAccess : public MainWindowAccess {
public:
    // init() sets it back to true, so a test may change it without affecting the next one.
    bool home = true;
    bool isHomePageCurrent() const override { return home; }
};

// Counts the requests to close. Nothing here moves the panel in answer to them, so it stays open
// and one test can click several times and expect 1, 2, 3.
class RetractRecorder : public ChannelViewControllerDelegate {
public:
    int retracts = 0;
    void channelDidRetract(ChannelViewController *) override { ++retracts; }
};

// Channels as (id, icon URL, selected icon URL).
QByteArray channels(const QList<std::tuple<int, QString, QString>> &list) {
    // Each channel is named after its id, so id 2 is called "c2", and an empty list gives
    // "data":[]. The first arg() fills both places of the id; the icons then go in together, so a
    // percent sign in one address is not taken for the other's place. Addresses are not escaped
    // for JSON and must hold no quotes.
    QByteArrayList entries;
    for (const auto &[id, icon, selected] : list)
        entries << QStringLiteral(R"({"type":0,"channelId":%1,"channelName":"c%1",)"
                                  R"("iconUrl":"%2","iconSelectUrl":"%3"})")
                       .arg(id)
                       .arg(icon, selected)
                       .toUtf8();
    return R"({"err_code":200,"err_msg":"","data":[)" + entries.join(',') + "]}";
}

// Returned as an image because pixmaps cannot be compared directly.
QImage shown(ChannelListItemView *tile) {
    return tile->icon()->pixmap().toImage();
}

QImage named(const char *name) {
    return ImageRegistry::shared().imageNamed(QString::fromLatin1(name)).toImage();
}

} // namespace

// One service, page access and recorder serve all tests, and init() puts them back before each.
// Panels are opened by the tests themselves, through openPanel(), and go when their Opened does.
class TestChannelPanel : public QObject {
    Q_OBJECT
    FakeService m_service;
    PageAccess m_access;
    // Set as the delegate of each panel openPanel() makes.
    RetractRecorder m_recorder;
    // When the service last sent a list answered by `timedList` (its thread writes it).
    QElapsedTimer m_clock;
    // Holds -1 until a timed answer is asked for. The clock is started once, before any request,
    // and afterwards only read, so just this value needs to be atomic.
    std::atomic<qint64> m_answeredMs{-1};

    // Answers the list with `body` after `delayMs`, noting when it went out.
    FakeService::Handler timedList(const QByteArray &body, int delayMs) {
        // The handler runs later on the service's thread, so the body and the delay are captured
        // by value.
        return [this, body, delayMs](const FakeRequest &) {
            // Worked out when the request comes in: at 1000 ms with a delay of 200 it notes 1200.
            m_answeredMs = m_clock.elapsed() + delayMs;
            return FakeResponse::json(body).delayed(delayMs);
        };
    }

    // Members are destroyed in reverse order, so the panel is let go before the window that holds
    // its view. One test resets the window first on purpose.
    struct Opened {
        std::unique_ptr<QWidget> window;
        std::shared_ptr<ChannelViewController> panel;
        // Asks the panel afresh at each call, so it gives null once the widgets are gone and not a
        // stale pointer.
        ChannelListView *list() const { return panel->channelListVC()->channelListView(); }
    };

    // The panel at the left edge of a window as wide as the main window, asked for its
    // list as when its slide-in ends.
    Opened openPanel() {
        Opened opened;
        opened.window = std::make_unique<QWidget>();
        opened.window->resize(1280, 688);
        opened.panel = CocoaBaseViewController::create<ChannelViewController>();
        QWidget *view = opened.panel->view();
        // The window becomes the owner of the view, so deleting the window takes the panel's
        // widgets with it while the panel object stays.
        view->setParent(opened.window.get());
        view->setGeometry(0, 0, view->width(), 688);
        opened.panel->setDelegate(&m_recorder);
        opened.window->show();
        // Nothing slides in here, so the test itself makes the call that has the panel fetch its
        // list.
        opened.panel->didAppear(nullptr);
        return opened;
    }

    // A panel opened once with one channel, then again: its cached list is shown and the
    // service's changed list has been delivered and waits its 0.8 s.
    void openWithAChangedListWaiting(Opened &opened) {
        // The macros in here return only from this helper when they fail, so callers have to check
        // currentTestFailed() before going on.
        m_service.route("GET", kListPath, FakeResponse::json(channels({{2, "", ""}})));
        {
            // The first panel goes at the end of the block and leaves its list of one channel in
            // the cache for the second.
            Opened first = openPanel();
            QTRY_COMPARE(first.list()->subviews().size(), 1);
        }
        m_service.route("GET", kListPath, FakeResponse::json(channels({{4, "", ""}, {5, "", ""}})));
        // Otherwise the wait below could be met by the first panel's request, still in the log.
        m_service.clearLog();
        opened = openPanel();
        // The service's list now has two channels, so a single tile shows that the cached list is
        // on screen.
        QTRY_COMPARE(opened.list()->subviews().size(), 1);
        QVERIFY(m_service.waitForRequest(kListPath));
        // Time for the answer to arrive, but far less than the 0.8 s after which it would be
        // shown.
        QTest::qWait(100);
    }

    // Gives an empty string when no tree was asked for yet.
    QString lastTreeChannel() const {
        const auto request = m_service.lastRequest(kTreePath);
        return request ? request->queryItem("channelId") : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        // Set before any panel is opened, so that their operations go to the fake service.
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        MainWindowAccess::setShared(&m_access);
        m_clock.start();
    }
    void cleanupTestCase() {
        // The tree's answers hang; stopping the service ends them, so no request is cut
        // off when the application goes.
        m_service.stop();
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
    }
    void init() {
        m_service.clearRoutes();
        m_service.clearLog();
        // Tree requests get no answer, so the tests judge the tree by what it asks for and no tree
        // content comes in between.
        m_service.route("GET", kTreePath, FakeResponse::hanging());
        // A list kept from an earlier test would put tiles on screen before the service has
        // answered.
        JsonDataCache::singleton().clear();
        m_access.home = true;
        m_recorder.retracts = 0;
    }

    void clickOutsideRule_data() {
        // Panel 340 x 688, retract button (320, 312, 20, 64), window 1280 wide; points in
        // the panel's bottom-left coordinates.
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("retracts");
        QTest::newRow("right of the panel") << QPointF(600, 400) << true;
        // The button is spared only where it really is: the same height further to the right still
        // closes the panel.
        QTest::newRow("right of the panel at the button's height") << QPointF(600, 340) << true;
        // The button covers y 312 to 376 in its column, so 100 lies below it and 600 above it.
        QTest::newRow("button column below the button") << QPointF(330, 100) << true;
        QTest::newRow("button column above the button") << QPointF(330, 600) << true;
        // The column begins at x 320 and includes it, and y 0 counts as inside.
        QTest::newRow("left edge of the button column") << QPointF(320, 0) << true;
        QTest::newRow("on the button") << QPointF(330, 340) << false;
        QTest::newRow("on the tree") << QPointF(200, 400) << false;
        QTest::newRow("on the column") << QPointF(40, 400) << false;
        QTest::newRow("above the panel (channel bar)") << QPointF(600, 700) << false;
        // The upper ends are left out: y 688 is no longer beside the panel and x 1280 no longer in
        // the window.
        QTest::newRow("the panel's top edge") << QPointF(600, 688) << false;
        QTest::newRow("the window's right edge") << QPointF(1280, 400) << false;
    }
    void clickOutsideRule() {
        QFETCH(QPointF, point);
        QFETCH(bool, retracts);
        QCOMPARE(ChannelViewController::isRetractPoint(point, QSizeF(340, 688),
                                                       QRectF(320, 312, 20, 64), 1280),
                 retracts);
    }

    void clicksOutsideCloseOnlyOverTheHomePage() {
        m_service.route("GET", kListPath, FakeResponse::json(channels({{2, "", ""}})));
        Opened opened = openPanel();
        QWidget *window = opened.window.get();
        QWidget *tree = opened.panel->channelTreeVC()->view();
        QWidget *column = opened.panel->channelListVC()->view();
        // Ties the real layout to the table above, where 340 - 20 puts the button at x 320.
        QCOMPARE(DesignGeometry::frame(opened.panel->retractButton()).x(),
                 ChannelViewController::panelWidth() - ChannelViewController::kRetractColumnWidth);

        QTest::mouseClick(tree, Qt::LeftButton, {}, QPoint(100, 300));
        QTest::mouseClick(column, Qt::LeftButton, {}, QPoint(40, 300));
        QCOMPARE(m_recorder.retracts, 0);
        // The window receives this click, not the panel, so the panel must notice clicks outside
        // its own widgets too.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(900, 300));
        QCOMPARE(m_recorder.retracts, 1);
        // Below the button in its column (top-left y 650 is 38 above the bottom).
        QTest::mouseClick(opened.panel->view(), Qt::LeftButton, {},
                          QPoint(ChannelViewController::panelWidth() - 5, 650));
        QCOMPARE(m_recorder.retracts, 2);
        // The rule leaves out the button, which asks for closing by itself. The count rising by
        // exactly one shows that the two ways do not add up.
        QTest::mouseClick(opened.panel->retractButton(), Qt::LeftButton);
        QCOMPARE(m_recorder.retracts, 3);

        // The same click as before, with only the page changed.
        m_access.home = false;
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(900, 300));
        QCOMPARE(m_recorder.retracts, 3);
    }

    void theColumnStacksTheTilesFirstOnTopAndStartsTheTree() {
        m_service.route(
            "GET", kListPath,
            FakeResponse::json(channels({{5, "", ""}, {6, "", ""}, {7, "", ""}})).delayed(200));
        Opened opened = openPanel();
        QWidget *column = opened.panel->channelListVC()->view();
        // The list is held back 200 ms so that the spinner can be seen before the tiles replace
        // it.
        QVERIFY(ProgressIndicatorViews::isExistProgressIndicator(column));
        QVERIFY(m_service.waitForRequest(kListPath));
        QTRY_COMPARE(opened.list()->subviews().size(), 3);
        QVERIFY(!ProgressIndicatorViews::isExistProgressIndicator(column));
        // Three tiles of 91 each.
        QCOMPARE(opened.list()->height(), 273);
        ChannelListItemView *first = opened.list()->itemAtIndex(0);
        ChannelListItemView *third = opened.list()->itemAtIndex(2);
        // Frames count y from the bottom, so the first tile, on top, lies at 273 - 91 = 182 and
        // the last one at 0.
        QCOMPARE(DesignGeometry::frame(first), QRectF(0, 182, 83, 91));
        QCOMPARE(DesignGeometry::frame(third), QRectF(0, 0, 83, 91));
        QCOMPARE(opened.list()->currentItem(), first);
        QCOMPARE(first->status(), int(ChannelListItemView::Selected));
        QVERIFY(first->background()->isVisible());
        QCOMPARE(first->title()->palette().color(QPalette::WindowText), QColor(Qt::white));
        // As drawn: the column's grey below the tiles, its line, a selected tile's orange and
        // the line under a tile.
        const QImage drawn = column->grab().toImage();
        // Row 600 lies well below the 273 rows of tiles, and x 83 is the first column to the right
        // of the 83 wide tiles.
        QCOMPARE(drawn.pixelColor(40, 600), QColor(242, 242, 242));
        QCOMPARE(drawn.pixelColor(83, 600), QColor(204, 204, 204));
        QCOMPARE(drawn.pixelColor(3, 3), QColor(248, 142, 27));
        // Row 181 is the last one of the second tile, which is not selected, so its line is not
        // covered by the orange.
        QCOMPARE(drawn.pixelColor(40, 91 + 90), QColor(204, 204, 204));
        QVERIFY(m_service.waitForRequest(kTreePath));
        // Nothing was clicked yet: filling the column selects the first tile, and that starts its
        // tree.
        QCOMPARE(lastTreeChannel(), QStringLiteral("5"));

        // Another tile restarts the tree on its channel; the selected one restarts nothing.
        QTest::mouseClick(third->button(), Qt::LeftButton);
        QVERIFY(m_service.waitForRequests(kTreePath, 2));
        QCOMPARE(lastTreeChannel(), QStringLiteral("7"));
        QCOMPARE(first->status(), int(ChannelListItemView::Normal));
        QVERIFY(!first->background()->isVisible());
        QCOMPARE(first->title()->palette().color(QPalette::WindowText),
                 ChannelListItemView::titleColor());
        QTest::mouseClick(third->button(), Qt::LeftButton);
        // A request that must not come can only be shown by waiting a little and counting.
        QTest::qWait(100);
        QCOMPARE(m_service.requestCount(kTreePath), 2);
    }

    void aRejectedListLeavesTheSpinners() {
        // The refusal is in the err_code of the body, so the answer arrives as JSON but is not a
        // valid list.
        m_service.route("GET", kListPath, FakeResponse::json(R"({"err_code":404,"err_msg":"x"})"));
        Opened opened = openPanel();
        QVERIFY(m_service.waitForRequest(kListPath));
        QTest::qWait(200);
        QVERIFY(ProgressIndicatorViews::isExistProgressIndicator(
            opened.panel->channelListVC()->view()));
        QVERIFY(ProgressIndicatorViews::isExistProgressIndicator(
            opened.panel->channelTreeVC()->view()));
        QCOMPARE(m_service.requestCount(kTreePath), 0);
    }

    void anEmptyListShowsNoTileAndNoTree() {
        m_service.route("GET", kListPath, FakeResponse::json(channels({})));
        Opened opened = openPanel();
        // No tile will appear to wait for, so the channel object shows that the answer was taken.
        // That also sets this case apart from a rejected list, where the spinners stay.
        QTRY_VERIFY(opened.panel->channel());
        QVERIFY(opened.list()->subviews().isEmpty());
        QVERIFY(!opened.list()->currentItem());
        QVERIFY(!ProgressIndicatorViews::isExistProgressIndicator(
            opened.panel->channelTreeVC()->view()));
        QTest::qWait(100);
        QCOMPARE(m_service.requestCount(kTreePath), 0);
    }

    void aChangedListReplacesTheCachedOneLater() {
        m_service.route("GET", kListPath, FakeResponse::json(channels({{2, "", ""}, {3, "", ""}})));
        {
            Opened first = openPanel();
            QTRY_COMPARE(first.list()->subviews().size(), 2);
            // The first panel's tree request has to be in the log before it is cleared, or channel
            // 2 could turn up among the second panel's requests for the wrong reason.
            QVERIFY(m_service.waitForRequest(kTreePath));
        }
        // Sent a little later, so that the click below comes first.
        m_service.route("GET", kListPath,
                        timedList(channels({{4, "", ""}, {5, "", ""}, {6, "", ""}}), 200));
        m_service.clearLog();
        Opened opened = openPanel();
        // The service answers after 200 ms, so two tiles within 150 ms must come from the cache.
        QTRY_COMPARE_WITH_TIMEOUT(opened.list()->subviews().size(), 2, 150);
        QTest::mouseClick(opened.list()->itemAtIndex(1)->button(), Qt::LeftButton);
        // Lists the channels in the order their trees were asked for. The log is read at each
        // call, so the retrying macros see new requests.
        const auto treeChannels = [this] {
            QStringList ids;
            for (const FakeRequest &request : m_service.requests(kTreePath))
                ids << request.queryItem("channelId");
            return ids;
        };
        // The cached list starts the tree of channel 2 before the click asks for 3, hence a search
        // through all requests.
        QTRY_VERIFY(treeChannels().contains(QStringLiteral("3")));

        // The changed list shows 0.8 s after it arrived, not before.
        QVERIFY(m_service.waitForRequest(kListPath));
        QTRY_COMPARE_WITH_TIMEOUT(opened.list()->subviews().size(), 3, 5000);
        // Counted from the moment the answer was due to go out: noted at 1200 and shown at 2010
        // gives 810. The limit of 700 leaves 100 ms for timers that run early.
        const qint64 after = m_clock.elapsed() - m_answeredMs;
        QVERIFY2(after >= 700, qPrintable(QStringLiteral("shown %1 ms after the answer").arg(after)));
        // The selection made by the click is not carried over; the new list begins at its first
        // tile.
        QCOMPARE(opened.list()->currentItem(), opened.list()->itemAtIndex(0));
        QTRY_COMPARE(treeChannels().last(), QStringLiteral("4"));
    }

    void aPanelThatSlidOutAppliesNoLateList() {
        Opened opened;
        openWithAChangedListWaiting(opened);
        // The helper's failed checks do not stop this function, and the panel may not even be set
        // then.
        if (QTest::currentTestFailed())
            return;
        opened.panel->didDisappear();
        // Of the 0.8 s at least 100 ms have passed already, so the waiting list would have been
        // shown well within this time.
        QTest::qWait(1200);
        QCOMPARE(opened.list()->subviews().size(), 1);
        // Channel 2 is from the cached list; the changed one would have asked for 4.
        QCOMPARE(lastTreeChannel(), QStringLiteral("2"));
    }

    // The window went (and the panel's widgets with it) while a changed list waited its
    // 0.8 s, the panel itself still held: the list is taken and nothing is drawn.
    void aChangedListForWidgetsThatWentDrawsNothing() {
        Opened opened;
        openWithAChangedListWaiting(opened);
        if (QTest::currentTestFailed())
            return;
        // Only the window goes. The panel is still held here, so its delayed work can run with no
        // widgets left.
        opened.window.reset();
        QVERIFY(!opened.panel->channelListVC()->channelListView());
        QTest::qWait(1500);
        QVERIFY(opened.panel->channel());
        // The cached list had one channel, so a count of 2 shows that the changed list was taken.
        QCOMPARE(opened.panel->channel()->items()->count(), 2);
    }

    // Built-in pictures by channel id; the service's pictures replace them as they arrive,
    // a selected-look picture showing at the next selection.
    void tilePicturesFromTheBundleAndTheService() {
        // Held back so that the tile is first seen with its built-in picture. The pictures differ
        // in size, 20 x 20 and 24 x 18 against the built-in 32 x 32, so an icon's size tells which
        // one is shown.
        m_service.route(
            "GET", "/tile/sel5.png",
            FakeResponse::bytes(PosterRenderer::solidPng({20, 20}, Qt::blue), "image/png")
                .delayed(200));
        m_service.route(
            "GET", "/tile/nor12.png",
            FakeResponse::bytes(PosterRenderer::solidPng({24, 18}, Qt::red), "image/png"));
        const QString sel5 = m_service.url("/tile/sel5.png").toString();
        const QString nor12 = m_service.url("/tile/nor12.png").toString();
        m_service.route(
            "GET", kListPath,
            FakeResponse::json(channels({{9, "", ""}, {5, "", sel5}, {12, nor12, ""}})));
        Opened opened = openPanel();
        QTRY_COMPARE(opened.list()->subviews().size(), 3);
        // Tiles follow the order of the list, not the ids: channel 9 is at index 0, 5 at index 1
        // and 12 at index 2.
        ChannelListItemView *movie = opened.list()->itemAtIndex(1);
        ChannelListItemView *outside = opened.list()->itemAtIndex(2);
        QCOMPARE(shown(movie), named("ChannelMovieNor"));
        QCOMPARE(movie->icon()->size(), QSize(32, 32));
        // Index 0 is selected from the start and so has its selected look; it returns to the
        // normal one at the end, when another tile is clicked.
        QCOMPARE(shown(opened.list()->itemAtIndex(0)), named("ChannelNewsDis"));

        // Channel 12 has no picture of its own until the service's arrives.
        QTRY_COMPARE(outside->icon()->size(), QSize(24, 18));
        QCOMPARE(shown(outside).pixelColor(3, 3), QColor(Qt::red));

        QVERIFY(m_service.waitForRequest("/tile/sel5.png"));
        QTRY_COMPARE(movie->iconSelect().size(), QSize(20, 20));
        QTest::qWait(50);
        // The selected-look picture has arrived, but the tile is not selected, so its icon must
        // stay as it was.
        QCOMPARE(shown(movie), named("ChannelMovieNor"));
        QTest::mouseClick(movie->button(), Qt::LeftButton);
        QCOMPARE(movie->icon()->size(), QSize(20, 20));
        QCOMPARE(shown(movie).pixelColor(3, 3), QColor(Qt::blue));
        QCOMPARE(shown(opened.list()->itemAtIndex(0)), named("ChannelNewsNor"));
    }
};

VYRO_TEST_MAIN(TestChannelPanel)
#include "tst_channelpanel.moc"
