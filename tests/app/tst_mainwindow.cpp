// The main window controller: accessors, key events re-posted on the bus, the modal-code
// slot of child windows, closing and bringing the window back, minimising and full screen.
#include "account/UserPlayRecordVideo.h"
#include "account/VyroTVPlayRecords.h"
#include "app/AppDelegate.h"
#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/SuggestionWindowController.h"
#include "app/TopViewController.h"
#include "platform/KeyEventInfo.h"
#include "platform/NotificationBus.h"
#include "player/PlayerDefaultViewController.h"
#include "player/PlayerViewController.h"
#include "player/VideoControlView.h"
#include "search/SearchViewController.h"
#include "support/TempHome.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/DVOSpinningProgressIndicator.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ModalRunner.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {
// One notification as the handler saw it: its name and the KeyEventInfo unpacked from its object.
// Entries are kept in order of arrival, so a test can check that the press came before the
// release.
struct Posted {
    QString name;
    KeyEventInfo key;
};

// The window belongs to the singleton controller, so each call gives the same one with whatever
// state the previous slot left. A window that is not exposed in time only logs a warning, and the
// calling test goes on.
MainWindow *shownWindow() {
    MainWindow *w = MainWindowController::singleton()->mainWindow();
    w->makeKeyAndOrderFront();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("main window not exposed");
    return w;
}
} // namespace

