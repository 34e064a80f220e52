// The related-video and camera panels against the fake service: what they ask for, the
// rows they lay out, the spinner until the first list, the mark found by id in each list
// (also when a changed network list replaces a cached one), choosing and following the
// player, the paging rule with its failure, and answers that arrive after the panel went.
#include "browse/Assemble.h"
#include "browse/AssembleCell.h"
#include "browse/AssembleData.h"
#include "browse/LiveAssembleViewController.h"
#include "browse/MultiAssembleCell.h"
#include "browse/SingleAssembleCell.h"
#include "browse/TextAssembleCell.h"
#include "browse/VideoAssembleViewController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/json/JsonDataCache.h"
#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/LoadingMore.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>

namespace {

// Opens real panels over canned JSON and checks them from outside. entry(), row() and envelope()
// build an answer, a route serves it, and openVideo() or show() brings up the panel that asks for
// it. Answers come back through the event loop, so the tests wait with the QTRY_ macros or a fixed
// pause before they look. Results are read from the rows of the list, from the mark as text, from
// the service's request log and from the strings the delegate recorders collect. init() empties
// what the tests share, so request counts start at zero.
const char *kRelativePath = "/v1/video/getRelative";
const char *kLivePath = "/v2/live/getList";

// The id goes into the JSON unescaped, so it must hold no quote or backslash. The name is n
// followed by the id, and the picture is left empty so that no picture requests are set off.
QByteArray entry(const QString &id) {
    return R"({"videoId":")" + id.toUtf8() + R"(","videoName":"n)" + id.toUtf8() +
           R"(","videoDesc":"d","imageUrl":""})";
}

// A row of `type` with the entries of the given ids.
QByteArray row(const char *type, const QStringList &ids) {
    QByteArrayList list;
    for (const QString &id : ids)
        list << entry(id);
    return R"({"type":")" + QByteArray(type) + R"(","templateData":[)" + list.join(',') + "]}";
}

// Wraps the rows as a successful answer, err_code 200. With no rows the data is an empty array,
// which the paging test uses as the page after the last.
QByteArray envelope(const QByteArrayList &rows) {
    return R"({"err_code":200,"err_msg":"","data":[)" + rows.join(',') + "]}";
}

// `count` single rows with ids from `first` on.
QByteArrayList singles(int first, int count) {
    QByteArrayList rows;
    for (int i = 0; i < count; ++i)
        rows << row("single", {QString::number(first + i)});
    return rows;
}

// Keeps choices and retracts in one list, so a test can check their order as well as their number.
struct VideoChoices : QObject, VideoAssembleVCDelegate {
    QStringList calls;
    void switchVideo(VideoAssembleViewController *, const QString &id) override {
        calls << "video:" + id;
    }
    void assembleDidRetract(VideoAssembleViewController *) override { calls << "retract"; }
};

struct LiveChoices : QObject, LiveAssembleVCDelegate {
    QStringList calls;
    void switchVideo(LiveAssembleViewController *, qint64 live, qint64 camera) override {
        calls << QStringLiteral("live:%1/%2").arg(live).arg(camera);
    }
    void assembleDidRetract(LiveAssembleViewController *) override { calls << "retract"; }
};

// The tests have no owner to tell the panel that it is on screen, so didAppear() is called by hand
// once the view is shown.
template <class Panel> void show(Panel &panel) {
    panel.view()->show();
    panel.didAppear(nullptr);
}

// Rows and columns count from 0, and -1,-1 means that no entry is marked.
QString mark(const AssembleListViewController &panel) {
    return QStringLiteral("%1,%2").arg(panel.currentRow()).arg(panel.currentColumn());
}

} // namespace

class TestAssemblePanels : public QObject {
    Q_OBJECT
    FakeService m_service;
    // The recorders are members so that they outlive the panels, which are local to a test and are
    // given a pointer to them.
    VideoChoices m_video;
    LiveChoices m_live;
    // When the service last sent an answer made by `timed` (its thread writes it).
    QElapsedTimer m_clock;
    // Atomic because one thread writes it while the test's thread reads it. It holds milliseconds
    // of m_clock, or -1 before the first timed answer.
    std::atomic<qint64> m_answeredMs{-1};

