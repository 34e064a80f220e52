// The channel tree against the fake service: the rows of open levels, the paging rule as
// a table and on scrolling, opening and closing nodes, the clicks that mark, open and
// play, the mark found again by path, icons per look, and answers that arrive too late.
#include "browse/ChannelData.h"
#include "browse/ChannelTreeOutlineView.h"
#include "browse/ChannelTreeRows.h"
#include "browse/ChannelTreeViewController.h"
#include "browse/TreeData.h"
#include "browse/TreeDoubleCell.h"
#include "browse/TreeRowView.h"
#include "browse/TreeSingleCell.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "browse/ElidedLabel.h"
#include "support/FakeService.h"
#include "support/PosterRenderer.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/LoadingMore.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/WebCacheImageView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QTest>

#include <atomic>

namespace {

// Both the route set up in init and the request log lookups use this one path, so counts from
// treeRequests cover top levels, children and next pages alike.
const char *kChannelTreePath = "/v2/channel/getTreeList";
// Parameters that may accompany a request but do not belong to the tree. The first top-level test
// filters them out before comparing the rest exactly, so a new default parameter has to be added
// here or that comparison fails.
const QStringList kDefaultParameters{"appVersion", "device",    "mac",
                                     "osType",     "osVersion", "ticket"};

// Stands in for the main window and writes each jump down as text, so a test can compare the whole
// list and notice a second or an unwanted call as well as a missing one.
class RecordingJumps : public MainWindowAccess {
public:
    // Entries read "video:123" for a video and "live:123/4" for live id 123 with camera 4. init
    // empties the list before each test and data row.
    QStringList calls;
    void playVideo(const QString &id) override { calls << "video:" + id; }
    void playLive(qint64 id, qint64 camera) override {
        calls << QStringLiteral("live:%1/%2").arg(id).arg(camera);
    }
};

// One node as the service sends it; `extra` holds further members ("videoId":5,...).
QByteArray node(const QString &path, const QByteArray &extra = {}) {
    // The path is pasted in without JSON escaping, so it must hold no quotes or backslashes. Path
    // "g1" gives the name "n g1".
    QByteArray json = R"({"type":"single","nodePath":")" + path.toUtf8() + R"(","nodeName":"n )" +
                      path.toUtf8() + "\"";
    // Members from extra come last and may repeat one written above. Node b of the top-level test
    // sends "type" twice this way, and the test expects the later "DOUBLE" to count.
    if (!extra.isEmpty())
        json += ',' + extra;
    return json + '}';
}

// Nodes that can be opened, named prefix0, prefix1 and so on. Their video id is 0, and a click on
// one is expected to play nothing.
QByteArrayList groups(const QString &prefix, int count) {
    QByteArrayList list;
    for (int i = 0; i < count; ++i)
        list << node(prefix + QString::number(i), R"("videoId":0,"isExpandable":true)");
    return list;
}

// Nodes that play, numbered from 0 with video ids from 100: leaves("x-", 3) gives x-0, x-1 and x-2
// with ids 100, 101 and 102. Use different prefixes for the pages of one level, since rows are
// told apart by path.
QByteArrayList leaves(const QString &prefix, int count) {
    QByteArrayList list;
    for (int i = 0; i < count; ++i)
        list << node(prefix + QString::number(i), "\"videoId\":" + QByteArray::number(100 + i));
    return list;
}

// An accepted answer. An empty list gives "data":[], which is how the tests send an empty page.
QByteArray treeEnvelope(const QByteArrayList &nodes) {
    return R"({"err_code":200,"err_msg":"","data":[)" + nodes.join(',') + "]}";
}

// Only the id is set, and it comes back as the channelId of the requests, which picks the answers.
std::shared_ptr<ChannelData> channel(int id) {
    auto data = ChannelData::create();
    data->setChannelId(id);
    return data;
}

// A node in memory, for the rules that need no widget.
std::shared_ptr<TreeData> treeNode(const QString &path) {
    auto n = TreeData::create();
    n->setNodePath(path);
    return n;
}

// Wraps each child as an ArchivablePtr in a QVariant, the form in which the child list holds its
// nodes. An empty list of children still sets a list, which differs from a node whose list was
// never set.
void setChildren(const std::shared_ptr<TreeData> &parent,
                 const QList<std::shared_ptr<TreeData>> &children) {
    auto list = std::make_shared<LHSafeMutableArray>();
    for (const auto &child : children)
        list->addObject(QVariant::fromValue(ArchivablePtr(child)));
    parent->setChildList(list);
}

