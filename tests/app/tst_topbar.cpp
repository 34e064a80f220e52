// The top bar: the browse/player switch, the record, user and home buttons (a double
// click acts once), the window buttons' hover look, the menu and the drag strip.
#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/RestObjectMapping.h"
#include "NetworkModel/CommUtils.h"
#include "account/PlayRecordViewController.h"
#include "account/UserLoginViewController.h"
#include "account/UserLoginWindowController.h"
#include "app/ContentViewController.h"
#include "app/HomeTopLayout.h"
#include "app/HomeTopListView.h"
#include "app/HomeViewController.h"
#include "app/MainViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/TopViewController.h"
#include "browse/ChannelMinor.h"
#include "browse/TemplateViewController.h"
#include "platform/CredentialStore.h"
#include "support/PointerEvents.h"
#include "support/TempHome.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/ModalRunner.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QUuid>

// Drives the singleton main window with synthetic mouse events and direct calls, then reads the
// result from its controllers and widgets. The small helpers fetch the current objects anew at
// each use. Qt Test runs the cases in declaration order on the same window, so page, switch and
// sign-in state carry over, and several cases put back what they changed. The drag arithmetic is
// tested apart, on its own accumulator with a data table, whose lists of points need the metatype
// declared here.
Q_DECLARE_METATYPE(QList<QPointF>)

namespace {
MainWindowController *mainController() {
    return MainWindowController::singleton();
}
TopViewController *top() {
    return mainController()->topViewController();
}
ContentViewController *pages() {
    return mainController()->contentViewController();
}
// Tag 0 is browse and tag 1 the player. The selected side is the disabled one, so the cases read
// the selection from isEnabled().
BaseButton *switchButton(int tag) {
    return top()->topSwitchView()->buttonByType(tag);
}
// A click as the pointer makes it: press and release in the middle of the button.
void click(QWidget *button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}
using PointerEvents::doubleClick;
// Compares pixels through QImage, because QPixmap has no equality operator.
bool sameImage(const QPixmap &a, const char *name) {
    return a.toImage() == ImageRegistry::shared().imageNamed(QString::fromLatin1(name)).toImage();
}
} // namespace

