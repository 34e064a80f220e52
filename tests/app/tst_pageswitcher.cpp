// The page switcher's state table (current and previous page, pages made on first use,
// one page on screen) and the root view's layout in and out of full screen.
#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainViewController.h"
#include "app/MainWindow.h"
#include "app/TopViewController.h"
#include "platform/NotificationBus.h"
#include "player/PlayerViewController.h"
#include "search/SearchViewController.h"
#include "support/TempHome.h"
#include "uikit/DesignGeometry.h"

#include <QApplication>
#include <QTest>

namespace {
using Page = ContentViewController::PageType;

// Runs one step given by name on the switcher.
void step(ContentViewController &c, const QString &op) {
    // The exact names are tried before the "type" prefix, whose rest is read as a number, so
    // "type-1" passes -1. Text that is no number would give 0, the home page. QFAIL returns from
    // this helper only, so the caller's loop still runs the steps that follow.
    if (op == "home")
        c.switchHomeViewController();
    else if (op == "player")
        c.switchPlayerViewController();
    else if (op == "search")
        c.switchSearchViewController();
    else if (op == "back")
        c.backToBeforeViewController();
    else if (op == "askPlayer")
        c.playerViewController();
    else if (op == "askSearch")
        c.searchViewController();
    else if (op.startsWith("type"))
        c.switchControllerByType(op.mid(4).toLongLong());
    else
        QFAIL(qPrintable("unknown step " + op));
}

// The pages whose views are on screen in the switcher.
QList<int> shownSlots(ContentViewController &c) {
    QList<int> shown;
    for (int i = 0; i < 3; ++i) {
        CocoaBaseViewController *page = c.controllerInSlot(i);
        // isVisibleTo asks whether the page would show if the switcher did. The state table never
        // shows the switcher, so isVisible would be false for every page.
        if (page && page->view() && page->view()->isVisibleTo(c.view()))
            shown << i;
    }
    return shown;
}
} // namespace

