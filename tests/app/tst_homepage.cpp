// The home page against the fake service: the channel bar's arithmetic, the first
// channel opened by its type, cached and changed channel lists, empty lists, and
// choosing a channel in the bar.
#include "app/HomeTopLayout.h"
#include "app/HomeViewController.h"

#include "browse/ChannelData.h"
#include "browse/ChannelMinor.h"
#include "browse/TemplateViewController.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/DesignGeometry.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>

#include <cfloat>

namespace {

const char *kHomeListPath = "/v1/channel/getMinorList";
const char *kHomeDetailPath = "/v1/channel/getMinorDetail";

// Builds the channel list answer from (type, id, name) tuples: {0, 1, "甲"} becomes
// {"type":0,"channelId":1,"channelName":"甲"}, and an empty list gives "data":[]. Names go in
// unescaped, so they must hold no quote or backslash. The name is the last arg(), so a percent
// sign with a digit in it is not taken for a placeholder.
QByteArray channels(const QList<std::tuple<int, int, const char *>> &list) {
    QByteArrayList entries;
    for (const auto &[type, id, name] : list)
        entries << QStringLiteral(R"({"type":%1,"channelId":%2,"channelName":"%3"})")
                       .arg(type)
                       .arg(id)
                       .arg(QString::fromUtf8(name))
                       .toUtf8();
    return R"({"err_code":200,"err_msg":"","data":[)" + entries.join(',') + "]}";
}

struct LibraryResets {
    QList<int> ids;
    int created = 0;
};

} // namespace

// The tests share one service and one library record. init() empties both before each test and
// data row, so counts and ids compared in a test come from that test alone.
class TestHomePage : public QObject {
    Q_OBJECT
    FakeService m_service;
    LibraryResets m_library;

    // Empty as long as no detail request is logged, so QTRY_COMPARE can poll it while the request
    // is still on its way.
    QString lastChannelId() const {
        const auto request = m_service.lastRequest(kHomeDetailPath);
        return request ? request->queryItem("channelId") : QString();
    }

    // The caller has to keep the returned pointer for as long as it uses the page or raw pointers
    // taken from it, such as the list view and its buttons.
    std::shared_ptr<HomeViewController> openHome() {
        auto home = CocoaBaseViewController::create<HomeViewController>();
        home->view()->resize(1280, 740);
        home->view()->show();
        return home;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        // Registered once for the whole run. The callbacks go through this to m_library, so the
        // assignment in init() resets the record without registering them again.
        HomeViewController::setLibraryPage(
            {[this] {
                 ++m_library.created;
                 return CocoaBaseViewController::create<CocoaBaseViewController>();
             },
             [this](CocoaBaseViewController *, int id) { m_library.ids << id; }});
    }
    void init() {
        m_service.clearRoutes();
        m_service.clearLog();
        // The page request gets a valid but empty answer by default, while the list path has no
        // route until a test sets one.
        m_service.route("GET", kHomeDetailPath,
                        FakeResponse::json(R"({"err_code":200,"err_msg":"","data":[]})"));
        // A list cached by an earlier test would otherwise be shown first and open its own first
        // channel.
        JsonDataCache::singleton().clear();
        m_library = {};
    }

    void barLayoutFollowsTheMeasuredNames_data() {
        QTest::addColumn<QList<QSizeF>>("texts");
        QTest::addColumn<QRectF>("slide");
        QTest::addColumn<QList<QRectF>>("buttons");
        QTest::addColumn<qreal>("width");
        // Each button is its text plus 3 wide. The first is centred under the 50 wide indicator:
        // (50 - 43) / 2 = 3.5. The next starts 50 after its end: 3.5 + 43 + 50 = 96.5. Vertically
        // it is centred on the indicator plus 1: 10 + (30 - 18) / 2 + 1 = 17. The list ends 25
        // past the last button's centre: 209.5 + 16.5 + 25 = 251.
        QTest::newRow("three channels")
            << QList<QSizeF>{{40, 18}, {60, 18}, {30, 18}} << QRectF(0, 10, 50, 30)
            << QList<QRectF>{{3.5, 17, 43, 18}, {96.5, 17, 63, 18}, {209.5, 17, 33, 18}}
            << qreal(251);
        // Centring would give (50 - 83) / 2 = -16.5, which is held at 0; the second button then
        // starts at 0 + 83 + 50 = 133.
        QTest::newRow("first name wider than the indicator starts at 0")
            << QList<QSizeF>{{80, 20}, {20, 20}} << QRectF(0, 0, 50, 30)
            << QList<QRectF>{{0, 6, 83, 20}, {133, 6, 23, 20}} << qreal(133 + 11.5 + 25);
        QTest::newRow("no channel")
            << QList<QSizeF>{} << QRectF(0, 0, 50, 30) << QList<QRectF>{} << qreal(25);
    }
    void barLayoutFollowsTheMeasuredNames() {
        QFETCH(QList<QSizeF>, texts);
        QFETCH(QRectF, slide);
        QFETCH(QList<QRectF>, buttons);
        QFETCH(qreal, width);
        const auto result = HomeTopLayout::layout(texts, slide);
        QCOMPARE(result.buttons, buttons);
        QCOMPARE(result.listWidth, width);
    }

