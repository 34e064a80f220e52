// The template page against the fake service: rows drawn by the cell of their type at
// the type's height, unknown types as 1-point rows, reuse while scrolling, the spinner,
// stale and cached answers, and the jump dispatch of taps.
#include "browse/DoubleHorizontalGroupCell.h"
#include "browse/FourHorizontalCell.h"
#include "browse/Template.h"
#include "browse/TemplateData.h"
#include "browse/TemplateItem.h"
#include "browse/TemplateItemView.h"
#include "browse/TemplateViewController.h"
#include "browse/TitleCell.h"
#include "uikit/BaseButton.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "platform/SystemOpener.h"
#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/MaskImageView.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/RowListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSet>
#include <QTest>

namespace {

// Routes, waits and log lookups all use this one path, so it has to match the path the page really
// requests.
const char *kDetailPath = "/v1/channel/getMinorDetail";

// Stands in for the main window and writes each jump as one string in call order. Comparing the
// whole list therefore also catches extra, missing or reordered jumps.
class TemplateJumps : public MainWindowAccess {
public:
    QStringList calls;
    void playVideo(const QString &id) override { calls << "video:" + id; }
    void showLibrary(int id) override { calls << "library:" + QString::number(id); }
    void playLive(qint64 id, qint64 camera) override {
        calls << QStringLiteral("live:%1/%2").arg(id).arg(camera);
    }
};

// Builds one row whose items count up from 0: row("smallhorizontal", 2) holds p0 with commonId 100
// and p1 with 101, both without a jumpType. Type and prefix go in unescaped, so they must not
// contain quotes or backslashes.
QByteArray row(const QByteArray &type, int items, const QByteArray &prefix = "p") {
    QByteArrayList list;
    for (int i = 0; i < items; ++i)
        list << R"({"name":")" + prefix + QByteArray::number(i) + R"(","desc":"d","commonId":)" +
                    QByteArray::number(100 + i) + "}";
    return R"({"type":")" + type + R"(","templateData":[)" + list.join(',') + "]}";
}

QByteArray page(const QByteArrayList &rows) {
    return R"({"err_code":200,"err_msg":"","data":[)" + rows.join(',') + "]}";
}

// Gives a null string while row 0 has no FourHorizontalCell, so it can be polled with QTRY_COMPARE
// before an answer has arrived. It only suits pages whose first row is drawn by that cell.
QString firstName(TemplateViewController &page) {
    auto *cell = qobject_cast<FourHorizontalCell *>(page.tableView()->viewAtRow(0));
    return cell ? cell->itemViews()[0]->name()->text() : QString();
}

} // namespace

// Each test registers its route first, then opens a page and requests a channel, because the
// request goes out to the one fake service that all tests share. Answers arrive through the event
// loop, so results are polled, or given a fixed wait where nothing should change.
class TestTemplatePage : public QObject {
    Q_OBJECT
    FakeService m_service;
    // MainWindowAccess is given the address of this member, so it has to outlive every page that
    // may jump.
    TemplateJumps m_jumps;

    // Shows the page without requesting anything, so a test can check the state right after its
    // own request. The fixed size decides how many rows are in view and so get a cell.
    std::shared_ptr<TemplateViewController> openPage() {
        auto page = CocoaBaseViewController::create<TemplateViewController>();
        page->view()->resize(1280, 700);
        page->view()->show();
        return page;
    }

private slots:
    // The service has to be started before its base URL is read. Recording is switched on so that
    // opened addresses can be read back from recordedCalls().
    void initTestCase() {
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        MainWindowAccess::setShared(&m_jumps);
        SystemOpener::setRecording(true);
    }
    // Qt Test runs this before each test function and each data row. The cache has to be emptied
    // because tests share channel ids: a page stored for channel 1 by one test would otherwise
    // show up in the next.
    void init() {
        m_service.clearRoutes();
        m_service.clearLog();
        JsonDataCache::singleton().clear();
        m_jumps.calls.clear();
        SystemOpener::clearRecordedCalls();
    }