class TestPageSwitcher : public QObject {
    Q_OBJECT
private slots:
    // Pages are numbered by slot, 0 to 2. A 3 in the before column means there is no earlier page.
    void stateTable_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("before");
        QTest::addColumn<QList<int>>("created");
        QTest::newRow("after load: home, nothing before")
            << QStringList{} << 0 << 3 << QList<int>{0};
        QTest::newRow("back with nothing before does nothing")
            << QStringList{"back", "back"} << 0 << 3 << QList<int>{0};
        QTest::newRow("home to player") << QStringList{"player"} << 1 << 0 << QList<int>{0, 1};
        QTest::newRow("home, player, back")
            << QStringList{"player", "back"} << 0 << 1 << QList<int>{0, 1};
        // Written as current/before: player gives 1/0, the first back 0/1, the second 1/0.
        QTest::newRow("back toggles between the last two")
            << QStringList{"player", "back", "back"} << 1 << 0 << QList<int>{0, 1};
        // Search gives 2/0, player 1/2, back 2/1. Only one earlier page is remembered, so home has
        // dropped out of the pair by then.
        QTest::newRow("search, player, back returns to search")
            << QStringList{"search", "player", "back"} << 2 << 1 << QList<int>{0, 1, 2};
        // If the repeat were recorded, before would become 1 and back would lead to the page
        // already on screen.
        QTest::newRow("the page already shown changes nothing")
            << QStringList{"player", "player"} << 1 << 0 << QList<int>{0, 1};
        QTest::newRow("asking for a page creates it without showing it")
            << QStringList{"askPlayer", "askSearch"} << 0 << 3 << QList<int>{0, 1, 2};
        // Only type2 takes effect, giving 2/0. The player page is never asked for, so slot 1 stays
        // empty.
        QTest::newRow("by type: only 0 to 2 count")
            << QStringList{"type2", "type3", "type-1", "type7"} << 2 << 0 << QList<int>{0, 2};
    }
    void stateTable() {
        QFETCH(QStringList, steps);
        auto content = CocoaBaseViewController::create<ContentViewController>();
        // These two checks must come before the first view() call, which loads the switcher and
        // makes home current.
        QCOMPARE(content->currentViewController(), qint32(Page::None));
        QCOMPARE(content->beforeViewController(), qint32(Page::None));
        content->view()->resize(800, 500);
        for (const QString &op : steps)
            step(*content, op);
        QFETCH(int, current);
        QFETCH(int, before);
        QFETCH(QList<int>, created);
        QCOMPARE(content->currentViewController(), current);
        QCOMPARE(content->beforeViewController(), before);
        QList<int> made;
        for (int i = 0; i < 3; ++i)
            if (content->controllerInSlot(i))
                made << i;
        QCOMPARE(made, created);
        // Exactly one page may be on screen, so a page left visible under the current one fails
        // here too.
        QCOMPARE(shownSlots(*content), QList<int>{current});
    }

    void pagesAreKeptAndOfTheirClasses() {
        auto content = CocoaBaseViewController::create<ContentViewController>();
        QStringList names;
        // The order matters as well as the names: a class's position is its slot number.
        for (const auto &cls : content->controllerClass())
            names << cls.name;
        QCOMPARE(names, (QStringList{"HomeViewController", "PlayerViewController",
                                     "SearchViewController"}));
        content->view();
        PlayerViewController *player = content->playerViewController();
        QVERIFY(player);
        QVERIFY(content->searchViewController());
        QVERIFY(content->homeViewController());
        content->switchPlayerViewController();
        content->switchHomeViewController();
        // The same pointer after switching away and back shows that the page was kept, not made
        // anew.
        QCOMPARE(content->playerViewController(), player);
        QCOMPARE(ContentViewController::contentViewType(-1), 3);
        QCOMPARE(ContentViewController::contentViewType(2), 2);
        QCOMPARE(ContentViewController::contentViewType(std::numeric_limits<qint64>::max()), 3);
    }

    void pagesFollowTheSwitcherSize() {
        auto content = CocoaBaseViewController::create<ContentViewController>();
        content->view()->resize(800, 500);
        // A visible widget gets its resize event at once, while a hidden one gets it only before
        // it is next shown.
        content->view()->show();
        content->searchViewController(); // made while not on screen
        content->view()->resize(1000, 640);
        content->switchSearchViewController();
        // The search page was made at 800 by 500 and was off screen during the resize, so it must
        // have the new size by the time it is switched to.
        QCOMPARE(content->searchViewController()->view()->geometry(), QRect(0, 0, 1000, 640));
        QCOMPARE(content->homeViewController()->view()->size(), QSize(1000, 640));
    }

    void fullScreenCoversTheBarAndReturnsBelowIt() {
        auto root = CocoaBaseViewController::create<MainViewController>();
        QWidget *view = root->view();
        view->resize(1000, 700);
        view->show();
        QWidget *top = root->topViewController()->view();
        QWidget *pages = root->contentViewController()->view();
        // Read from the laid-out bar, so the expected rectangles hold for whatever height it has.
        const int barHeight = top->height();
        QCOMPARE(top->geometry(), QRect(0, 0, 1000, barHeight));
        QCOMPARE(pages->geometry(), QRect(0, barHeight, 1000, 700 - barHeight));

        // Posted by hand, as no main window is built here. The geometry is compared without
        // running the event loop, so the layout has to change within the post itself.
        NotificationBus::shared().post(MainWindow::kDidEnterFullScreen);
        QCOMPARE(pages->geometry(), QRect(0, 0, 1000, 700));
        view->resize(1400, 900); // the window grows into the screen
        QCOMPARE(pages->geometry(), QRect(0, 0, 1400, 900));
        // The view is still 1400 by 900 at this point, so the pages go back below the bar at that
        // size before the window shrinks.
        NotificationBus::shared().post(MainWindow::kDidExitFullScreen);
        QCOMPARE(pages->geometry(), QRect(0, barHeight, 1400, 900 - barHeight));
        view->resize(1000, 700);
        QCOMPARE(top->geometry(), QRect(0, 0, 1000, barHeight));
        QCOMPARE(pages->geometry(), QRect(0, barHeight, 1000, 700 - barHeight));
    }
};

VYRO_TEST_MAIN(TestPageSwitcher)
#include "tst_pageswitcher.moc"
