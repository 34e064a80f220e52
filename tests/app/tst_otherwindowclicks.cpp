// A click in another window of the client is at no place of the main window, wherever that
// window lies on screen: the four users of the click monitor (the records popover, the
// search box's drop-down, the user popover, the channel drawer) each take it as a click
// in none of their regions. The popovers and the drop-down close, as on any click outside
// them; the drawer, which closes only on clicks in its window right of it, stays.
// Driven through the windows: F1 opens the help window, which is moved so that its
// "关闭" button lies on screen over the place that counts in the main window, and
// clicked there.
#include "ModalSteps.h"
#include "SearchBoxRig.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/CommUtils.h"
#include "account/PlayRecordViewController.h"
#include "account/UserLoginViewController.h"
#include "app/ContentViewController.h"
#include "app/HomeTopViewController.h"
#include "app/HomeViewController.h"
#include "app/MainWindow.h"
#include "app/SuggestionWindowController.h"
#include "browse/ChannelViewController.h"
#include "platform/CredentialStore.h"
#include "platform/HttpTask.h"
#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QUuid>

#include <functional>

using namespace searchboxrig;

namespace {

// One user of the click monitor: opens its view through the window, tells whether it is
// open, and gives the place on screen that a click in the main window there would not
// close it (the popovers' own middle) or would (the page right of the drawer).
struct MonitorUser {
    std::function<void()> open;
    std::function<bool()> isOpen;
    std::function<QPoint()> spot;
    std::function<void()> close;
};

HomeViewController *home() {
    return mwc()->homeViewController();
}
QPoint middleOnScreen(const QWidget *view) {
    return view->mapToGlobal(view->rect().center());
}
PlayRecordViewController *recordPanel() {
    return mwc()->mainViewController()->childVCByClass<PlayRecordViewController>();
}
UserLoginViewController *userPopover() {
    return mwc()->mainViewController()->childVCByClass<UserLoginViewController>();
}
bool drawerIn() {
    return home()->channelVC() && !home()->isAnimating();
}

const MonitorUser kRecords{[] { clickAt(mwc()->topViewController()->playRecordBtn()); },
                           [] { return recordPanel() != nullptr; },
                           [] { return middleOnScreen(recordPanel()->view()); },
                           [] {
                               if (recordPanel())
                                   recordPanel()->close();
                           }};
const MonitorUser kSearchBox{[] {
                                 box()->setKeyWords(QString());
                                 clickAt(field()); // an empty field opens history and hot words
                             },
                             [] { return dropDown() != nullptr; },
                             [] { return middleOnScreen(dropDown()->view()); },
                             [] { SearchFlexPanelViewController::closeDropDown(); }};
const MonitorUser kUserPopover{[] { clickAt(mwc()->topViewController()->userCenterBtn()); },
                               [] { return userPopover() != nullptr; },
                               [] { return middleOnScreen(userPopover()->view()); },
                               [] {
                                   if (userPopover())
                                       userPopover()->dismiss();
                               }};
const MonitorUser kDrawer{[] {
                              clickAt(home()->homeTopVC()->spreadButton());
                              (void)QTest::qWaitFor(drawerIn, 5000);
                          },
                          drawerIn, // a retract starts the slide out at once
                          [] {
                              // The page right of the drawer, half-way down it: a click there in
                              // the main window retracts it.
                              const QWidget *panel = home()->channelVC()->view();
                              return panel->mapToGlobal(
                                  QPoint(panel->width() + 100, panel->height() / 2));
                          },
                          [] {
                              if (home()->channelVC())
                                  home()->channelDidRetract(home()->channelVC());
                              (void)QTest::qWaitFor([] { return !home()->channelVC(); }, 5000);
                          }};

} // namespace

Q_DECLARE_METATYPE(MonitorUser)

class TestOtherWindowClicks : public QObject {
    Q_OBJECT
    FakeService m_service;

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(m_service.start());
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(m_service);
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        // Signed in by an earlier run: the user button opens the popover.
        CredentialStore::shared().setScope(QUuid::createUuid().toString(QUuid::WithoutBraces));
        CommUtils::saveUserTicket(QStringLiteral("TK-earlier"));
        mwc()->mainWindow()->makeKeyAndOrderFront();
        QVERIFY(QTest::qWaitForWindowActive(mwc()->mainWindow()));
    }
    void cleanupTestCase() {
        CommUtils::saveUserTicket(std::nullopt);
        QVERIFY(CredentialStore::shared().waitForPendingCalls(30000));
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
    }

    void aClickInAnotherWindowIsInNoRegionOfTheMainWindow_data() {
        QTest::addColumn<MonitorUser>("user");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("records popover") << kRecords << false;
        QTest::newRow("search box's drop-down") << kSearchBox << false;
        QTest::newRow("user popover") << kUserPopover << false;
        QTest::newRow("channel drawer") << kDrawer << true;
    }
    void aClickInAnotherWindowIsInNoRegionOfTheMainWindow() {
        QFETCH(MonitorUser, user);
        QFETCH(bool, staysOpen);
        mwc()->contentViewController()->switchHomeViewController();
        user.open();
        QVERIFY(user.isOpen());
        const QPoint spot = user.spot();

        ModalSteps help({[&] {
            auto *window = mwc()->childWCByClass<SuggestionWindowController>();
            QVERIFY(window);
            // The close button takes clicks once the messages are in.
            (void)QTest::qWaitFor(
                [window] {
                    return !ProgressIndicatorViews::isExistProgressIndicator(
                        window->suggestionView());
                },
                5000);
            QWidget *w = window->window();
            QPushButton *close = window->okBtn();
            w->move(w->pos() + spot - middleOnScreen(close));
            PointerEvents::clickThroughWindow(close);
        }});
        QTest::keyClick(mwc()->mainWindow()->windowHandle(), Qt::Key_F1);
        QVERIFY(help.done());
        QVERIFY(!mwc()->childWCByClass<SuggestionWindowController>());
        const bool open = user.isOpen();
        user.close();
        QCOMPARE(open, staysOpen);
    }
};

VYRO_TEST_MAIN(TestOtherWindowClicks)
#include "tst_otherwindowclicks.moc"