    void rowsTakeTheCellAndHeightOfTheirType() {
        m_service.route(
            "GET", kDetailPath,
            FakeResponse::json(page({row("smallhorizontal", 2), row("Banner", 1), row("mystery", 3),
                                     row("SMALLROUND", 2), R"({"templateData":[]})"})));
        auto page = openPage();
        page->requestByChannelId(7);
        QVERIFY(m_service.waitForRequest(kDetailPath));
        QCOMPARE(m_service.lastRequest(kDetailPath)->queryItem("channelId"), QStringLiteral("7"));
        RowListView *list = page->tableView();
        QTRY_COMPARE(list->numberOfRows(), 5);
        // Together the rows take 663 points, less than the page's 700, so a missing view in row 2
        // or 4 comes from its type and not from being scrolled out. Those two are the unknown type
        // and the row with no type at all.
        const QList<double> heights{163, 355, 1, 143, 1};
        for (int r = 0; r < heights.size(); ++r)
            QCOMPARE(list->rectOfRow(r).height(), heights[r]);
        QCOMPARE(RowListView::viewIdentifier(list->viewAtRow(0)),
                 QStringLiteral("FourHorizontalCell"));
        QCOMPARE(RowListView::viewIdentifier(list->viewAtRow(1)), QStringLiteral("CoverFlowCell"));
        QVERIFY(!list->viewAtRow(2));
        // The type was sent as SMALLROUND, so this also checks that upper case finds the same cell
        // as smallround.
        QCOMPARE(RowListView::viewIdentifier(list->viewAtRow(3)), QStringLiteral("CircleCell"));
        QVERIFY(!list->viewAtRow(4));
        QVERIFY(!ProgressIndicatorViews::isExistProgressIndicator(page->view()));

        // A tap on a poster of the page reaches the jump dispatch.
        auto *cell = qobject_cast<FourHorizontalCell *>(list->viewAtRow(0));
        // The second item has commonId 101 and no jump type, which counts as a video.
        QTest::mouseClick(cell->itemViews()[1]->maskImageView(), Qt::LeftButton);
        QCOMPARE(m_jumps.calls, QStringList{"video:101"});
    }

    void spinnerShowsUntilTheAnswerAndAFailedAnswerChangesNothing() {
        m_service.route("GET", kDetailPath,
                        FakeResponse::json(page({row("smallhorizontal", 1)})).delayed(300));
        auto page = openPage();
        page->requestByChannelId(1);
        // No event loop runs between the request and this check, so the spinner has to be put up
        // inside requestByChannelId itself. The delay of 300 ms keeps the answer well away.
        QVERIFY(ProgressIndicatorViews::isExistProgressIndicator(page->view()));
        QTRY_COMPARE(page->tableView()->numberOfRows(), 1);
        QVERIFY(!ProgressIndicatorViews::isExistProgressIndicator(page->view()));

        m_service.route("GET", kDetailPath,
                        FakeResponse::json(R"({"err_code":500,"err_msg":"x"})"));
        page->requestByChannelId(2);
        // The log still holds the request for channel 1, hence the count of 2.
        QVERIFY(m_service.waitForRequests(kDetailPath, 2));
        // The service having seen the request does not mean the page has handled the answer. No
        // visible change can be polled for, so the test waits a fixed time.
        QTest::qWait(200);
        QCOMPARE(page->tableView()->numberOfRows(), 1);
        // After a failed answer the row of channel 1 stays, and so does the spinner of the second
        // request.
        QVERIFY(ProgressIndicatorViews::isExistProgressIndicator(page->view()));
    }