    // The names' measured sizes go into the layout as they are, fractions included.
    void barLaysOutTheNamesAsMeasured() {
        const QStringList names{"推荐", "电视剧 i", "纪录片 ll"};
        QVariantList channels;
        for (const QString &name : names) {
            auto channel = ChannelData::create();
            channel->setChannelName(name);
            channels << QVariant::fromValue(ArchivablePtr(channel));
        }
        HomeTopListView list;
        list.resize(900, 40);
        list.setContent(std::make_shared<LHSafeMutableArray>(channels));

        // Repeats the bar's measuring with the same pixel size, alignment and slide height. The
        // nearly unlimited width keeps a name from wrapping.
        QFont font;
        font.setPixelSize(HomeTopListView::kFontSize);
        const QFontMetricsF metrics(font);
        const QRectF slide = DesignGeometry::frame(list.slideView());
        QList<QSizeF> sizes;
        for (const QString &name : names)
            sizes << metrics
                         .boundingRect(QRectF(0, 0, FLT_MAX, slide.height()),
                                       Qt::AlignLeft | Qt::AlignTop, name)
                         .size();
        // Guards the test itself: if all widths were whole numbers, a bar that rounds them would
        // pass the comparison below as well.
        QVERIFY2(std::any_of(sizes.begin(), sizes.end(),
                             [](const QSizeF &s) { return s.width() != std::floor(s.width()); }),
                 "the names should measure fractional widths");
        QCOMPARE(list.widthConstraint(), HomeTopLayout::layout(sizes, slide).listWidth);
    }

    void indicatorCentresUnderAButtonButNotLeftOfTheList() {
        // Button centre minus half the indicator: 96.5 + 31.5 - 25 = 103.
        QCOMPARE(HomeTopLayout::slideX(QRectF(96.5, 0, 63, 18), 50), 103.0);
        // Here 3.5 + 21.5 - 25 comes to exactly 0, the left edge of the list.
        QCOMPARE(HomeTopLayout::slideX(QRectF(3.5, 0, 43, 18), 50), 0.0);
    }