    // Answers with `body` after `delayMs`, noting when it went out.
    FakeService::Handler timed(const QByteArray &body, int delayMs) {
        // Runs when the request comes in, before the delay, so the delay is added to get the time
        // of sending. With a request at 1000 ms and a delay of 200 ms, the answer counts as sent
        // at 1200.
        return [this, body, delayMs](const FakeRequest &) {
            m_answeredMs = m_clock.elapsed() + delayMs;
            return FakeResponse::json(body).delayed(delayMs);
        };
    }

    // The delegate is set before the panel is shown, so no call can be missed. The returned
    // pointer keeps the panel alive; some tests drop it at the end of a block to leave just the
    // cached list behind.
    std::shared_ptr<VideoAssembleViewController> openVideo(const QString &id) {
        auto panel = CocoaBaseViewController::create<VideoAssembleViewController>(id);
        panel->setDelegate(&m_video);
        show(*panel);
        return panel;
    }
    // A request without pageCount is taken as page 1. A page that is not in the table gets no
    // answer, which keeps its request in flight for as long as a test wants to look at the loading
    // state.
    void routePages(const QHash<QString, QByteArray> &pages) {
        m_service.route("GET", kRelativePath, [pages](const FakeRequest &request) {
            const QString page = request.queryItem("pageCount");
            const QString key = page.isEmpty() ? QStringLiteral("1") : page;
            return pages.contains(key) ? FakeResponse::json(pages.value(key))
                                       : FakeResponse::hanging();
        });
    }

private slots:
    // The service has to run before its address is handed to the configuration that the operations
    // share. The clock starts here once, so that times taken in a handler and in a test can be
    // compared.
    void initTestCase() {
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        m_clock.start();
    }
    // The tests share one service and one cache. Without the clearing, a list cached by an earlier
    // test for the same video could be shown at once, and request counts would include earlier
    // requests.
    void init() {
        m_service.clearRoutes();
        m_service.clearLog();
        JsonDataCache::singleton().clear();
        m_video.calls.clear();
        m_live.calls.clear();
    }

    void relatedListAsksByVideoAndLaysOutRowsByType() {
        m_service.route("GET", kRelativePath,
                        FakeResponse::json(
                            envelope({row("GRID", {"1", "2", "3"}), row("single", {"4"}),
                                      row("mystery", {"5"}), row("Row", {"6"}),
                                      row("single", {"7"}), row("grid", {"8"}), row("row", {"9"})}))
                            .delayed(200));
        // The answer is held back for 200 ms so that the spinner can be seen before the list takes
        // its place. Id 3 is the third entry of row 0.
        auto panel = openVideo("3");
        QVERIFY(ProgressIndicatorViews::isExistDVOProgressIndicator(panel->view()));
        QVERIFY(m_service.waitForRequest(kRelativePath));
        QCOMPARE(m_service.lastRequest(kRelativePath)->queryItem("vid"), QStringLiteral("3"));
        RowListView *list = panel->tableView();
        QTRY_COMPARE(list->numberOfRows(), 7);
        QVERIFY(!ProgressIndicatorViews::isExistDVOProgressIndicator(panel->view()));
        // Row 0 gets the taller first-row height, 61 for a grid, while the grid at row 5 has 41.
        // The unknown type at row 2 stays in the list as a row 1 high without a view, so the rows
        // after it keep the same numbers as in the answer.
        const QList<double> heights{61, 70, 1, 35, 70, 41, 35};
        for (int r = 0; r < heights.size(); ++r)
            QCOMPARE(list->rectOfRow(r).height(), heights[r]);
        QVERIFY(qobject_cast<MultiAssembleCell *>(list->viewAtRow(0)));
        QVERIFY(!list->viewAtRow(2));
        QVERIFY(qobject_cast<TextAssembleCell *>(list->viewAtRow(3)));
        // The playing entry is marked where the list has it.
        QCOMPARE(mark(*panel), QStringLiteral("0,2"));
        auto *grid = qobject_cast<MultiAssembleCell *>(list->viewAtRow(0));
        // The mark has to reach the cell too: column 2 is disabled and its neighbour still takes
        // clicks.
        QVERIFY(!grid->buttons()[2]->isEnabled());
        QVERIFY(grid->buttons()[1]->isEnabled());
    }