    // Scrolls through 40 rows of two alternating types and collects the distinct cell widgets met
    // on the way. Without reuse there would be one per row.
    void rowsAreReusedByCellClassWhileScrolling() {
        QByteArrayList rows;
        for (int i = 0; i < 40; ++i)
            rows << row(i % 2 ? "smallhorizontal" : "smallround", 4, "r" + QByteArray::number(i));
        m_service.route("GET", kDetailPath, FakeResponse::json(page(rows)));
        auto page = openPage();
        page->requestByChannelId(3);
        RowListView *list = page->tableView();
        QTRY_COMPARE(list->numberOfRows(), 40);
        QSet<QWidget *> cells;
        // The step of 120 is smaller than the lowest row, 143, so no row is jumped over.
        for (double y = 0; y < list->documentHeight(); y += 120) {
            list->scrollToY(y);
            const auto range = list->rowsInView();
            for (int r = range.location; r < range.location + range.length; ++r) {
                QWidget *view = list->viewAtRow(r);
                QVERIFY(view);
                QCOMPARE(RowListView::viewIdentifier(view),
                         QString::fromLatin1(r % 2 ? "FourHorizontalCell" : "CircleCell"));
                cells.insert(view);
            }
        }
        // A view 700 high meets at most six of these alternating 143 and 163 point rows, three of
        // each class. The bound of 14 leaves room for spare cells but stays far below 40.
        QVERIFY2(cells.size() <= 14, qPrintable(QString::number(cells.size())));
        // The row in view shows its own items after all that reuse.
        list->scrollRowToVisible(39);
        auto *last = qobject_cast<FourHorizontalCell *>(list->viewAtRow(39));
        QVERIFY(last);
        // Row 39 has the prefix "r39" and its first item adds 0, giving "r390". A reused cell that
        // kept old content would show another row's name.
        QCOMPARE(last->itemViews()[0]->name()->text(), QStringLiteral("r390"));
    }

    void anAnswerOfAnEarlierRequestIsDropped() {
        // The answer is chosen per request: channel 1 gets its page 400 ms late, so it comes in
        // after the one for channel 2.
        m_service.route("GET", kDetailPath, [](const FakeRequest &request) {
            if (request.queryItem("channelId") == "1")
                return FakeResponse::json(page({row("smallhorizontal", 1, "old")})).delayed(400);
            return FakeResponse::json(page({row("smallhorizontal", 1, "new")}));
        });
        auto page = openPage();
        page->requestByChannelId(1);
        // The first request must have reached the service before the second is made, or there
        // would be no late answer to drop.
        QVERIFY(m_service.waitForRequest(kDetailPath));
        page->requestByChannelId(2);
        QTRY_COMPARE(firstName(*page), QStringLiteral("new0"));
        // Longer than the 400 ms delay, so the old answer has had time to arrive and would have
        // replaced the name by now.
        QTest::qWait(700);
        QCOMPARE(firstName(*page), QStringLiteral("new0"));
    }

    void cachedPageShowsAtOnceAndAChangedOneFollowsLater() {
        m_service.route("GET", kDetailPath,
                        FakeResponse::json(page({row("smallhorizontal", 1, "a")})));
        {
            // The inner scope lets go of the first page before the second opens, so what the
            // second shows early comes from the cache and not from a live page.
            auto first = openPage();
            first->requestByChannelId(9);
            QTRY_COMPARE(firstName(*first), QStringLiteral("a0"));
        }
        m_service.route("GET", kDetailPath,
                        FakeResponse::json(page({row("smallhorizontal", 1, "b")})).delayed(200));
        // From here on this variable hides the helper function page(), so the routes have to be
        // built above it.
        auto page = openPage();
        page->requestByChannelId(9);
        // The new answer is held back for 200 ms and says "b0", so "a0" within 150 ms can only be
        // the cached page.
        QTRY_COMPARE_WITH_TIMEOUT(firstName(*page), QStringLiteral("a0"), 150);
        // The second request shows that a cache hit does not replace asking the service.
        QVERIFY(m_service.waitForRequests(kDetailPath, 2));
        QElapsedTimer sinceAnswer;
        sinceAnswer.start();
        QTest::qWait(450);
        // The changed answer left the service about 250 ms earlier, yet the cached page still
        // stands: the swap is put off on purpose.
        QCOMPARE(firstName(*page), QStringLiteral("a0"));
        QTRY_COMPARE_WITH_TIMEOUT(firstName(*page), QStringLiteral("b0"), 3000);
        // The timer started when the request was seen, about 200 ms before the answer. 700 ms in
        // total thus means the new page waited roughly another half second.
        QVERIFY(sinceAnswer.elapsed() >= 700);
    }