    void firstChannelOpensByItsType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QList<int>>("libraries");
        QTest::newRow("template page") << 0 << 1 << QList<int>{};
        QTest::newRow("catalogue page") << 1 << 0 << QList<int>{12};
        QTest::newRow("other type leaves the slot") << 5 << 0 << QList<int>{};
    }
    void firstChannelOpensByItsType() {
        QFETCH(int, type);
        QFETCH(int, requests);
        QFETCH(QList<int>, libraries);
        // The second channel is always a template page, so a home page that skipped an unknown
        // first type and opened the next channel would show up as a detail request for 4.
        m_service.route("GET", kHomeListPath,
                        FakeResponse::json(channels({{type, 12, "推荐"}, {0, 4, "电视剧"}})));
        auto home = openHome();
        QTRY_VERIFY(home->channel());
        QCOMPARE(home->homeTopVC()->listView()->buttons().size(), 2);
        // A missing request has no event to wait for, so those rows give it 200 ms to appear
        // before the count is compared.
        if (requests)
            QVERIFY(m_service.waitForRequest(kHomeDetailPath));
        else
            QTest::qWait(200);
        QCOMPARE(m_service.requestCount(kHomeDetailPath), requests);
        if (requests)
            QCOMPARE(lastChannelId(), QStringLiteral("12"));
        QCOMPARE(m_library.ids, libraries);
        if (type == 0)
            QVERIFY(qobject_cast<TemplateViewController *>(home->templateViewController()));
        if (type == 5)
            QVERIFY(!home->templateViewController());
    }

    void emptyListLeavesTheSlotEmpty() {
        m_service.route("GET", kHomeListPath, FakeResponse::json(channels({})));
        auto home = openHome();
        // channel() is set for an empty list too, which makes it the sign that the answer has
        // arrived.
        QTRY_VERIFY(home->channel());
        QTest::qWait(100);
        QVERIFY(!home->templateViewController());
        QCOMPARE(m_service.requestCount(kHomeDetailPath), 0);
        QVERIFY(home->homeTopVC()->listView()->buttons().isEmpty());
        // The home button's "first channel" has nothing to open.
        home->switchTemplateViewControllerByIndex(0);
        QVERIFY(!home->templateViewController());
    }

    void cachedListShowsAtOnceAndAChangedOneIsAppliedLater() {
        m_service.route("GET", kHomeListPath, FakeResponse::json(channels({{0, 1, "甲"}})));
        {
            // This first visit fills the cache that the two later pages start from; the detail
            // request is awaited so that it is logged before clearLog().
            auto first = openHome();
            QTRY_VERIFY(first->channel());
            QVERIFY(m_service.waitForRequest(kHomeDetailPath));
        }
        // Same answer again: shown from the cache once, the network copy is not applied.
        m_service.clearLog();
        auto same = openHome();
        QTRY_VERIFY(same->channel());
        QVERIFY(m_service.waitForRequest(kHomeListPath));
        QTest::qWait(1100);
        // One detail request comes from the cached list. Applying the network copy as well would
        // reopen the first channel and make it two.
        QCOMPARE(m_service.requestCount(kHomeDetailPath), 1);

        m_service.route("GET", kHomeListPath,
                        FakeResponse::json(channels({{0, 2, "乙"}, {0, 3, "丙"}})));
        m_service.clearLog();
        auto changed = openHome();
        QTRY_VERIFY(changed->channel());
        QCOMPARE(changed->homeTopVC()->listView()->buttons().size(), 1);
        QVERIFY(m_service.waitForRequest(kHomeListPath));
        QTest::qWait(400);
        // The new answer holds two channels, yet 400 ms after its request the bar still shows the
        // single cached one.
        QCOMPARE(changed->homeTopVC()->listView()->buttons().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(changed->homeTopVC()->listView()->buttons().size(), 2, 3000);
        // The changed list reopens its own first channel.
        QTRY_COMPARE(lastChannelId(), QStringLiteral("2"));
    }

    void choosingAChannelSwitchesTheSlotAndSlidesTheIndicator() {
        m_service.route(
            "GET", kHomeListPath,
            FakeResponse::json(channels({{0, 1, "精选"}, {1, 8, "电影"}, {0, 9, "综艺节目"}})));
        auto home = openHome();
        QTRY_COMPARE(home->homeTopVC()->listView()->buttons().size(), 3);
        QVERIFY(QTest::qWaitForWindowExposed(home->view()));
        HomeTopListView *list = home->homeTopVC()->listView();
        const auto buttons = list->buttons();
        QWidget *window = home->view();

        // Sent through the window, so Qt finds the button under the pointer. The second press must
        // not open the channel again: id 8 is recorded once and one page is created.
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                           buttons[1]->mapTo(window, buttons[1]->rect().center()));
        QCOMPARE(m_library.ids, QList<int>{8});
        QCOMPARE(m_library.created, 1);

        QTest::mouseClick(buttons[2], Qt::LeftButton);
        QTRY_COMPARE(lastChannelId(), QStringLiteral("9"));
        QCOMPARE(home->selectedChannelIndex(), 2);
        const QRectF button = QRectF(buttons[2]->geometry());
        // The indicator slides to its place, so its position is polled. QRect::center() gives
        // whole pixels, hence the cast of the button's centre.
        QTRY_COMPARE(list->slideView()->geometry().center().x(), int(button.center().x()));
    }
};

VYRO_TEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