    // The failure is told by err_code in a well-formed body, so the panel has to look past the
    // JSON being readable.
    void failedFirstAnswerKeepsTheSpinner() {
        m_service.route("GET", kRelativePath,
                        FakeResponse::json(R"({"err_code":500,"err_msg":"no","data":[]})"));
        auto panel = openVideo("1");
        QVERIFY(m_service.waitForRequest(kRelativePath));
        // Nothing changes that could be waited for, so a fixed pause gives the answer time to be
        // handled before the checks.
        QTest::qWait(200);
        QVERIFY(ProgressIndicatorViews::isExistDVOProgressIndicator(panel->view()));
        QCOMPARE(panel->tableView()->numberOfRows(), 0);
    }

    void changedNetworkListReplacesTheCachedOneLaterAndTheMarkIsFoundAgain() {
        // The first panel runs to fill the cache with ids 40, 41 and 42, of which 42 is row 2.
        m_service.route("GET", kRelativePath, FakeResponse::json(envelope(singles(40, 3))));
        {
            auto first = openVideo("42");
            QTRY_COMPARE(first->tableView()->numberOfRows(), 3);
            QCOMPARE(mark(*first), QStringLiteral("2,0"));
        }
        // The new list is 39 to 43, so the same id moves from row 2 to row 3. The 200 ms delay is
        // longer than the 150 ms allowed for the three rows below, so those can only have come
        // from the cache.
        m_service.route("GET", kRelativePath, timed(envelope(singles(39, 5)), 200));
        auto panel = openVideo("42");
        QTRY_COMPARE_WITH_TIMEOUT(panel->tableView()->numberOfRows(), 3, 150);
        QVERIFY(m_service.waitForRequests(kRelativePath, 2));
        // The changed list shows 0.8 s after it arrived, not before.
        QTRY_COMPARE_WITH_TIMEOUT(panel->tableView()->numberOfRows(), 5, 5000);
        // Measured from the sending of the answer, not from the request. The limit is 700 ms and
        // not 800 to leave room for timer inaccuracy. It catches a list shown too early; one that
        // never shows fails at the timeout above.
        const qint64 after = m_clock.elapsed() - m_answeredMs;
        QVERIFY2(after >= 700, qPrintable(QStringLiteral("shown %1 ms after the answer").arg(after)));
        // The mark is looked up again by id. The old position 2,0 would now point at video 41.
        QCOMPARE(mark(*panel), QStringLiteral("3,0"));
    }

    void choosingMarksAndTellsTheDelegateAndRetractAsks() {
        m_service.route("GET", kRelativePath,
                        FakeResponse::json(envelope(
                            {row("single", {"1"}), row("grid", {"2", "3"}), row("row", {"4"})})));
        auto panel = openVideo("1");
        RowListView *list = panel->tableView();
        QTRY_COMPARE(list->numberOfRows(), 3);
        auto *grid = qobject_cast<MultiAssembleCell *>(list->viewAtRow(1));
        // Choosing in the grid moves the mark from 0,0 to 1,1, and everything tied to it must
        // follow: the panel's video id, the button, and the play icon of the row left behind.
        QTest::mouseClick(grid->buttons()[1], Qt::LeftButton);
        QCOMPARE(mark(*panel), QStringLiteral("1,1"));
        QCOMPARE(panel->videoId(), QStringLiteral("3"));
        QVERIFY(!grid->buttons()[1]->isEnabled());
        auto *single = qobject_cast<SingleAssembleCell *>(list->viewAtRow(0));
        QVERIFY(single->playIcon()->isHidden());
        // A click on a "single" row chooses it; other rows are not chosen by selection.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(250, int(list->rectOfRow(2).center().y())));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(250, int(list->rectOfRow(0).center().y())));
        QCOMPARE(mark(*panel), QStringLiteral("0,0"));
        QVERIFY(!single->playIcon()->isHidden());
        QVERIFY(grid->buttons()[1]->isEnabled());
        QTest::mouseClick(panel->retractButton(), Qt::LeftButton);
        // The click on the text row left no trace: there is no video:4 between the two choices.
        // The order also shows that retracting is reported apart from choosing.
        QCOMPARE(m_video.calls, (QStringList{"video:3", "video:1", "retract"}));
    }