// The slots run in the order they are declared, in one process, on one controller and window. The
// first one checks starting values such as a modal code of 0, so it has to stay ahead of slots
// that switch pages, and later slots put back the pages, codes and window state they changed.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // A later slot closes the main window; with Qt's default setting, closing the last window
    // would ask the application to quit in the middle of the run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void accessorsReachEveryScreen() {
        MainWindowController *mwc = MainWindowController::singleton();
        QCOMPARE(MainWindowController::singleton(), mwc);
        MainWindow *w = shownWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("VyroTV"));
        QCOMPARE(w->windowIconText(), QStringLiteral("VyroTV"));
        QCOMPARE(mwc->userWindowModalCode(), 0);
        QVERIFY(mwc->mainViewController());
        QCOMPARE(mwc->topViewController(), mwc->mainViewController()->topViewController());
        QCOMPARE(mwc->contentViewController(), mwc->mainViewController()->contentViewController());
        QVERIFY(mwc->homeViewController());
        // Asking for the player and search pages makes them but leaves Home on screen.
        QVERIFY(mwc->playerViewController());
        QVERIFY(mwc->searchViewController());
        QCOMPARE(mwc->contentViewController()->currentViewController(), 0);
        QCOMPARE(mwc->contentViewController()->beforeViewController(), 3);
        // These getters give null here instead of making a page as the player and search getters
        // do, so callers have to check the result.
        QVERIFY(!mwc->videoViewController());
        QVERIFY(!mwc->liveViewController());
        // The player page starts on its idle page.
        QVERIFY(mwc->playerDefaultViewController());
        QCOMPARE(mwc->templateViewController(),
                 mwc->homeViewController()->templateViewController());
        // The root view fills the window and follows it.
        w->resize(1200, 760);
        QTRY_COMPARE(mwc->mainViewController()->view()->size(), QSize(1200, 760));
    }

    // The record popover's refresh reaches the idle page only while it is the screen shown.
    void recordRefreshReachesTheIdlePageOnly() {
        MainWindowController *mwc = MainWindowController::singleton();
        shownWindow();
        // The store is a process-wide singleton, so it is emptied first to make the counts below
        // start from zero.
        VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
        store.clear();
        const auto addRecord = [&store](int id) {
            auto record = std::make_shared<UserPlayRecordVideo>();
            record->setVideoId(qint64(id));
            store.addRecord(record);
        };
        addRecord(1);
        PlayerViewController *player = mwc->playerViewController();
        // The idle page has to be on screen before its pointer is fetched, because the getter
        // gives null once the player shows a video.
        player->switchDefaultViewController();
        PlayerDefaultViewController *idle = mwc->playerDefaultViewController();
        QVERIFY(idle);
        idle->refreshLocalRecords();
        QCOMPARE(idle->playerRecordView()->datas()->count(), 1);
        addRecord(2);
        // This takes the route through MainWindowAccess instead of calling the page directly; the
        // count has to go from 1 to 2.
        MainWindowAccess::shared()->refreshLocalRecords();
        QCOMPARE(idle->playerRecordView()->datas()->count(), 2);
        player->switchVideoViewController("5");
        QVERIFY(!mwc->playerDefaultViewController());
        // With a video on screen there is no idle page to refresh, so the call just has to return.
        // The idle pointer fetched earlier is not used again after the switch.
        MainWindowAccess::shared()->refreshLocalRecords();
        player->switchDefaultViewController();
        store.clear();
    }

    void unhandledKeysArePostedDownThenUp() {
        MainWindow *w = shownWindow();
        QList<Posted> posted;
        QObject owner;
        // Both names feed one list, so the order between them is recorded too. The handler holds
        // the list by reference, which is why the owner is declared after it and destroyed first.
        for (const char *name :
             {MainWindowController::kKeyDownNotification, MainWindowController::kKeyUpNotification})
            NotificationBus::shared().subscribe(name, &owner, [&posted](const Notification &n) {
                posted.append({n.name, n.object.value<KeyEventInfo>()});
            });
        // A focused child such as the search field would take the space itself, and nothing would
        // reach the window as an unhandled key.
        if (QWidget *focus = w->focusWidget())
            focus->clearFocus();
        QTest::keyPress(w, Qt::Key_Space);
        QTest::keyRelease(w, Qt::Key_Space);
        QCOMPARE(posted.size(), 2);
        QCOMPARE(posted[0].name, QStringLiteral("NSKeyDownNotification"));
        QCOMPARE(posted[0].key.key, int(Qt::Key_Space));
        QCOMPARE(posted[1].name, QStringLiteral("NSKeyUpNotification"));
        QCOMPARE(posted[1].key.key, int(Qt::Key_Space));

        // An auto-repeat release is no release.
        posted.clear();
        // The last argument marks the event as auto-repeat. sendEvent delivers it before
        // returning, so the list can be checked at once.
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(w, &repeatRelease);
        QVERIFY(posted.isEmpty());

        // A key the search field handles is not posted.
        QLineEdit *field = MainWindowController::singleton()
                               ->topViewController()
                               ->searchTopPanelView()
                               ->textField();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A);
        QVERIFY(posted.isEmpty());
        QCOMPARE(field->text(), QStringLiteral("a"));
        field->clear();
        field->clearFocus();
    }

    void modalChildWindowsEndWithTheHeldCode() {
        MainWindowController *mwc = MainWindowController::singleton();
        shownWindow();
        // A value other than the initial 0 shows that closing the child window leaves the held
        // code as it was.
        mwc->setUserWindowModalCode(7);
        bool wasModal = false;
        // The click must be queued before the window is created: create() returns only when the
        // modal run is over, so the timer has to fire inside that run's own event loop.
        QTimer::singleShot(0, [&wasModal, mwc] {
            auto *help = mwc->childWCByClass<SuggestionWindowController>();
            wasModal = help && help->window() == ModalRunner::shared().modalWindow();
            if (help)
                help->okBtn()->click();
        });
        SuggestionWindowController::create();
        QVERIFY(wasModal);
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        QCOMPARE(mwc->userWindowModalCode(), 7);
        // Closing detached the window's controller from the main window's.
        QVERIFY(!mwc->childWCByClass<SuggestionWindowController>());
        mwc->setUserWindowModalCode(0);
    }

    void closingHidesAndReopenBringsItBack() {
        MainWindowController *mwc = MainWindowController::singleton();
        AppDelegate delegate;
        delegate.setMainWindowController(mwc);
        MainWindow *w = shownWindow();
        // Visible and not minimised: nothing to do.
        QVERIFY(!delegate.applicationShouldHandleReopen(true));
        w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(!AppDelegate::hasVisibleWindows());
        // With no visible window the delegate shows it again and returns true. It returns false
        // only for the visible, unminimised case above.
        QVERIFY(delegate.applicationShouldHandleReopen(AppDelegate::hasVisibleWindows()));
        QVERIFY(w->isVisible());
        mwc->minimizeWindow();
        QVERIFY(w->isMiniaturized());
        // Passing true is not enough to make this a no-op: a minimised window still has to be
        // restored, and the answer is true.
        QVERIFY(delegate.applicationShouldHandleReopen(true));
        QVERIFY(!w->isMiniaturized());
    }

    void fullScreenIsAnnouncedAroundTheChange() {
        MainWindow *w = shownWindow();
        QStringList names;
        // The state is sampled inside the handler, since reading it after the toggle would only
        // show the final value.
        QList<bool> stateWhenPosted;
        QObject owner;
        for (const char *name : {MainWindow::kWillEnterFullScreen, MainWindow::kDidEnterFullScreen,
                                 MainWindow::kWillExitFullScreen, MainWindow::kDidExitFullScreen})
            NotificationBus::shared().subscribe(name, &owner, [&, w](const Notification &n) {
                names << n.name;
                stateWhenPosted << w->isInFullScreen();
            });
        QWidget *pages = MainWindowController::singleton()->contentViewController()->view();
        w->toggleFullScreen();
        // In full screen the pages start at the window's top edge; on leaving they move back down
        // by the top bar's height.
        QCOMPARE(pages->geometry().topLeft(), QPoint(0, 0));
        w->toggleFullScreen();
        QCOMPARE(pages->y(), TopViewController::kHeight);
        QCOMPARE(names, (QStringList{"NSWindowWillEnterFullScreenNotification",
                                     "NSWindowDidEnterFullScreenNotification",
                                     "NSWindowWillExitFullScreenNotification",
                                     "NSWindowDidExitFullScreenNotification"}));
        // The state flips between each "will" and its "did": entering reads false then true,
        // leaving reads true then false.
        QCOMPARE(stateWhenPosted, (QList<bool>{false, true, true, false}));
        // The screens below the application reach the same toggle through their access.
        names.clear();
        MainWindowAccess::shared()->toggleFullScreen();
        QVERIFY(w->isInFullScreen());
        MainWindowAccess::shared()->toggleFullScreen();
        QVERIFY(!w->isInFullScreen());
        QCOMPARE(names.size(), 4);
    }

    // The window fills the screen it stands on, which need not be the primary one: the
    // bar's spinner ends in the middle of it.
    void theSpinnerIsCentredOnTheScreenTheWindowFills() {
        const QList<QScreen *> screens = QGuiApplication::screens();
        // The slot needs a platform set up with exactly two screens, and fails here otherwise.
        QCOMPARE(screens.size(), 2);
        QScreen *side = screens.at(1);
        // With equal sizes, a spinner centred by the primary screen's size would pass unnoticed.
        QVERIFY(side->size() != QGuiApplication::primaryScreen()->size());
        MainWindow *w = shownWindow();
        w->setGeometry(QRect(side->geometry().topLeft() + QPoint(40, 30), QSize(1000, 640)));
        QTRY_COMPARE(w->screen(), side);
        auto *bar = new VideoControlView(w->contentView());
        bar->setGeometry(w->contentView()->rect());
        AutoresizingMask::setAutoresizingMask(bar, AutoresizingMask::WidthSizable |
                                                       AutoresizingMask::HeightSizable);
        bar->show();
        // The spinner is placed while the window is still 1000 by 640, so it has to be centred
        // again when the bar grows.
        ProgressIndicatorViews::showDVOProgressIndicator(bar, QRectF(0, 0, 40, 40), Qt::white,
                                                         false);
        DVOSpinningProgressIndicator *spinner =
            ProgressIndicatorViews::isExistDVOProgressIndicator(bar);
        QVERIFY(spinner);
        // A double click on the bar's empty area.
        QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {},
                           bar->mapTo(w, QPoint(bar->width() / 2, 20)));
        QVERIFY(w->isInFullScreen());
        // The resize may arrive later through the event loop, so the bar's size is waited for
        // before the spinner's centre is compared.
        QTRY_COMPARE(bar->size(), side->size());
        QCOMPARE(spinner->geometry().center(), bar->rect().center());
        w->toggleFullScreen();
        QVERIFY(!w->isInFullScreen());
        // The bar is a child of the shared window's content view and would otherwise stay there
        // after the slot ends.
        delete bar;
    }
};

VYRO_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