    // A headline or a title link opens by its own jump type, the group's picture by the
    // row item's.
    void subEntriesOfTitleAndGroupRowsJumpByTheirOwnType() {
        // All four targets have different ids, so each recorded jump tells which entry was used:
        // 123 the title's link, 42 the headline, 5 the group's picture and 9 the title row itself.
        m_service.route(
            "GET", kDetailPath,
            FakeResponse::json(
                page({R"({"type":"title","templateData":[{"name":"片单","commonId":9,
                    "ext":[{"name":"链接","jumpType":"VideoPlayer","commonId":123}]}]})",
                      R"({"type":"onePicGroupWithFourHeadline","templateData":[{"name":"专题",
                    "jumpType":"videolibrary","commonId":5,"bgcolor":"F88E1B",
                    "ext":[{"name":"第一集","jumpType":"videoplayer","commonId":42}]}]})"})));
        auto page = openPage();
        page->requestByChannelId(1);
        RowListView *list = page->tableView();
        QTRY_COMPARE(list->numberOfRows(), 2);
        auto *title = qobject_cast<TitleCell *>(list->viewAtRow(0));
        auto *groups = qobject_cast<DoubleHorizontalGroupCell *>(list->viewAtRow(1));
        QVERIFY(title && groups);
        QTest::mouseClick(title->extTextView()->textArr()[0], Qt::LeftButton);
        QTest::mouseClick(groups->groups()[0]->swichArr()[0], Qt::LeftButton);
        QTest::mouseClick(groups->groups()[0]->maskImageView(), Qt::LeftButton);
        // The title's own item carries no jump type, so it plays its commonId 9.
        QTest::mouseClick(title->moreBtn(), Qt::LeftButton);
        QCOMPARE(m_jumps.calls, (QStringList{"video:123", "video:42", "library:5", "video:9"}));
    }

    // An empty expected value means that neither a jump nor an opened address may be recorded.
    // Addresses are expected with the prefix "open:", which the test body adds.
    void tapsJumpByTheirTargetsType_data() {
        QTest::addColumn<QString>("jumpType");
        QTest::addColumn<QVariant>("commonId");
        QTest::addColumn<QString>("webUrl");
        QTest::addColumn<bool>("viaExt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("video") << "videoplayer" << QVariant(42) << "" << false << "video:42";
        // QString() is null and stands for a type that was never given, while the next row's "" is
        // a given but empty one. The two must stay distinct on their way through setJumpType.
        QTest::newRow("no jump type plays")
            << QString() << QVariant(42) << "" << false << "video:42";
        QTest::newRow("an empty jump type is unknown")
            << QStringLiteral("") << QVariant(42) << "" << false << "";
        QTest::newRow("no id plays 0") << "VideoPlayer" << QVariant() << "" << false << "video:0";
        // The owner passed along is a library entry with id 99, so "video:123" shows that the
        // link's own type and id win.
        QTest::newRow("link entry") << "VideoPlayer" << QVariant(123) << "" << true << "video:123";
        QTest::newRow("library") << "VIDEOLIBRARY" << QVariant(5) << "" << false << "library:5";
        QTest::newRow("live") << "livePlayer" << QVariant(7) << "" << false << "live:7/0";
        QTest::newRow("browser https") << "browser" << QVariant() << "https://example.com/a?b=1"
                                       << false << "open:https://example.com/a?b=1";
        QTest::newRow("browser http") << "Browser" << QVariant() << "http://127.0.0.1/x" << false
                                      << "open:http://127.0.0.1/x";
        QTest::newRow("browser empty") << "browser" << QVariant() << "" << false << "";
        // Of the browser rows, only http and https addresses are expected to open; file,
        // javascript and smb ones are ignored.
        QTest::newRow("browser file")
            << "browser" << QVariant() << "file:///etc/passwd" << false << "";
        QTest::newRow("browser script")
            << "browser" << QVariant() << "javascript:alert(1)" << false << "";
        QTest::newRow("browser custom scheme")
            << "browser" << QVariant() << "smb://host/share" << false << "";
        QTest::newRow("unknown type") << "teleport" << QVariant(1) << "" << false << "";
    }
    void tapsJumpByTheirTargetsType() {
        QFETCH(QString, jumpType);
        QFETCH(QVariant, commonId);
        QFETCH(QString, webUrl);
        QFETCH(bool, viaExt);
        QFETCH(QString, expected);
        auto target = TemplateData::create();
        target->setJumpType(jumpType);
        target->setCommonId(commonId);
        target->setWebUrl(webUrl);
        auto owner = TemplateData::create();
        owner->setJumpType(QStringLiteral("videolibrary"));
        owner->setCommonId(99);
        // This page is never shown and requests nothing; jumpHandle works without either.
        TemplateViewController page;
        // Targets travel as a QVariant holding an ArchivablePtr. The explicit conversion matters,
        // since a QVariant made from the TemplateData pointer would hold a different type.
        const auto wrap = [](const std::shared_ptr<TemplateData> &d) {
            return QVariant::fromValue(ArchivablePtr(d));
        };
        if (viaExt)
            page.jumpHandle(wrap(owner), wrap(target));
        else
            page.jumpHandle(wrap(target), {});
        // Window jumps and opened addresses are merged into one list. At most one entry is
        // expected, so their order does not matter.
        QStringList calls = m_jumps.calls;
        for (const auto &call : SystemOpener::recordedCalls())
            calls << "open:" + call.target;
        QCOMPARE(calls, expected.isEmpty() ? QStringList() : QStringList{expected});
        page.jumpHandle({}, {}); // a tap without a target does nothing
        // Counts the recorders again, because the list above was copied before the empty tap.
        QCOMPARE(m_jumps.calls.size() + SystemOpener::recordedCalls().size(),
                 expected.isEmpty() ? 0 : 1);
    }

    // As the service sends it: a missing or null jump type plays, an empty one is a jump
    // type nobody knows.
    void jumpTypeAsTheAnswerGivesIt() {
        // Runs the JSON through the mapping directly, with no service or page, so the difference
        // between missing, null and empty is tested from the raw answer on.
        const auto answer = Template::restObjectMapping()
                                ->mapData(page({R"({"type":"smallhorizontal","templateData":[
                                    {"commonId":42},{"jumpType":"","commonId":43},
                                    {"jumpType":null,"commonId":44}]})"}))
                                .as<Template>();
        QVERIFY(answer);
        const auto items = answer->items()->objectAt<TemplateItem>(0)->templateData().safeList();
        // The entry with the empty jump type is still mapped; it is jumpHandle that ignores it,
        // which is why 43 is absent from the jumps below.
        QCOMPARE(items->count(), 3);
        TemplateViewController page;
        for (qint64 i = 0; i < items->count(); ++i)
            page.jumpHandle(items->objectAtIndex(i), {});
        QCOMPARE(m_jumps.calls, (QStringList{"video:42", "video:44"}));
    }
};

VYRO_TEST_MAIN(TestTemplatePage)
#include "tst_templatepage.moc"