    // Through the window, as the window system delivers them: the other buttons choose
    // nothing, and a double click chooses once.
    void aSingleRowIsChosenOnceByTheLeftButtonOnly() {
        // The first of two single rows is marked, so a wrong choice of the second would show both
        // as a call and as a moved mark.
        m_service.route("GET", kRelativePath,
                        FakeResponse::json(envelope({row("single", {"1"}), row("single", {"2"})})));
        auto panel = openVideo("1");
        RowListView *list = panel->tableView();
        QTRY_COMPARE(list->numberOfRows(), 2);
        QVERIFY(QTest::qWaitForWindowExposed(panel->view()));
        // Events sent to the window are placed relative to the panel's view, so a point in the
        // list has to be mapped to that view first.
        QWindow *window = panel->view()->windowHandle();
        // Beside the picture, where the row itself takes the click.
        const QPoint point = list->viewport()->mapTo(
            panel->view(), QPoint(250, int(list->rectOfRow(1).center().y())));
        for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton})
            QTest::mouseClick(window, button, {}, point);
        QCOMPARE(m_video.calls, QStringList());
        QCOMPARE(mark(*panel), QStringLiteral("0,0"));
        QTest::mouseDClick(window, Qt::LeftButton, {}, point);
        // A double click carries two presses. If both chose, video:2 would be listed twice and the
        // player told to switch again.
        QCOMPARE(m_video.calls, QStringList{"video:2"});
        QCOMPARE(mark(*panel), QStringLiteral("1,0"));
    }

    // The id the player moved on to is compared with one entry, the one after the mark, and the
    // mark moves there if they match. The list is not searched for the id.
    void followingThePlayerChecksTheNextEntry_data() {
        QTest::addColumn<QString>("start"); // the video marked first
        QTest::addColumn<QString>("next");  // the id the player moved on to
        QTest::addColumn<QString>("mark");
        // Rows: single 1 | grid 2 3 | row 4
        QTest::newRow("single to the next row") << "1"
                                                << "2"
                                                << "1,0";
        QTest::newRow("grid to its next entry") << "2"
                                                << "3"
                                                << "1,1";
        QTest::newRow("last of a grid to the next row") << "3"
                                                        << "4"
                                                        << "2,0";
        // After the last row comes row 0, so the mark can follow a player that starts the list
        // again.
        QTest::newRow("last row back to row 0") << "4"
                                                << "1"
                                                << "0,0";
        // After 2 comes 3, so 4 does not match and the mark stays at 1,0, although 4 is in the
        // list at 2,0.
        QTest::newRow("an id not at that place") << "2"
                                                 << "4"
                                                 << "1,0";
        // Video 9 is not in the list, so nothing is marked, and the entry to compare with is then
        // the first one.
        QTest::newRow("no mark: the first entry") << "9"
                                                  << "1"
                                                  << "0,0";
        // The first entry is 1, so 2 does not match and there is still no mark.
        QTest::newRow("no mark, another id") << "9"
                                             << "2"
                                             << "-1,-1";
    }
    void followingThePlayerChecksTheNextEntry() {
        QFETCH(QString, start);
        QFETCH(QString, next);
        QFETCH(QString, mark);
        m_service.route("GET", kRelativePath,
                        FakeResponse::json(envelope(
                            {row("single", {"1"}), row("grid", {"2", "3"}), row("row", {"4"})})));
        auto panel = openVideo(start);
        QTRY_COMPARE(panel->tableView()->numberOfRows(), 3);
        panel->switchNextByVideoId(next);
        // The local variable hides the function of the same name, hence the leading colons.
        QCOMPARE(::mark(*panel), mark);
        // The player has already moved on, so telling the delegate would ask it to switch to what
        // it is playing.
        QVERIFY(m_video.calls.isEmpty());
    }

    void nextPageOnlyWhenTheLastRowComesIntoView() {
        // Page 1 alone has an answer, so page 2 stays in flight and its loading state can be
        // checked without a race.
        routePages({{"1", envelope(singles(100, 12))}});
        auto panel = openVideo("1");
        RowListView *list = panel->tableView();
        QTRY_COMPARE(list->numberOfRows(), 12);
        // The test needs rows out of view. If all 12 fitted, the scrolling below would prove
        // nothing.
        QVERIFY(list->rowsInView().length < 12);
        // Scrolling within rows not yet at the end asks for nothing.
        list->scrollToY(100);
        QTest::qWait(100);
        QCOMPARE(m_service.requests(kRelativePath).size(), 1);
        list->scrollToY(list->documentHeight());
        QVERIFY(m_service.waitForRequests(kRelativePath, 2));
        const FakeRequest request = *m_service.lastRequest(kRelativePath);
        QCOMPARE(request.queryItem("pageCount"), QStringLiteral("2"));
        QCOMPARE(request.queryItem("vid"), QStringLiteral("1"));
        // The operation stands for the busy slot: it is set while a next page loads and cleared
        // when that ends. Its cache is off, unlike the first list, which may be shown from the
        // cache.
        QVERIFY(panel->moreOperation());
        QVERIFY(!panel->moreOperation()->enableCache());
        QVERIFY(panel->loading()->isVisible());
        // Never a second request while one loads.
        list->scrollToY(0);
        // Coming back from the top brings the last row into view a second time, and the request
        // still in flight has to hold back another.
        list->scrollToY(list->documentHeight());
        QTest::qWait(100);
        QCOMPARE(m_service.requests(kRelativePath).size(), 2);
    }

    void pagesAppendAndAnEmptyPageEndsPaging() {
        routePages({{"1", envelope(singles(100, 12))},
                    {"2", envelope(singles(200, 4))},
                    {"3", envelope({})}});
        // Video 201 is on page 2, so there is no mark until that page is added. Page 1 takes rows
        // 0 to 11 and 201 is the second row of page 2, so its mark is at row 12 + 1 = 13.
        auto panel = openVideo("201");
        RowListView *list = panel->tableView();
        QTRY_COMPARE(list->numberOfRows(), 12);
        QCOMPARE(mark(*panel), QStringLiteral("-1,-1"));
        list->scrollToY(list->documentHeight());
        QTRY_COMPARE(list->numberOfRows(), 16);
        // Found in the page, its rows counted after the ones shown.
        QCOMPARE(mark(*panel), QStringLiteral("13,0"));
        // The slot and the strip must be free again after a page that brought rows, or page 3
        // could not be asked for.
        QVERIFY(!panel->moreOperation());
        QVERIFY(!panel->loading()->isVisible());
        list->scrollToY(list->documentHeight());
        QVERIFY(m_service.waitForRequests(kRelativePath, 3));
        // The empty page sets isOver() and adds no rows. Reaching the end after that asks for
        // nothing, so the count stays at three requests and the list at 12 + 4 = 16 rows.
        QTRY_VERIFY(panel->assemble()->isOver());
        QVERIFY(!panel->moreOperation());
        QVERIFY(!panel->loading()->isVisible());
        list->scrollToY(0);
        list->scrollToY(list->documentHeight());
        QTest::qWait(150);
        QCOMPARE(m_service.requests(kRelativePath).size(), 3);
        QCOMPARE(list->numberOfRows(), 16);
    }

    // A failed next page frees the slot and the strip, so the same page is asked for
    // again when the last row next comes into view.
    void failedNextPageIsAskedForAgain() {
        QHash<QString, QByteArray> pages{{"1", envelope(singles(100, 12))}};
        // routePages() would not do here, as it leaves an unlisted page hanging, while this test
        // needs page 2 to end with status 500.
        m_service.route("GET", kRelativePath, [&pages](const FakeRequest &request) {
            const QString page = request.queryItem("pageCount");
            if (page == "2")
                return FakeResponse::withStatus(500);
            return FakeResponse::json(pages.value("1"));
        });
        auto panel = openVideo("1");
        RowListView *list = panel->tableView();
        QTRY_COMPARE(list->numberOfRows(), 12);
        list->scrollToY(list->documentHeight());
        QVERIFY(m_service.waitForRequests(kRelativePath, 2));
        // The failure arrives through the event loop, so the test waits for the slot to clear
        // before it scrolls. A scroll made while the slot is taken asks for nothing.
        QTRY_VERIFY(!panel->moreOperation());
        QVERIFY(!panel->loading()->isVisible());
        list->scrollToY(0);
        list->scrollToY(list->documentHeight());
        QVERIFY(m_service.waitForRequests(kRelativePath, 3));
        // Still page 2: the page number must not move on with a failure, or the rows of that page
        // would be skipped.
        QCOMPARE(m_service.lastRequest(kRelativePath)->queryItem("pageCount"), QStringLiteral("2"));
    }

    void rowsThatAllFitNeverPage() {
        // Two single rows are 90 + 70 = 160 high. Both are in view from the start, so the last one
        // does not come into view later and no page is asked for.
        routePages({{"1", envelope(singles(100, 2))}});
        auto panel = openVideo("1");
        QTRY_COMPARE(panel->tableView()->numberOfRows(), 2);
        panel->tableView()->scrollToY(100);
        // Growing the view changes which rows are visible without a scroll, and that must not ask
        // for a page either.
        panel->view()->resize(AssembleListViewController::kWidth,
                              AssembleListViewController::kHeight + 20);
        QTest::qWait(150);
        QCOMPARE(m_service.requests(kRelativePath).size(), 1);
    }

    // The panel went (didDisappear) before its answer came, or while a changed network
    // list waited its turn: the list shown stays, and nothing is chosen.
    void answersAfterThePanelWentTouchNothing() {
        // The panel goes during the 150 ms before the answer. The wait of 400 ms runs well past
        // it, so an answer still acted on would show as rows. The spinner stays because no list
        // came to end it.
        m_service.route("GET", kRelativePath,
                        FakeResponse::json(envelope(singles(1, 3))).delayed(150));
        auto gone = openVideo("1");
        QVERIFY(m_service.waitForRequest(kRelativePath));
        gone->didDisappear();
        QTest::qWait(400);
        QCOMPARE(gone->tableView()->numberOfRows(), 0);
        QVERIFY(!gone->assemble());
        QVERIFY(ProgressIndicatorViews::isExistDVOProgressIndicator(gone->view()));

        // A cached list is shown; the changed one has arrived and waits when the panel goes.
        m_service.route("GET", kRelativePath, FakeResponse::json(envelope(singles(1, 3))));
        {
            auto first = openVideo("1");
            QTRY_COMPARE(first->tableView()->numberOfRows(), 3);
        }
        // No delay is needed here: the panel itself holds a changed list back for
        // kReplaceDelaySeconds, which leaves time to close it with the new list already there.
        m_service.route("GET", kRelativePath, FakeResponse::json(envelope(singles(1, 5))));
        auto panel = openVideo("1");
        QTRY_COMPARE_WITH_TIMEOUT(panel->tableView()->numberOfRows(), 3, 150);
        // Makes sure that the answer has arrived. Without this the panel could go too early and
        // the test would just repeat the case above.
        QTRY_VERIFY(panel->assembleOperation() && panel->assembleOperation()->isFinished());
        panel->didDisappear();
        // Waits 400 ms beyond the replacing delay, so a replacement that outlived didDisappear()
        // would have happened by the time of the checks.
        QTest::qWait(int(AssembleListViewController::kReplaceDelaySeconds * 1000) + 400);
        QCOMPARE(panel->tableView()->numberOfRows(), 3);
        // The data must stay in step with the view. Had assemble() alone taken the five rows, the
        // three shown would no longer match it.
        QCOMPARE(panel->assemble()->count(), 3);
        QCOMPARE(m_video.calls, QStringList());
    }

    void cameraListMarksByCameraIdAndSwitchesCameras() {
        m_service.route("GET", kLivePath,
                        FakeResponse::json(envelope({row("grid", {"7", "8"}), row("single", {""}),
                                                     row("single", {"x9"})})));
        // Opens live 5 with camera 0. Both the empty id and x9 read as 0, and the mark goes to the
        // first of them, row 1, not to row 2.
        auto panel = CocoaBaseViewController::create<LiveAssembleViewController>(5, 0);
        panel->setDelegate(&m_live);
        show(*panel);
        QVERIFY(m_service.waitForRequest(kLivePath));
        QCOMPARE(m_service.lastRequest(kLivePath)->queryItem("liveId"), QStringLiteral("5"));
        RowListView *list = panel->tableView();
        QTRY_COMPARE(list->numberOfRows(), 3);
        QVERIFY(!ProgressIndicatorViews::isExistDVOProgressIndicator(panel->view()));
        // An empty camera id reads as camera 0.
        QCOMPARE(mark(*panel), QStringLiteral("1,0"));
        auto *grid = qobject_cast<MultiAssembleCell *>(list->viewAtRow(0));
        QTest::mouseClick(grid->buttons()[1], Qt::LeftButton);
        QCOMPARE(mark(*panel), QStringLiteral("0,1"));
        QCOMPARE(panel->cameraId(), 8);
        // The marked camera's picture chooses it again; selecting the row chooses nothing.
        auto *single = qobject_cast<SingleAssembleCell *>(list->viewAtRow(1));
        QTest::mouseClick(single->maskImageView(), Qt::LeftButton);
        QTest::mouseClick(single->maskImageView(), Qt::LeftButton);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(250, int(list->rectOfRow(2).center().y())));
        // One call comes from the grid and two from the picture. The click on row 2 adds none,
        // whereas the video panel chooses a single row that is clicked beside its picture.
        QCOMPARE(m_live.calls, (QStringList{"live:5/8", "live:5/0", "live:5/0"}));
        QCOMPARE(panel->cameraId(), 0);
        QCOMPARE(mark(*panel), QStringLiteral("1,0"));
        // Reaching the end asks for nothing here: the one request made on opening stays the only
        // one.
        list->scrollToY(list->documentHeight());
        QTest::qWait(100);
        QCOMPARE(m_service.requests(kLivePath).size(), 1);
    }

    // Ids arrive as text but cameras are numbers. Text that does not begin with a number gives 0,
    // which is also a camera the panel can be opened with, so such an entry counts as camera 0.
    void cameraIdsReadAsIntegers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("camera");
        QTest::newRow("number") << "12" << qint64(12);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("not a number") << "cam" << qint64(0);
        // The digits before the first other character count. QString::toLongLong() alone would
        // reject 3b as a whole and give 0.
        QTest::newRow("leading digits") << "3b" << qint64(3);
    }
    void cameraIdsReadAsIntegers() {
        QFETCH(QString, text);
        QFETCH(qint64, camera);
        auto data = AssembleData::create();
        data->setVideoId(text);
        QCOMPARE(LiveAssembleViewController::cameraIdOf(*data), camera);
    }
};

VYRO_TEST_MAIN(TestAssemblePanels)
#include "tst_assemblepanels.moc"