// Writes rows as "path:level" separated by spaces, for example "a:0 a1:1 b:0", so one string
// comparison checks order, depth and count together. Paths with spaces would make the result
// ambiguous.
QString describe(const std::vector<ChannelTreeRows::Row> &rows) {
    QStringList out;
    for (const auto &row : rows)
        out << QStringLiteral("%1:%2").arg(row.node->nodePath()).arg(row.level);
    return out.join(' ');
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row of
// that table. init runs before each of those runs, so no answers, routes or logged requests carry
// over.
class TestChannelTree : public QObject {
    Q_OBJECT
    FakeService m_service;
    // MainWindowAccess is given a plain pointer to this member, so it has to live as long as the
    // trees that the tests open.
    RecordingJumps m_jumps;
    // Guards m_answers, which the test thread fills while the route handler reads it on the
    // service's thread.
    QMutex m_lock;
    // "<channelId>/<nodePath>/<page>" or "*/<nodePath>/<page>"; a request with no answer
    // here hangs.
    QHash<QString, FakeResponse> m_answers;
    // When the service last answered (the service's thread writes it), on m_clock.
    QElapsedTimer m_clock;
    // Atomic because the two threads touch it without sharing a lock: the handler stores it and a
    // test reads it directly. It is -1 until the first answer.
    std::atomic<qint64> m_answeredMs{-1};

    // A second call with the same key replaces the earlier answer. The test of a rejected next
    // page uses this to turn a failing page 2 into a good one while the tree stays open.
    void answer(const QString &key, const FakeResponse &response) {
        QMutexLocker locker(&m_lock);
        m_answers.insert(key, response);
    }

    // In order of arrival, so an index picks out one request: entry 2 is the third request since
    // init cleared the log.
    QList<FakeRequest> treeRequests() const { return m_service.requests(kChannelTreePath); }
    QString lastQuery(const QString &item) const {
        const auto request = m_service.lastRequest(kChannelTreePath);
        return request ? request->queryItem(item) : QStringLiteral("<none>");
    }

    // The view gets its size and is shown before the channel is set, because the height decides
    // how many rows are in view and so whether a level pages by itself. Single rows are 23 high,
    // so 30 of them need about 690: they overflow a height of 300 and fit in 900.
    std::shared_ptr<ChannelTreeViewController> openTree(int height, int channelId = 7) {
        auto tree = CocoaBaseViewController::create<ChannelTreeViewController>();
        tree->view()->resize(ChannelTreeViewController::kWidth, height);
        tree->view()->show();
        tree->didAppear(channel(channelId));
        return tree;
    }

    // Row rectangles are in document coordinates, so the scroll offset is taken off to get a point
    // in the viewport. The row must be scrolled into view first. At x 120 the click lands on the
    // row itself and not on its disclosure button.
    static QPoint rowCentre(ChannelTreeViewController &tree, int row) {
        ChannelTreeOutlineView *list = tree.outlineView();
        const QRectF rect = list->rectOfRow(row);
        return QPoint(120, int(rect.center().y() - list->scrollY()));
    }
    static void clickRow(ChannelTreeViewController &tree, int row) {
        QTest::mouseClick(tree.outlineView()->viewport(), Qt::LeftButton, {}, rowCentre(tree, row));
    }
    static int rowOf(ChannelTreeViewController &tree, const QString &path) {
        const auto &rows = tree.rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].node->nodePath() == path)
                return int(i);
        return -1;
    }
    // Asks for an offset beyond the last one that can be reached and leaves it to the list to stop
    // at its end, which brings the last row into view whatever the row heights are.
    static void scrollToBottom(ChannelTreeViewController &tree) {
        ChannelTreeOutlineView *list = tree.outlineView();
        list->scrollToY(list->documentHeight());
    }