class TestTopBar : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other cases, which need an exposed window for their clicks and
    // visibility checks. A later case closes that window and reopens it, so closing the last
    // window must not quit the application.
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        mainController()->mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainController()->mainWindow()));
    }

    // Holds only while no other case has switched pages, so it has to stay the first one.
    void browseIsSelectedAtLaunch() {
        QVERIFY(!switchButton(0)->isEnabled());
        QVERIFY(switchButton(1)->isEnabled());
        QCOMPARE(pages()->currentViewController(), 0);
    }

    void switchShowsThePlayerAndBrowseStepsBack() {
        // Search is page 2. Entering the player from there tells a step back (2) from a jump to
        // the home page (0).
        pages()->switchSearchViewController();
        click(switchButton(1));
        QCOMPARE(pages()->currentViewController(), 1);
        QVERIFY(!switchButton(1)->isEnabled());
        QVERIFY(switchButton(0)->isEnabled());
        // The selected button is drawn on top.
        QCOMPARE(top()->topSwitchView()->buttons().last(), switchButton(1));
        // Browse is a step back, not a home button.
        click(switchButton(0));
        QCOMPARE(pages()->currentViewController(), 2);
        QVERIFY(!switchButton(0)->isEnabled());
        // Setting the switch from code tells nobody.
        top()->switchPlay();
        QCOMPARE(pages()->currentViewController(), 2);
        // Puts the switch back in line with the page shown, since switchPlay() moved the mark
        // alone.
        top()->switchLibrary();
    }

    void switchLooks() {
        BaseButton *browse = switchButton(0);
        QVERIFY(sameImage(browse->cell()->disableImage(), "TopSwitchDis"));
        QVERIFY(sameImage(browse->cell()->hoverImage(), "TopSwitchHov"));
        QCOMPARE(browse->cell()->attributedTitle.foregroundColor, QColor(85, 85, 85));
        QCOMPARE(browse->cell()->hoverTitle().foregroundColor, QColor(Qt::black));
        // Disabled means selected here, so this title is black like the hovered one and not grey
        // like the idle one.
        QCOMPARE(browse->cell()->disableTitle().foregroundColor, QColor(Qt::black));
    }

    // Starts on the third channel with the player tab in front, so the page, the switch and the
    // selected channel all have to change for the checks to pass.
    void homeButtonOpensTheFirstChannelOnceOnADoubleClick() {
        HomeViewController *home = mainController()->homeViewController();
        // A channel list, and the user on the third channel's page in the player tab.
        const auto list = ChannelMinor::restObjectMapping()
                              ->mapData(R"({"err_code":200,"err_msg":"","data":[
                                  {"type":0,"channelId":11,"channelName":"推荐"},
                                  {"type":0,"channelId":22,"channelName":"电影"},
                                  {"type":0,"channelId":33,"channelName":"综艺"}]})")
                              .as<ChannelMinor>();
        QVERIFY(list);
        // The parsed list goes straight to the home controller, so no request is involved. Index 2
        // below is channel 33, index 0 is channel 11.
        home->process(list);
        home->homeTopVC(home->homeTopVC(), list->items()->objectAtIndex(2));
        QCOMPARE(home->selectedChannelIndex(), 2);
        // A QPointer turns null if the home controller destroys this page, so the later comparison
        // with the new page never reads a dangling pointer.
        const QPointer<CocoaBaseViewController> thirdPage = home->templateViewController();
        QCOMPARE(qobject_cast<TemplateViewController *>(thirdPage)->channelId(), 33);
        pages()->switchPlayerViewController();
        top()->switchPlay();

        int actions = 0;
        connect(top()->homeBtn(), &BaseButton::singleClicked, this, [&actions] { ++actions; });
        doubleClick(top()->homeBtn());
        // The counting lambda refers to a local variable, so it has to be disconnected before the
        // case ends. Passing this drops only the connections whose receiver is the test object.
        top()->homeBtn()->disconnect(this);
        QCOMPARE(actions, 1);
        QCOMPARE(pages()->currentViewController(), 0);
        QVERIFY(!switchButton(0)->isEnabled());
        // A new page of the first channel, marked in the bar.
        QCOMPARE(home->selectedChannelIndex(), 0);
        auto *page = qobject_cast<TemplateViewController *>(home->templateViewController());
        QVERIFY(page);
        QVERIFY(page != thirdPage);
        QCOMPARE(page->channelId(), 11);
        HomeTopListView *bar = home->homeTopVC()->listView();
        const QRectF first = DesignGeometry::frame(bar->buttons().first());
        // Retried until it matches, so the mark may take a moment to reach its place under the
        // first button.
        QTRY_COMPARE(DesignGeometry::frame(bar->slideView()).x(),
                     std::round(HomeTopLayout::slideX(first, bar->slideView()->width())));
    }

    // The popover's existence as a child controller is the open state. The sequence is click
    // (open), double click (closed), click (open), click (closed); if a double click counted
    // twice, it would close and reopen the popover and the check after it would fail.
    void recordButtonTogglesItsPopover() {
        MainViewController *main = mainController()->mainViewController();
        click(top()->playRecordBtn());
        PlayRecordViewController *popover = main->childVCByClass<PlayRecordViewController>();
        QVERIFY(popover);
        QVERIFY(popover->view()->isVisible());
        // Under the record button.
        const QPoint buttonBottom =
            top()->playRecordBtn()->mapTo(main->view(), QPoint(top()->playRecordBtn()->width() / 2,
                                                               top()->playRecordBtn()->height()));
        QVERIFY(popover->view()->geometry().top() >= buttonBottom.y());
        // The probe point is at the button's horizontal centre, one pixel below the popover's top
        // edge, so the popover has to span the button's middle.
        QVERIFY(popover->view()->geometry().contains(
            QPoint(buttonBottom.x(), popover->view()->y() + 1)));
        // A double click opens and closes nothing more.
        doubleClick(top()->playRecordBtn());
        QVERIFY(!main->childVCByClass<PlayRecordViewController>());
        click(top()->playRecordBtn());
        QVERIFY(main->childVCByClass<PlayRecordViewController>());
        click(top()->playRecordBtn());
        QVERIFY(!main->childVCByClass<PlayRecordViewController>());
    }

    void userButtonSignedOutOpensTheLoginWindow() {
        // Signed out whatever other tests keep in the keyring meanwhile.
        CredentialStore::shared().setScope(QUuid::createUuid().toString(QUuid::WithoutBraces));
        bool loginShown = false;
        // The click below does not return while the login window runs modally, so the check is
        // queued beforehand and fires inside the modal loop. Closing the window there is what lets
        // the click return.
        QTimer::singleShot(0, [&loginShown] {
            auto *login = mainController()->childWCByClass<UserLoginWindowController>();
            loginShown = login && ModalRunner::shared().modalWindow() == login->window();
            if (login)
                login->clickClose();
        });
        click(top()->userCenterBtn());
        QVERIFY(loginShown);
        QVERIFY(!mainController()->childWCByClass<UserLoginWindowController>());
        // No modal run may be left behind, or later cases would click into a blocked window.
        QCOMPARE(ModalRunner::shared().runCount(), 0);
    }

    void userButtonSignedInTogglesTheUserPopover() {
        CredentialStore::shared().setScope(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The saved ticket is what makes the button take the user as signed in: the popover opens
        // and no modal run starts.
        CommUtils::saveUserTicket(QStringLiteral("ticket-1"));
        MainViewController *main = mainController()->mainViewController();
        click(top()->userCenterBtn());
        QVERIFY(main->childVCByClass<UserLoginViewController>());
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        click(top()->userCenterBtn());
        QVERIFY(!main->childVCByClass<UserLoginViewController>());
        // Takes the ticket away again, so that it does not leak into later cases.
        CommUtils::saveUserTicket(std::nullopt);
    }

    void windowButtonsHoverTogetherAndCloseKeepsTheApp() {
        TopSystemView *system = top()->topSystemView();
        QVERIFY(!system->maxButton()->isEnabled());
        QVERIFY(sameImage(system->maxButton()->cell()->disableImage(), "CommonButtonDis"));
        QVERIFY(sameImage(system->closeButton()->image(), "CloseButtonNor"));
        // The pointer enters the group, not one button, yet both close and minimize change their
        // look.
        system->mouseEntered();
        QVERIFY(sameImage(system->closeButton()->image(), "CloseButtonHov"));
        QVERIFY(sameImage(system->minButton()->image(), "MinButtonHov"));
        click(system->closeButton());
        QVERIFY(!mainController()->mainWindow()->isVisible());
        // No leave event was sent: closing the window has to reset the hover look itself, or the
        // buttons would still look hovered after reopening.
        QVERIFY(sameImage(system->closeButton()->image(), "CloseButtonNor"));
        QVERIFY(sameImage(system->minButton()->image(), "MinButtonNor"));
        // reopen() has to bring the window back both from closed, here, and from minimized, at the
        // end.
        QVERIFY(mainController()->reopen());
        QVERIFY(mainController()->mainWindow()->isVisible());
        click(system->minButton());
        QVERIFY(mainController()->mainWindow()->isMiniaturized());
        QVERIFY(mainController()->reopen());
    }

    void menuHasTheThreeActionsAndQuit() {
        QMenu *menu = top()->applicationMenu();
        QStringList titles;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                titles << a->text();
        QCOMPARE(titles.size(), 4);
        // Index 2 counts separators as well, unlike the titles collected above.
        QCOMPARE(menu->actions().at(2)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
        QCOMPARE(menu->actions().last()->shortcut(), QKeySequence(QKeySequence::Quit));
        menu->actions().at(2)->trigger();
        QVERIFY(mainController()->mainWindow()->isMiniaturized());
        mainController()->reopen();
    }

    // Each row pairs pointer moves with the step expected after each of them, so both lists need
    // the same length.
    void dragStepsAddUp_data() {
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<QList<QPointF>>("steps"); // (0,0) = no step
        // The whole sum is handed out, fraction included: 0.4 + 0.7 gives 1.1, not 1.
        QTest::newRow("0.4 then 0.7 in x moves 1.1 at the second")
            << QList<QPointF>{{0.4, 0}, {0.7, 0}} << QList<QPointF>{{0, 0}, {1.1, 0}};
        QTest::newRow("a whole point moves at once")
            << QList<QPointF>{{0, -3}} << QList<QPointF>{{0, -3}};
        // After the second move x is 0.5 + 0.2 = 0.7 and y is 0.5 + 0.6 = 1.1. Only y has reached
        // one, but both are released together.
        QTest::newRow("y reaching one takes x along")
            << QList<QPointF>{{0.5, 0.5}, {0.2, 0.6}} << QList<QPointF>{{0, 0}, {0.7, 1.1}};
        // Signed sums are 0.8, 0 and 0.9, so none reaches one. Adding up distances instead would
        // give 1.6 at the second move and a false step.
        QTest::newRow("back and forth cancels") << QList<QPointF>{{0.8, 0}, {-0.8, 0}, {0.9, 0}}
                                                << QList<QPointF>{{0, 0}, {0, 0}, {0, 0}};
    }
    void dragStepsAddUp() {
        QFETCH(QList<QPointF>, moves);
        QFETCH(QList<QPointF>, steps);
        // A fresh accumulator for each row, so no remainder passes from one row to the next.
        TopDragView::Accumulator acc;
        for (int i = 0; i < moves.size(); ++i) {
            const auto step = acc.add(moves[i]);
            const QPointF got = step.value_or(QPointF());
            // One is added to both sides because qFuzzyCompare does not work against zero. An
            // absent step was turned into (0,0) above.
            QVERIFY2(qFuzzyCompare(got.x() + 1, steps[i].x() + 1) &&
                         qFuzzyCompare(got.y() + 1, steps[i].y() + 1),
                     qPrintable(QStringLiteral("move %1").arg(i)));
        }
    }

    void dragStripMovesTheWindowButNotInFullScreen() {
        MainWindow *w = mainController()->mainWindow();
        TopDragView *drag = top()->topDragView();
        w->move(100, 100);
        // Read back and not assumed to be (100, 100), since the window system may place the window
        // elsewhere.
        const QPoint start = w->pos();
        drag->beginDrag(QPointF(500, 20));
        drag->dragTo(QPointF(500.4, 20));
        QCOMPARE(w->pos(), start);
        // From the start of the drag this is 30.4 across and 25 down. The earlier 0.4 was held
        // back, and the window ends up 30 and 25 away in whole pixels.
        drag->dragTo(QPointF(530.4, 45));
        drag->endDrag();
        QCOMPARE(w->pos(), start + QPoint(30, 25));
        drag->dragTo(QPointF(600, 100)); // released: stays
        QCOMPARE(w->pos(), start + QPoint(30, 25));

        // In full screen a drag of 50 points each way must leave the position alone. The second
        // toggle restores the normal window.
        w->toggleFullScreen();
        const QPoint fullScreenPos = w->pos();
        drag->beginDrag(QPointF(10, 10));
        drag->dragTo(QPointF(60, 60));
        drag->endDrag();
        QCOMPARE(w->pos(), fullScreenPos);
        w->toggleFullScreen();
    }
};

VYRO_TEST_MAIN(TestTopBar)
#include "tst_topbar.moc"
