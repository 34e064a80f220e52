// The login window (empty, and with the service's refusal) and the user popover, drawn
// under Xvfb over the real main window and kept as screenshots. The window's rounded
// corners are a window mask, since there is no compositor.
#include "SignInRig.h"

#include "NetworkModel/UserInfoData.h"
#include "account/UserLoginViewController.h"
#include "account/UserLoginWindow.h"
#include "app/MainViewController.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QLineEdit>

// Drives the sign-in rig through two user-button clicks and checks what each brings up. The rig
// starts, resets and must hold the service key before either test. The first click needs a
// signed-out user: it opens the login window, which two queued steps photograph, fill in and
// close. The second test stores a record and a ticket first, so the same button leads to the
// popover.
class TestAccountShot : public QObject {
    Q_OBJECT
    SignInRig m_rig;

private slots:
    void initTestCase() {
        QVERIFY(m_rig.start());
        m_rig.reset();
        QVERIFY(m_rig.waitForServiceKey());
    }

    void loginWindowEmptyAndWithARefusal() {
        // Both steps fill these by reference. A failed QVERIFY inside a lambda leaves only that
        // lambda, so the names are checked again once the steps have ended.
        QString emptyShot, errorShot;
        ModalSteps steps(
            {[&] {
                 UserLoginWindowController *c = SignInRig::loginWindow();
                 QWidget *w = c->window();
                 QVERIFY(QTest::qWaitForWindowExposed(w));
                 QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
                 // An empty mask contains no point at all, so without this line the corner check
                 // below would pass on an unmasked window.
                 QVERIFY(!w->mask().isEmpty());
                 QVERIFY(!w->mask().contains(QPoint(0, 0)));
                 QVERIFY(w->mask().contains(w->rect().center()));
                 const QImage shot = w->grab().toImage();
                 QCOMPARE(shot.pixelColor(10, w->height() / 2), UserLoginWindow::kBackgroundColor);
                 emptyShot = Screenshot::save(w, QStringLiteral("loginwindow-empty"));
                 c->userNameText()->setText(QStringLiteral("vyro-user"));
                 c->passwordText()->setText(QStringLiteral("wrong-pw"));
                 c->clickLogin();
             },
             [&] {
                 UserLoginWindowController *c = SignInRig::loginWindow();
                 QCOMPARE(c->errorText()->text(), FakeSignIn::WrongPasswordMessage);
                 errorShot = Screenshot::save(c->window(), QStringLiteral("loginwindow-error"));
                 c->clickClose();
             }});
        clickOn(SignInRig::top()->userCenterBtn());
        // Waits for the steps and for the window to be gone, so no login window is left over for
        // the popover test.
        QVERIFY(QTest::qWaitFor([&] { return steps.done() && !SignInRig::loginWindow(); }, 15000));
        QVERIFY(!emptyShot.isEmpty());
        QVERIFY(!errorShot.isEmpty());
    }

    void userPopover() {
        auto record = std::make_shared<UserInfoData>();
        record->setNickname(QStringLiteral("小明"));
        // As after a sign-in of this run: the popover shows the manager's record.
        SignInRig::mgr()->setUserInfo(record);
        CommUtils::saveUserData(record);
        CommUtils::saveUserTicket(QStringLiteral("TK-shot"));
        clickOn(SignInRig::top()->userCenterBtn());
        auto *popover =
            SignInRig::mwc()->mainViewController()->childVCByClass<UserLoginViewController>();
        QVERIFY(popover);
        // Lets pending layout and paint events run before the grabs.
        QTest::qWait(100);
        QVERIFY(!Screenshot::save(SignInRig::mwc()->mainWindow(), QStringLiteral("userpopover"))
                     .isEmpty());
        QVERIFY(!Screenshot::save(popover->view(), QStringLiteral("userpopover-panel")).isEmpty());
    }
};

VYRO_TEST_MAIN(TestAccountShot)
#include "tst_accountshot.moc"