private slots:
    // The service has to run before its base URL can be handed to the network configuration, and
    // the clock has to run before the first answer is timed against it.
    void initTestCase() {
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        MainWindowAccess::setShared(&m_jumps);
        m_clock.start();
    }
    void init() {
        {
            // The inner block releases the mutex before the service is called below, so those
            // calls are not made while holding a lock that the route handler also takes.
            QMutexLocker locker(&m_lock);
            m_answers.clear();
        }
        m_service.clearRoutes();
        m_service.clearLog();
        // One handler serves the whole tree. It looks the answer up at the time of the request, so
        // a test may add or change answers after the tree is open.
        m_service.route("GET", kChannelTreePath, [this](const FakeRequest &request) {
            const QString path = request.queryItem("nodePath");
            const QString page = request.queryItem("pageCount");
            QMutexLocker locker(&m_lock);
            for (const QString &key : {request.queryItem("channelId") + '/' + path + '/' + page,
                                       "*/" + path + '/' + page})
                if (m_answers.contains(key)) {
                    const FakeResponse response = m_answers.value(key);
                    // The delay is added because the handler returns at once and the answer goes
                    // out later. A request answered at 1000 with a delay of 300 counts as answered
                    // at 1300.
                    m_answeredMs = m_clock.elapsed() + response.delayMs;
                    return response;
                }
            // A hanging request is still logged and stays in flight, so a test can count it and
            // look at the tree while it loads. An answer forgotten in a test therefore shows up as
            // a timeout.
            return FakeResponse::hanging();
        });
        m_jumps.calls.clear();
    }

    void openLevelsShowDepthFirst_data() {
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QString>("rows");
        // The root itself makes no row: its children are at level 0 and show although the root is
        // not in the open list.
        QTest::newRow("all closed") << QStringList{} << "a:0 b:0 c:0";
        QTest::newRow("one open") << QStringList{"a"} << "a:0 a1:1 a2:1 b:0 c:0";
        QTest::newRow("nested open") << QStringList{"a", "a2"} << "a:0 a1:1 a2:1 a2x:2 b:0 c:0";
        QTest::newRow("open under a closed node shows nothing")
            << QStringList{"a2"} << "a:0 b:0 c:0";
        // Here b has a child list, but an empty one, so being open adds nothing.
        QTest::newRow("open without loaded children") << QStringList{"b"} << "a:0 b:0 c:0";
    }
    // Two levels lie under a, and c has no child list at all. With a and a2 open the walk gives a,
    // a1, a2, then a2x at level 2, and only then goes back to b and c.
    void openLevelsShowDepthFirst() {
        QFETCH(QStringList, open);
        QFETCH(QString, rows);
        auto root = TreeData::create();
        auto a = treeNode("a"), a1 = treeNode("a1"), a2 = treeNode("a2"), a2x = treeNode("a2x");
        auto b = treeNode("b"), c = treeNode("c");
        setChildren(root, {a, b, c});
        setChildren(a, {a1, a2});
        setChildren(a2, {a2x});
        setChildren(b, {});
        // Whether a node is open comes from the caller's predicate and not from the node, so the
        // rule can be tested without a view.
        const auto result = ChannelTreeRows::flatten(
            root, [&open](const TreeData *n) { return open.contains(n->nodePath()); });
        QCOMPARE(describe(result), rows);
    }

    // visibleFrom and visibleCount give the rows in view, seenEnd the end of the rows seen before
    // the check, and seenAfter that end after it. An empty pages means that no node is to load a
    // next page.
    void pagingCheckFollowsTheLastVisibleRow_data() {
        // Rows: g(0) with children c0 c1 c2 (rows 1-3), then n1 (4) and n2 (5) of the root.
        QTest::addColumn<int>("visibleFrom");
        QTest::addColumn<int>("visibleCount");
        QTest::addColumn<int>("seenEnd");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("groupEnded");
        QTest::addColumn<bool>("rootEnded");
        QTest::addColumn<int>("seenAfter");
        QTest::addColumn<QString>("pages");
        // Rows 0 to 2 are in view and the last of them is c1. It has c2 after it, so only the seen
        // range grows, to 3.
        QTest::newRow("last row not a last child")
            << 0 << 3 << 0 << false << false << false << 3 << "";
        // Row 3 is c2, the last child of g, and lies beyond the seen end of 0. So g pages although
        // n1 and n2 still follow below it.
        QTest::newRow("last child of an open node")
            << 0 << 4 << 0 << false << false << false << 4 << "g";
        QTest::newRow("that node has ended") << 0 << 4 << 0 << false << true << false << 4 << "";
        // Rows 2 to 5 end with n2, the root's last child. The seen end moves from 4 to 6, and the
        // root is the one to page.
        QTest::newRow("last child of the root")
            << 2 << 4 << 4 << false << false << false << 6 << "root";
        QTest::newRow("the root has ended") << 2 << 4 << 4 << false << false << true << 6 << "";
        QTest::newRow("rows seen before") << 2 << 4 << 6 << false << false << false << 6 << "";
        // The last row in view is c2 again, a last child, but its end of 4 is below the seen end
        // of 6. Nothing pages and the seen end does not go back.
        QTest::newRow("scrolling back up") << 1 << 3 << 6 << false << false << false << 6 << "";
        // While a page loads the seen end stays at 0 although row 5 is in view, so these rows
        // still count as new in a check made after the load.
        QTest::newRow("a next page is loading") << 2 << 4 << 0 << true << false << false << 0 << "";
        QTest::newRow("nothing in view") << 0 << 0 << 0 << false << false << false << 0 << "";
    }
    void pagingCheckFollowsTheLastVisibleRow() {
        QFETCH(int, visibleFrom);
        QFETCH(int, visibleCount);
        QFETCH(int, seenEnd);
        QFETCH(bool, loading);
        QFETCH(bool, groupEnded);
        QFETCH(bool, rootEnded);
        QFETCH(int, seenAfter);
        QFETCH(QString, pages);
        auto root = treeNode("root");
        auto g = treeNode("g");
        setChildren(root, {g, treeNode("n1"), treeNode("n2")});
        setChildren(g, {treeNode("c0"), treeNode("c1"), treeNode("c2")});
        g->setIsEnd(groupEnded);
        root->setIsEnd(rootEnded);
        const auto rows =
            ChannelTreeRows::flatten(root, [](const TreeData *n) { return n->nodePath() == "g"; });
        // The expected numbers in the table depend on this layout of six rows, so a change in
        // flattening fails here first and not as a puzzling paging result.
        QCOMPARE(rows.size(), size_t(6));
        // The seen range is passed as starting at row 0, so its length is its end. The check
        // returns the new range together with the node to page, or null for none.
        const auto check =
            ChannelTreeRows::pagingCheck(rows, {visibleFrom, visibleCount}, {0, seenEnd}, loading);
        QCOMPARE(check.seen.location + check.seen.length, seenAfter);
        // A null parent is compared as an empty string, which equals the "" in the table.
        QCOMPARE(check.parent ? check.parent->nodePath() : QString(), pages);
    }

    void topLevelAsksWithExactlyTheTreeParametersAndDrawsEachKind() {
        answer("7//1", FakeResponse::json(treeEnvelope(
                           {node("a"), node("b", R"("type":"DOUBLE","nodeDesc":"second line")"),
                            node("c", R"("type":"mystery")")})));
        auto tree = openTree(400);
        // Checked before any waiting, so the spinner has to be up as soon as didAppear returns.
        QVERIFY(ProgressIndicatorViews::isExistProgressIndicator(tree->view()));
        QVERIFY(m_service.waitForRequest(kChannelTreePath));
        const FakeRequest request = *m_service.lastRequest(kChannelTreePath);
        // Comparing the remaining parameters as a list fixes their order too, and catches an extra
        // one. The empty nodePath has to be sent, not left out.
        QStringList own;
        for (const auto &[key, value] : request.queryItems())
            if (!kDefaultParameters.contains(key))
                own << key + '=' + value;
        QCOMPARE(own, (QStringList{"channelId=7", "nodePath=", "pageCount=1"}));

        QTRY_COMPARE(tree->rows().size(), size_t(3));
        QVERIFY(!ProgressIndicatorViews::isExistProgressIndicator(tree->view()));
        ChannelTreeOutlineView *list = tree->outlineView();
        QCOMPARE(list->rectOfRow(0).height(), 23.0);
        // The kind was sent as "DOUBLE", so this also holds the tree to accepting it in capitals.
        QCOMPARE(list->rectOfRow(1).height(), 43.0);
        QCOMPARE(list->rectOfRow(2).height(), 23.0); // an unknown kind is a single row
        auto *second = qobject_cast<TreeDoubleCell *>(tree->cellByItem(tree->rows()[1].node.get()));
        QVERIFY(second);
        QCOMPARE(second->desc()->text(), QStringLiteral("second line"));
        QVERIFY(qobject_cast<TreeSingleCell *>(tree->cellByItem(tree->rows()[2].node.get())));
        // Three nodes make a short page, which ends the level without asking for a second one. In
        // the paging tests a page of 30 leaves the level open.
        QVERIFY(tree->root()->isEnd());
    }

    // The top level shows its answer 0.3 s after it arrived, under the spinner until then.
    void theTopLevelShowsItsAnswerAfterAPause() {
        answer("7//1", FakeResponse::json(treeEnvelope(leaves("a", 2))));
        auto tree = openTree(400);
        QVERIFY(m_service.waitForRequest(kChannelTreePath));
        QTRY_COMPARE_WITH_TIMEOUT(tree->rows().size(), size_t(2), 5000);
        // The time is read only once the rows are there, so polling can make it longer but not
        // shorter.
        const qint64 after = m_clock.elapsed() - m_answeredMs;
        // The limit of 250 leaves 50 ms of slack below the 0.3 s pause. Only the lower bound is
        // tested, since a slow machine may take longer.
        QVERIFY2(after >= 250, qPrintable(QStringLiteral("shown %1 ms after the answer").arg(after)));
        QVERIFY(!ProgressIndicatorViews::isExistProgressIndicator(tree->view()));
    }

    // The tree's widgets went with their window while the top level waited its pause (the
    // controller lives on until then): the answer is still taken, and nothing is drawn.
    void aTopLevelAnswerWaitingWhenTheViewWentDrawsNothing() {
        answer("7//1", FakeResponse::json(treeEnvelope(leaves("a", 2))));
        auto tree = openTree(400);
        QVERIFY(m_service.waitForRequest(kChannelTreePath));
        // The finished operation is still held during the pause, so this condition catches the
        // time between the answer's arrival and its display.
        QTRY_VERIFY(tree->treeOperation() && tree->treeOperation()->isFinished());
        // Deletes only the widgets. The shared pointer in the test keeps the controller alive, and
        // its pointer to the list must read as null afterwards.
        delete tree->view();
        QVERIFY(!tree->outlineView());
        QTRY_COMPARE(tree->root()->childCount(), 2);
        // The rows belong to the controller and not to the list, so they are built even with no
        // widget to draw them.
        QCOMPARE(tree->rows().size(), size_t(2));
    }

    void aRejectedTopLevelKeepsTheSpinner() {
        // The HTTP request succeeds and only the err_code inside the body refuses it, so this goes
        // through the check of the envelope and not through a network error.
        answer("7//1", FakeResponse::json(R"({"err_code":500,"err_msg":"no"})"));
        auto tree = openTree(400);
        QVERIFY(m_service.waitForRequest(kChannelTreePath));
        // The operation is let go after the refusal, so the spinner checked next is not there
        // because of a request still running.
        QTRY_VERIFY(!tree->treeOperation());
        QVERIFY(ProgressIndicatorViews::isExistProgressIndicator(tree->view()));
        QVERIFY(tree->rows().empty());
    }

    void theTopLevelPagesWhenItsLastRowScrollsIntoView() {
        answer("7//1", FakeResponse::json(treeEnvelope(leaves("p1-", 30))));
        // The delay keeps page 2 loading long enough to check the strip and to scroll again in the
        // meantime.
        answer("7//2", FakeResponse::json(treeEnvelope(leaves("p2-", 30))).delayed(300));
        answer("7//3", FakeResponse::json(treeEnvelope(leaves("p3-", 12))));
        auto tree = openTree(300);
        QTRY_COMPARE(tree->rows().size(), size_t(30));
        QVERIFY(!tree->root()->isEnd());
        // Gives an unwanted request time to arrive before the count. A count taken at once could
        // pass merely because the request was still on its way.
        QTest::qWait(100);
        QCOMPARE(treeRequests().size(), 1);

        scrollToBottom(*tree);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 2));
        QCOMPARE(lastQuery("nodePath"), QString());
        QCOMPARE(lastQuery("pageCount"), QStringLiteral("2"));
        QVERIFY(tree->loading()->isVisible());
        // More scrolling while the page loads asks for nothing.
        tree->outlineView()->scrollToY(100);
        // Brings the last row back into view during the load. The total of 2 requests below shows
        // that this did not ask for page 2 twice.
        scrollToBottom(*tree);
        QTRY_COMPARE(tree->rows().size(), size_t(60));
        QVERIFY(!tree->loading()->isVisible());
        QCOMPARE(treeRequests().size(), 2);

        // Rows already seen do not page again; the new last row does.
        tree->outlineView()->scrollToY(0);
        // At offset 300 with a height of 300 the view ends near 600, around row 26 at 23 per row.
        // That is within the 30 rows already seen, so nothing is asked.
        tree->outlineView()->scrollToY(300);
        QTest::qWait(100);
        QCOMPARE(treeRequests().size(), 2);
        scrollToBottom(*tree);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 3));
        QCOMPARE(lastQuery("pageCount"), QStringLiteral("3"));
        // 30 + 30 + 12 rows. The short third page ends the level, so the scroll that follows must
        // leave the count at 3 requests.
        QTRY_COMPARE(tree->rows().size(), size_t(72));
        QVERIFY(tree->root()->isEnd());
        scrollToBottom(*tree);
        QTest::qWait(100);
        QCOMPARE(treeRequests().size(), 3);
    }

    // A level whose rows all fit in view pages without waiting for a scroll, and an empty
    // page ends it.
    void aLevelThatFitsInViewPagesAtOnce() {
        answer("7//1", FakeResponse::json(treeEnvelope(leaves("p1-", 30))));
        answer("7//2", FakeResponse::json(treeEnvelope({})));
        // 30 rows take about 690 of the 900, so the last row is in view as soon as they are drawn
        // and page 2 is asked for without a scroll.
        auto tree = openTree(900);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 2));
        QCOMPARE(lastQuery("pageCount"), QStringLiteral("2"));
        QTRY_VERIFY(tree->root()->isEnd());
        // The empty page marks the end but leaves the existing rows as they are.
        QCOMPARE(tree->rows().size(), size_t(30));
        QVERIFY(!tree->loading()->isVisible());
    }

    void aRejectedNextPageIsAskedForAgainAtTheNextScrollStep() {
        answer("7//1", FakeResponse::json(treeEnvelope(leaves("p1-", 30))));
        answer("7//2", FakeResponse::withStatus(500));
        auto tree = openTree(300);
        QTRY_COMPARE(tree->rows().size(), size_t(30));
        scrollToBottom(*tree);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 2));
        // The failed operation has to be cleared, because a next page that still counts as loading
        // would hold back further paging.
        QTRY_VERIFY(!tree->moreOperation());
        QVERIFY(!tree->loading()->isVisible());
        // The page count moves on only with a page that was taken. Staying at 1 is what makes the
        // next attempt ask for page 2 again and not page 3.
        QCOMPARE(tree->root()->pageCount(), 1);

        answer("7//2", FakeResponse::json(treeEnvelope(leaves("p2-", 3))));
        // Five pixels up is less than a row's height of 23, so the last row stays partly in view
        // and the step is enough to try again.
        tree->outlineView()->scrollToY(tree->outlineView()->scrollY() - 5);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 3));
        QCOMPARE(lastQuery("pageCount"), QStringLiteral("2"));
        QTRY_COMPARE(tree->rows().size(), size_t(33));
    }

    void nodesOpenOneAtATimeAndCloseWithTheirChildren() {
        answer("7//1", FakeResponse::json(treeEnvelope(groups("g", 2))));
        // Delayed so that g0 can be clicked while g1's children are still loading.
        answer("*/g1/1", FakeResponse::json(treeEnvelope(leaves("g1-", 30))).delayed(300));
        answer("*/g1/2", FakeResponse::json(treeEnvelope(leaves("g1-more-", 2))));
        // Two groups and 30 children take about 736 of the 900, so all rows fit. g1 is the one
        // opened because, as the last group, its last child is also the last row in view.
        auto tree = openTree(900);
        QTRY_COMPARE(tree->rows().size(), size_t(2));
        const auto g0 = tree->rows()[0].node;
        const auto g1 = tree->rows()[1].node;
        QVERIFY(tree->rowViewByItem(g1.get())->disclosureButton()->isVisible());

        // g1's children are asked for; g0 cannot open meanwhile.
        QTest::mouseClick(tree->rowViewByItem(g1.get())->disclosureButton(), Qt::LeftButton);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 2));
        QCOMPARE(lastQuery("nodePath"), QStringLiteral("g1"));
        QCOMPARE(lastQuery("pageCount"), QStringLiteral("1"));
        // A node counts as open from the click on, before its children have arrived.
        QVERIFY(tree->isItemExpanded(g1.get()));
        QTest::mouseClick(tree->rowViewByItem(g0.get())->disclosureButton(), Qt::LeftButton);
        QVERIFY(!tree->isItemExpanded(g0.get()));

        // Its children show one level deeper, and the node pages on its own once its last
        // child is the last row in view.
        QTRY_COMPARE(tree->rows().size(), size_t(34));
        // The top level, g1's page 1 and g1's page 2. The top level adds no second page, since its
        // two groups already ended it.
        QCOMPARE(treeRequests().size(), 3);
        QCOMPARE(treeRequests()[2].queryItem("nodePath"), QStringLiteral("g1"));
        QCOMPARE(treeRequests()[2].queryItem("pageCount"), QStringLiteral("2"));
        QVERIFY(g1->isEnd());
        QCOMPARE(describe(tree->rows()).section(' ', 0, 2), QStringLiteral("g0:0 g1:0 g1-0:1"));
        // Each level moves the cell 10 to the right. Comparing a child with its parent keeps the
        // check free of the cell's own starting position.
        QCOMPARE(tree->rowViewByItem(tree->rows()[2].node.get())->cell()->x() -
                     tree->rowViewByItem(g1.get())->cell()->x(),
                 10);

        // Closing drops the children; opening again asks for page 1 again.
        QTest::mouseClick(tree->rowViewByItem(g1.get())->disclosureButton(), Qt::LeftButton);
        // Closing takes effect at once, so the row count is compared without waiting. 34 rows less
        // the 32 children leaves the two groups.
        QCOMPARE(tree->rows().size(), size_t(2));
        QVERIFY(!g1->childList());
        QTest::mouseClick(tree->rowViewByItem(g1.get())->disclosureButton(), Qt::LeftButton);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 4));
        QCOMPARE(lastQuery("nodePath"), QStringLiteral("g1"));
        QCOMPARE(lastQuery("pageCount"), QStringLiteral("1"));
        QTRY_COMPARE(tree->rows().size(), size_t(34));
        // Both pages of g1 are fetched anew, which adds 2 to the 3 requests from before.
        QCOMPARE(treeRequests().size(), 5);
    }

    // A refused or failed answer for a node's children adds no rows and frees the way:
    // another node opens at once, and the refused one asks again when opened anew.
    void aRejectedChildrenAnswerLetsTheNextNodeOpen_data() {
        QTest::addColumn<bool>("refused"); // by its err_code, or else by an HTTP error
        QTest::newRow("refused") << true;
        QTest::newRow("HTTP error") << false;
    }
    // Both kinds of failure must end the same way: one arrives as a valid answer with an error
    // code inside, the other as HTTP status 502.
    void aRejectedChildrenAnswerLetsTheNextNodeOpen() {
        QFETCH(bool, refused);
        answer("7//1", FakeResponse::json(treeEnvelope(groups("g", 2))));
        answer("*/g1/1", refused ? FakeResponse::json(R"({"err_code":500,"err_msg":"no"})")
                                 : FakeResponse::withStatus(502));
        answer("*/g0/1", FakeResponse::json(treeEnvelope(leaves("g0-", 2))));
        auto tree = openTree(400);
        QTRY_COMPARE(tree->rows().size(), size_t(2));
        const auto g0 = tree->rows()[0].node;
        const auto g1 = tree->rows()[1].node;

        QTest::mouseClick(tree->rowViewByItem(g1.get())->disclosureButton(), Qt::LeftButton);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 2));
        // While this operation runs no other node can open, so its release is what allows the
        // click on g0 below.
        QTRY_VERIFY(!tree->subOperation());
        QCOMPARE(tree->rows().size(), size_t(2));
        QCOMPARE(g1->childCount(), 0);

        QTest::mouseClick(tree->rowViewByItem(g0.get())->disclosureButton(), Qt::LeftButton);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 3));
        QCOMPARE(lastQuery("nodePath"), QStringLiteral("g0"));
        QTRY_COMPARE(describe(tree->rows()), QStringLiteral("g0:0 g0-0:1 g0-1:1 g1:0"));

        // Closed and opened again, the refused node asks for its first page again.
        tree->collapseItem(g1);
        // The refused node stayed open without children, so it is collapsed first. Opening it anew
        // is what sends the request again.
        tree->expandItem(g1);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 4));
        QCOMPARE(lastQuery("nodePath"), QStringLiteral("g1"));
        QCOMPARE(lastQuery("pageCount"), QStringLiteral("1"));
    }

    // A node whose children arrived while it was closed opens without a request, and a
    // next page for a node that closes meanwhile is dropped with its strip.
    void lateAnswersForClosedNodes() {
        answer("7//1", FakeResponse::json(treeEnvelope(groups("g", 1))));
        answer("*/g0/1", FakeResponse::json(treeEnvelope(leaves("g0-", 30))).delayed(300));
        auto tree = openTree(300);
        QTRY_COMPARE(tree->rows().size(), size_t(1));
        const auto g0 = tree->rows()[0].node;
        tree->expandItem(g0);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 2));
        // Closing does not cancel the request for the first children. They are stored in g0 when
        // they arrive, while the rows stay at one.
        tree->collapseItem(g0);
        QTRY_COMPARE(g0->childCount(), 30);
        QCOMPARE(tree->rows().size(), size_t(1));
        tree->expandItem(g0);
        // Compared without waiting, because the stored children are shown in the same call: g0
        // plus its 30 leaves.
        QCOMPARE(tree->rows().size(), size_t(31));
        QCOMPARE(treeRequests().size(), 2);

        scrollToBottom(*tree);
        // Page 2 of g0 has no answer set up, so the request hangs and is sure to be still running
        // when the node is closed.
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 3));
        QCOMPARE(lastQuery("pageCount"), QStringLiteral("2"));
        QVERIFY(tree->loading()->isVisible());
        tree->collapseItem(g0);
        // Unlike the first children, a next page is given up as soon as its node closes, and the
        // loading strip goes with it.
        QVERIFY(!tree->moreOperation());
        QVERIFY(!tree->loading()->isVisible());
    }

    void clicksOnLeavesPlayByTheirJumpType_data() {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("video") << QByteArray(R"("jumpType":"videoplayer","videoId":123)")
                               << QStringList{"video:123"};
        QTest::newRow("video in capitals")
            << QByteArray(R"("jumpType":"VideoPlayer","videoId":123)") << QStringList{"video:123"};
        // A missing or null jump type counts as a video, while the empty string below is a type of
        // its own that matches nothing.
        QTest::newRow("no jump type") << QByteArray(R"("videoId":123)") << QStringList{"video:123"};
        QTest::newRow("null jump type")
            << QByteArray(R"("jumpType":null,"videoId":123)") << QStringList{"video:123"};
        QTest::newRow("empty jump type: nothing answers to it")
            << QByteArray(R"("jumpType":"","videoId":123)") << QStringList{};
        QTest::newRow("live with a camera")
            << QByteArray(R"("jumpType":"liveplayer","videoId":123,"cameraId":4)")
            << QStringList{"live:123/4"};
        QTest::newRow("live without a camera: camera 0")
            << QByteArray(R"("jumpType":"liveplayer","videoId":123)") << QStringList{"live:123/0"};
        // The row plays nothing, but the test still expects it to be marked, as for the other rows
        // of this table.
        QTest::newRow("browser only marks")
            << QByteArray(R"("jumpType":"browser","videoId":123)") << QStringList{};
        // 4294967419 is 4294967296 + 123, that is 2 to the power of 32 plus 123, so keeping the
        // low 32 bits leaves 123.
        QTest::newRow("video id as 32 bits")
            << QByteArray(R"("videoId":4294967419)") << QStringList{"video:123"};
    }
    void clicksOnLeavesPlayByTheirJumpType() {
        QFETCH(QByteArray, members);
        QFETCH(QStringList, calls);
        answer("7//1", FakeResponse::json(treeEnvelope({node("x", members)})));
        auto tree = openTree(300);
        QTRY_COMPARE(tree->rows().size(), size_t(1));
        // The second press of a double click does not play again.
        QVERIFY(QTest::qWaitForWindowExposed(tree->view()));
        QWidget *viewport = tree->outlineView()->viewport();
        // Sent to the window and not to the viewport widget, so that Qt delivers the presses the
        // way it does for real input. The row's point is therefore mapped from the viewport to the
        // view, which is the window here.
        QTest::mouseDClick(tree->view()->windowHandle(), Qt::LeftButton, {},
                           viewport->mapTo(tree->view(), rowCentre(*tree, 0)));
        QCOMPARE(m_jumps.calls, calls);
        const auto leaf = tree->rows()[0].node;
        QCOMPARE(tree->selectItem(), leaf);
        QVERIFY(tree->rowViewByItem(leaf.get())->isSelected());
        QCOMPARE(tree->cellByItem(leaf.get())->title()->palette().color(QPalette::WindowText),
                 QColor(Qt::white));
        // The list's own selection is left empty. The mark lives in selectItem and in the row
        // view, so selectedRow cannot be used to find it.
        QCOMPARE(tree->outlineView()->selectedRow(), -1);
    }

    void aGroupClickMarksAndTogglesButTheDisclosureMarkDoesNotMark() {
        answer("7//1", FakeResponse::json(treeEnvelope(groups("g", 2))));
        answer("*/g0/1", FakeResponse::json(treeEnvelope(leaves("g0-", 2))));
        answer("*/g1/1", FakeResponse::json(treeEnvelope(leaves("g1-", 3))));
        auto tree = openTree(400);
        QTRY_COMPARE(tree->rows().size(), size_t(2));
        const auto g0 = tree->rows()[0].node;
        const auto g1 = tree->rows()[1].node;

        // One click on a group does two things: it marks the node at once, and it opens it, which
        // shows once the two children have arrived.
        clickRow(*tree, 0);
        QCOMPARE(tree->selectItem(), g0);
        QTRY_COMPARE(tree->rows().size(), size_t(4));
        QVERIFY(tree->rowViewByItem(g0.get())->isSelected());
        QCOMPARE(tree->cellByItem(g0.get())->title()->palette().color(QPalette::WindowText),
                 QColor(Qt::white));

        // The mark stays on g0 while g1 opens by its mark.
        QTest::mouseClick(tree->rowViewByItem(g1.get())->disclosureButton(), Qt::LeftButton);
        // Two groups, two children of g0 and three of g1, so both groups are open together. Only
        // the loading of children is limited to one node at a time.
        QTRY_COMPARE(tree->rows().size(), size_t(7));
        QCOMPARE(tree->selectItem(), g0);
        QVERIFY(!tree->rowViewByItem(g1.get())->isSelected());
        QCOMPARE(tree->cellByItem(g1.get())->title()->palette().color(QPalette::WindowText),
                 TreeSingleCell::titleColor());

        // The second click on g0 closes it and takes its two children away, from 7 rows to 5,
        // while g1 stays open.
        clickRow(*tree, 0);
        QCOMPARE(tree->rows().size(), size_t(5));
        QVERIFY(!tree->isItemExpanded(g0.get()));
        QCOMPARE(tree->outlineView()->selectedRow(), -1);
        QVERIFY(m_jumps.calls.isEmpty());
    }

    void theMarkFollowsTheNodePathIntoAnotherTree() {
        answer("7//1", FakeResponse::json(treeEnvelope(leaves("x-", 3))));
        // One y node comes first, so x-1 moves from row 1 to row 2. A mark kept by row number
        // would end up on x-0.
        answer("8//1", FakeResponse::json(treeEnvelope(leaves("y-", 1) + leaves("x-", 2))));
        auto tree = openTree(300);
        QTRY_COMPARE(tree->rows().size(), size_t(3));
        clickRow(*tree, 1);
        QCOMPARE(tree->selectItem()->nodePath(), QStringLiteral("x-1"));

        tree->didAppear(channel(8));
        QTRY_COMPARE(describe(tree->rows()), QStringLiteral("y-0:0 x-0:0 x-1:0"));
        const auto again = tree->rows()[2].node;
        // Compares the pointers, so the mark has to move to the new tree's node object and not
        // stay on the old one with the same path.
        QCOMPARE(tree->selectItem(), again);
        QVERIFY(tree->rowViewByItem(again.get())->isSelected());
        // Grabs the drawn row and reads a pixel near its corner, clear of the title, to see that
        // the mark's background is really painted.
        QCOMPARE(tree->rowViewByItem(again.get())->grab().toImage().pixelColor(2, 2),
                 QColor(248, 142, 27));
        QCOMPARE(tree->cellByItem(again.get())->title()->palette().color(QPalette::WindowText),
                 QColor(Qt::white));
        QVERIFY(!tree->rowViewByItem(tree->rows()[1].node.get())->isSelected());
    }

    void iconsShowPerLookAndTakeTheirPicturesSize() {
        // The two pictures differ in both size and colour, so the size tells which one a cell has
        // loaded and the pixel that it is the one drawn.
        m_service.route(
            "GET", "/icon/a.png",
            FakeResponse::bytes(PosterRenderer::solidPng({12, 12}, Qt::red), "image/png"));
        m_service.route(
            "GET", "/icon/b.png",
            FakeResponse::bytes(PosterRenderer::solidPng({16, 10}, Qt::blue), "image/png"));
        const QByteArray a = "\"" + m_service.url("/icon/a.png").toEncoded() + "\"";
        const QByteArray b = "\"" + m_service.url("/icon/b.png").toEncoded() + "\"";
        // One node for each case: no icon, one picture for both looks, and one picture for each
        // look.
        answer("7//1", FakeResponse::json(treeEnvelope(
                           {node("none", R"("videoId":1)"),
                            node("one", R"("videoId":2,"icon":[)" + a + "]"),
                            node("two", R"("videoId":3,"icon":[)" + a + "," + b + "]")})));
        auto tree = openTree(300);
        QTRY_COMPARE(tree->rows().size(), size_t(3));
        TreeSingleCell *none = tree->cellByItem(tree->rows()[0].node.get());
        // Without a picture the icon is hidden.
        QVERIFY(none->icon()->isHidden());
        TreeSingleCell *one = tree->cellByItem(tree->rows()[1].node.get());
        TreeSingleCell *two = tree->cellByItem(tree->rows()[2].node.get());
        QTRY_COMPARE(one->iconSize(), QSize(12, 12));
        // An unmarked cell uses the first picture of its list, so both cells show the 12 by 12 one
        // here.
        QTRY_COMPARE(two->iconSize(), QSize(12, 12));
        QVERIFY(one->icon()->isVisible());
        // The title starts 4 after the icon's right edge, and the 12 is the loaded picture's
        // width, so the title's place follows the picture.
        QCOMPARE(one->title()->x(), one->icon()->x() + 12 + 4);

        clickRow(*tree, 1);
        // The cell is looked up again after the click, so the test does not rely on a pointer
        // taken before the row was marked.
        one = tree->cellByItem(tree->rows()[1].node.get());
        QTRY_COMPARE(one->icon()->image().pixelColor(5, 5), QColor(Qt::red));
        clickRow(*tree, 2);
        two = tree->cellByItem(tree->rows()[2].node.get());
        // Marking the node with two pictures switches it to the second, and the icon takes that
        // picture's size of 16 by 10.
        QTRY_COMPARE(two->iconSize(), QSize(16, 10));
        QTRY_COMPARE(two->icon()->image().pixelColor(5, 5), QColor(Qt::blue));
    }

    // Requests of the previous channel never reach the new tree, and a next page that was
    // loading goes with its strip.
    void aChannelSwitchDropsEverythingStillLoading() {
        answer("7//1", FakeResponse::json(treeEnvelope(leaves("a", 30))));
        // Slower than channel 8's answer, so a page that was not dropped would arrive after the
        // new tree is in place and add its rows there.
        answer("7//2", FakeResponse::json(treeEnvelope(leaves("late", 30))).delayed(400));
        answer("8//1", FakeResponse::json(treeEnvelope(leaves("b", 30))).delayed(100));
        auto tree = openTree(300);
        QTRY_COMPARE(tree->rows().size(), size_t(30));
        scrollToBottom(*tree);
        QVERIFY(m_service.waitForRequests(kChannelTreePath, 2));
        QVERIFY(tree->loading()->isVisible());

        tree->didAppear(channel(8));
        // Dropped within didAppear itself, before the new channel has answered.
        QVERIFY(!tree->moreOperation());
        QVERIFY(!tree->loading()->isVisible());
        QVERIFY(ProgressIndicatorViews::isExistProgressIndicator(tree->view()));
        QCOMPARE(tree->rows()[0].node->nodePath(), QStringLiteral("a0")); // under the spinner
        QTRY_COMPARE(tree->rows()[0].node->nodePath(), QStringLiteral("b0"));
        // The old tree was scrolled to its bottom, and the new one has to start at the top.
        QCOMPARE(tree->outlineView()->scrollY(), 0.0);
        // Longer than the 400 ms delay of the old page 2, so the row checks after it would notice
        // rows that came in late.
        QTest::qWait(600);
        QCOMPARE(tree->rows().size(), size_t(30));
        QCOMPARE(tree->rows()[29].node->nodePath(), QStringLiteral("b29"));
    }

    // A window resize while a newly chosen channel's top level loads pages nothing of the
    // old rows; the new top level then asks each of its pages once.
    void aResizeWhileTheTopLevelLoadsPagesNothingOfTheOldRows() {
        answer("7//1", FakeResponse::json(treeEnvelope(leaves("a", 30))));
        // The delay leaves the old rows on screen while the window is resized.
        answer("8//1", FakeResponse::json(treeEnvelope(leaves("b", 30))).delayed(300));
        answer("8//2", FakeResponse::json(treeEnvelope(leaves("b2-", 30))));
        answer("8//3", FakeResponse::json(treeEnvelope({})));
        auto tree = openTree(300);
        QTRY_COMPARE(tree->rows().size(), size_t(30));
        QVERIFY(QTest::qWaitForWindowExposed(tree->view()));

        tree->didAppear(channel(8));
        // Resized through the window handle, so the new size reaches the view as a real window
        // resize does. At 900 all 30 old rows fit, and their last row in view would page if the
        // load of the top level did not prevent it.
        tree->view()->windowHandle()->resize(ChannelTreeViewController::kWidth, 900);
        QTRY_COMPARE(tree->outlineView()->height(), 900);
        QVERIFY(!tree->loading()->isVisible());
        QTRY_COMPARE(tree->rows()[0].node->nodePath(), QStringLiteral("b0"));
        // All 30 rows fit: page 2 comes at once, page 3 at the bottom.
        QTRY_COMPARE(tree->rows().size(), size_t(60));
        // 60 rows take about 1380, more than the 900 in view, so page 3 needs this scroll. It is
        // empty and ends the level.
        scrollToBottom(*tree);
        QTRY_VERIFY(tree->root()->isEnd());
        QTest::qWait(100);

        QCOMPARE(tree->rows().size(), size_t(60));
        // A set drops equal paths, so a page added twice would leave fewer than 60 entries even if
        // the number of rows looked right.
        QSet<QString> paths;
        for (const auto &row : tree->rows())
            paths << row.node->nodePath();
        QCOMPARE(paths.size(), 60);
        QStringList pages;
        for (const FakeRequest &request : treeRequests())
            if (request.queryItem("channelId") == "8")
                pages << request.queryItem("pageCount");
        // The exact list shows that each page was asked for once and in order. Requests of channel
        // 7 are filtered out before.
        QCOMPARE(pages, (QStringList{"1", "2", "3"}));
    }

    void noChannelEmptiesTheTreeAndAsksForNothing() {
        answer("7//1", FakeResponse::json(treeEnvelope(leaves("a", 2))));
        auto tree = openTree(300);
        QTRY_COMPARE(tree->rows().size(), size_t(2));
        // A null channel is valid input. The rows and the spinner are gone when the call returns,
        // so neither check waits.
        tree->didAppear(std::shared_ptr<ChannelData>());
        QVERIFY(tree->rows().empty());
        QVERIFY(!ProgressIndicatorViews::isExistProgressIndicator(tree->view()));
        QTest::qWait(100);
        // The one request is channel 7's own. The wait before it gives a stray request the time to
        // show up.
        QCOMPARE(treeRequests().size(), 1);
    }
};

VYRO_TEST_MAIN(TestChannelTree)
#include "tst_channeltree.moc"
