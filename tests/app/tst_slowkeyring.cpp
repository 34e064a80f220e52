// Signing in while the keyring answers only after seconds, as a locked keyring does while
// its unlock prompt is open: the sign-in is handled and the windows answer clicks and keys
// meanwhile; the keyring holds the sign-in once it has answered.
#include "SignInRig.h"

#include "account/UserLoginViewController.h"
#include "app/MainViewController.h"
#include "app/TopPanelView.h"
#include "search/SearchViewTextField.h"
#include "support/PointerEvents.h"
#include "support/ProcessRunner.h"
#include "support/SlowKeyringBus.h"
#include "support/TempHome.h"

#include <QLineEdit>

namespace {
UserLoginViewController *popoverAfterSignIn() {
    return SignInRig::mwc()->mainViewController()->childVCByClass<UserLoginViewController>();
}
void typeThroughTheWindow(QLineEdit *field, const QString &text) {
    PointerEvents::clickThroughWindow(field);
    for (const QChar c : text)
        QTest::keyClick(field->window()->windowHandle(), char(c.unicode()));
}
} // namespace

class TestSlowKeyring : public QObject {
    Q_OBJECT
    SlowKeyringBus m_keyring;
    SignInRig m_rig;

private slots:
    void initTestCase() {
        // Before the client first reaches the keyring: all of it goes through the slow bus.
        QVERIFY(m_keyring.start());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_keyring.address().toLocal8Bit());
        QVERIFY(m_rig.start());
        m_rig.reset();
        QVERIFY(m_rig.waitForServiceKey());
        QVERIFY(CredentialStore::shared().waitForPendingCalls(30000));
        QVERIFY(CredentialStore::shared().isPersistent());
    }
    void cleanupTestCase() {
        m_keyring.release();
        m_rig.reset();
        QVERIFY(CredentialStore::shared().waitForPendingCalls(30000));
    }

    void theWindowsAnswerWhileTheKeyringIsSlow() {
        m_keyring.hold(6000);
        ModalSteps steps({[] {
            UserLoginWindowController *c = SignInRig::loginWindow();
            typeThroughTheWindow(c->userNameText(), QStringLiteral("xiaoming"));
            typeThroughTheWindow(c->passwordText(), QStringLiteral("right-pw"));
            PointerEvents::clickThroughWindow(c->loginBtn());
        }});
        PointerEvents::clickThroughWindow(SignInRig::top()->userCenterBtn());
        QVERIFY(steps.done());
        // Signed in: the window closed and the popover shows, the keyring not answered yet.
        QTRY_VERIFY_WITH_TIMEOUT(popoverAfterSignIn(), 30000);
        QVERIFY(!SignInRig::loginWindow());
        QVERIFY2(m_keyring.passedCalls() == 0, "the sign-in waited for the keyring");
        QTRY_VERIFY_WITH_TIMEOUT(m_keyring.heldCalls() > 0, 30000);

        // Clicks and keys through the window are handled meanwhile.
        PointerEvents::clickThroughWindow(SignInRig::top()->userCenterBtn());
        QVERIFY(!popoverAfterSignIn());
        SearchViewTextField *field = SignInRig::top()->searchTopPanelView()->textField();
        field->clear();
        typeThroughTheWindow(field, QStringLiteral("abc"));
        QCOMPARE(field->text(), QStringLiteral("abc"));
        QVERIFY2(m_keyring.passedCalls() == 0, "the input waited for the keyring");

        // Once the keyring answers, another process finds the sign-in there.
        m_keyring.release();
        QVERIFY(CredentialStore::shared().waitForPendingCalls(30000));
        QVERIFY(CredentialStore::shared().isPersistent());
        ProcessRunner reader(ProcessRunner::helperPath(QStringLiteral("app_helper_keyring")));
        const ProcessResult read = reader.run({CredentialStore::shared().scope(),
                                               CommUtils::UserTicketKey, UserInfoMgr::PasswordKey});
        QVERIFY2(read.ok(), read.err.constData());
        QCOMPARE(QString::fromUtf8(read.out).split('\n', Qt::SkipEmptyParts),
                 QStringList({"value:" + FakeSignIn::ticketFor(QStringLiteral("xiaoming")),
                              QStringLiteral("value:right-pw")}));
    }
};

VYRO_TEST_MAIN(TestSlowKeyring)
#include "tst_slowkeyring.moc"
