// Signing in through the real main window against the fake service and the keyring: the
// user button, the login window's form rules and its modal runs (each answer ends the
// run, a window that stays open runs again), refusals, failures and late answers, a
// sign-in the client cannot encrypt and its retry, the popover and sign-out, and the
// sign-in without window at start-up.
#include "SignInRig.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/UserInfoData.h"
#include "account/UserLoginViewController.h"
#include "account/UserLoginWindow.h"
#include "app/ContentViewController.h"
#include "app/MainViewController.h"
#include "support/PointerEvents.h"
#include "support/PosterRenderer.h"
#include "support/TempHome.h"
#include "uikit/DefaultModeScheduler.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MaskView.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

Q_DECLARE_METATYPE(FakeResponse)

namespace {
MainViewController *root() {
    return SignInRig::mwc()->mainViewController();
}
UserLoginViewController *popover() {
    return root()->childVCByClass<UserLoginViewController>();
}
BaseButton *userButton() {
    return SignInRig::top()->userCenterBtn();
}
QImage buttonPicture() {
    return userButton()->cell()->image.toImage();
}
QImage namedPicture(const QString &name) {
    return ImageRegistry::shared().imageNamed(name).toImage();
}
QList<SystemOpener::Call> opened(const QStringList &urls) {
    QList<SystemOpener::Call> calls;
    for (const QString &url : urls)
        calls << SystemOpener::Call{SystemOpener::Call::Kind::Url, url};
    return calls;
}
// Types into a field key by key, as the user does (the length limit applies); text the
// test's keyboard has no keys for is entered as input would be.
void type(QLineEdit *field, const QString &text) {
    field->clear();
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(field, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
// Clicks into a field and types plain ASCII text, key by key, through its window.
void typeThroughWindow(QLineEdit *field, const QString &text) {
    PointerEvents::clickThroughWindow(field);
    for (const QChar c : text)
        QTest::keyClick(field->window()->windowHandle(), char(c.unicode()));
}
} // namespace

class TestSignIn : public QObject {
    Q_OBJECT
    SignInRig m_rig;

    bool loginRequested(int count = 1) {
        return m_rig.fake.waitForRequests(FakeSignIn::LoginPath, count, 5000);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_rig.start());
        m_rig.fake.route(
            "GET", "/avatar.png",
            FakeResponse::bytes(PosterRenderer::solidPng(QSize(40, 40), Qt::red), "image/png"));
    }
    void init() {
        QVERIFY(QTest::qWaitFor([] { return !SignInRig::mgr()->isRequestAutoLogin(); }, 5000));
        m_rig.reset();
        QVERIFY(m_rig.waitForServiceKey());
        userButton()->setImage(
            ImageRegistry::shared().imageNamed(UserLoginViewController::DefaultIconImage));
    }
    void cleanup() {
        if (UserLoginWindowController *window = SignInRig::loginWindow())
            window->closeLoginWindow();
        if (UserLoginViewController *open = popover())
            open->handlePointContain(QPointF(-1000, -1000));
    }

    // The form: length limits, Tab between the fields, Enter only in the password field,
    // empty fields refused, the tick saving the setting at once, the two web pages.
    void formRules() {
        bool checked = false;
        ModalSteps steps({[&] {
            UserLoginWindowController *c = SignInRig::loginWindow();
            QVERIFY(c);
            QWidget *w = c->window();
            QVERIFY(w->isVisible());
            const QPoint offCentre =
                w->geometry().center() - SignInRig::mwc()->mainWindow()->frameGeometry().center();
            QVERIFY(offCentre.manhattanLength() <= 2);
            QCOMPARE(c->passwordText()->echoMode(), QLineEdit::Password);

            type(c->userNameText(), QString(51, 'a'));
            QCOMPARE(c->userNameText()->text(), QString(50, 'a'));
            type(c->passwordText(), QString(37, 'b'));
            QCOMPARE(c->passwordText()->text(), QString(36, 'b'));

            c->userNameText()->clear();
            clickOn(c->loginBtn());
            QCOMPARE(c->errorText()->text(), UserLoginWindowController::EmptyFieldsTip);
            type(c->userNameText(), QStringLiteral("小明"));
            c->passwordText()->clear();
            clickOn(c->loginBtn());
            QCOMPARE(c->errorText()->text(), UserLoginWindowController::EmptyFieldsTip);

            c->userNameText()->setFocus();
            QTest::keyClick(c->userNameText(), Qt::Key_Tab);
            QCOMPARE(w->focusWidget(), c->passwordText());
            QTest::keyClick(c->passwordText(), Qt::Key_Tab);
            QCOMPARE(w->focusWidget(), c->userNameText());
            QCOMPARE(c->userNameText()->cursorPosition(), 2);
            QVERIFY(!c->userNameText()->hasSelectedText());

            c->passwordText()->setText(QStringLiteral("right-pw"));
            QTest::keyClick(c->userNameText(), Qt::Key_Return);
            QTest::qWait(300);
            QCOMPARE(m_rig.fake.requestCount(FakeSignIn::LoginPath), 0);
            QVERIFY(c->userNameText()->isEnabled());

            QVERIFY(c->hookImageView()->isVisibleTo(w)); // automatic sign-in is on
            clickOn(c->autoLoginBtn());
            QVERIFY(!c->hookImageView()->isVisibleTo(w));
            QCOMPARE(UserDefaults::standardUserDefaults().integerForKey(UserInfoMgr::AutoLoginKey),
                     UserInfoMgr::AutoLoginOff);
            clickOn(c->autoLoginBtn());
            QVERIFY(c->hookImageView()->isVisibleTo(w));
            QVERIFY(SignInRig::mgr()->getAutoLogin());

            // Dragged by its background, the window follows the pointer.
            const QPoint origin = w->pos();
            QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseMove(w, QPoint(35, 25));
            QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(35, 25));
            QCOMPARE(w->pos(), origin + QPoint(30, 20));

            clickOn(c->forgetPasswordBtn());
            QVERIFY(w->isVisible());
            clickOn(c->registerBtn()); // opens its page and closes the window
            checked = true;
        }});
        clickOn(userButton());
        QVERIFY(checked);
        QCOMPARE(SystemOpener::recordedCalls(),
                 opened({m_rig.webPage("/account/findPwd"), m_rig.webPage("/account/login")}));
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        QVERIFY(!SignInRig::loginWindow());
        QCOMPARE(m_rig.fake.requestCount(FakeSignIn::LoginPath), 0);
    }

    // The window opens with the manager's user name, its password only while automatic
    // sign-in is on, and the tick shown only then.
    void theFormIsFilledFromTheManager_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<QString>("password"); // the field's
        QTest::newRow("automatic sign-in on") << "小明" << true << "saved-pw";
        QTest::newRow("automatic sign-in off") << "小明" << false << "";
        QTest::newRow("nothing saved") << "" << true << "";
    }
    void theFormIsFilledFromTheManager() {
        QFETCH(QString, name);
        QFETCH(bool, autoLogin);
        QFETCH(QString, password);
        SignInRig::mgr()->setUserName(name);
        SignInRig::mgr()->setPassword(name.isEmpty() ? QString() : QStringLiteral("saved-pw"));
        SignInRig::mgr()->setAutoLogin(autoLogin);
        QString shownName, shownPassword;
        bool tick = !autoLogin;
        ModalSteps steps({[&] {
            UserLoginWindowController *c = SignInRig::loginWindow();
            QVERIFY(c);
            shownName = c->userNameText()->text();
            shownPassword = c->passwordText()->text();
            tick = c->hookImageView()->isVisibleTo(c->window());
            c->closeLoginWindow();
        }});
        clickOn(userButton());
        QVERIFY(steps.done());
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        QCOMPARE(shownName, name);
        QCOMPARE(shownPassword, password);
        QCOMPARE(tick, autoLogin);
        QCOMPARE(m_rig.fake.requestCount(FakeSignIn::LoginPath), 0);
    }

    // A refusal ends the modal run, is handled at once (the window's first answer) while
    // the window stays on screen and modal, and the window runs again; the next answer is
    // handled 0.8 s after it arrived. The success stores everything, turns automatic
    // sign-in on though the tick was off, closes the window and opens the popover.
    void refusalThenSuccess() {
        m_rig.signIn->setAvatar(QStringLiteral("${SERVICE}/avatar.png"));
        qint64 popoverAt = -1;
        ModalSteps *stepsPtr = nullptr;
        ModalSteps steps(
            {[&] {
                 UserLoginWindowController *c = SignInRig::loginWindow();
                 QVERIFY(c);
                 clickOn(c->autoLoginBtn()); // tick off
                 type(c->userNameText(), QStringLiteral("小明"));
                 type(c->passwordText(), QStringLiteral("wrong-pw"));
                 QTest::keyClick(c->passwordText(), Qt::Key_Return);
                 QWidget *content = c->loginWindow()->contentView();
                 QVERIFY(ProgressIndicatorViews::isExistProgressIndicator(content));
                 QVERIFY(MaskView::isExistMask(content));
                 QVERIFY(!c->userNameText()->isEnabled() && !c->passwordText()->isEnabled());
             },
             [&] {
                 UserLoginWindowController *c = SignInRig::loginWindow();
                 QVERIFY(c);
                 QCOMPARE(c->errorText()->text(), FakeSignIn::WrongPasswordMessage);
                 QCOMPARE(c->errorText()->palette().color(QPalette::WindowText),
                          UserLoginWindowController::kTipColor);
                 QCOMPARE(c->errorText()->textFormat(), Qt::PlainText);
                 QCOMPARE(c->userNameText()->text(), QStringLiteral("小明"));
                 QCOMPARE(c->passwordText()->text(), QStringLiteral("wrong-pw"));
                 QVERIFY(c->userNameText()->isEnabled() && c->passwordText()->isEnabled());
                 QVERIFY(!ProgressIndicatorViews::isExistProgressIndicator(
                     c->loginWindow()->contentView()));
                 QCOMPARE(QGuiApplication::modalWindow(), c->window()->windowHandle());
                 c->passwordText()->setText(QStringLiteral("right-pw"));
                 clickOn(c->loginBtn());
                 // Handled 0.8 s after it arrives: note when the popover appears.
                 auto *poll = new QTimer(stepsPtr);
                 connect(poll, &QTimer::timeout, poll, [&popoverAt, poll, stepsPtr] {
                     if (popover()) {
                         popoverAt = stepsPtr->now();
                         poll->stop();
                     }
                 });
                 poll->start(10);
             }});
        stepsPtr = &steps;
        clickOn(userButton());
        QVERIFY(QTest::qWaitFor([&] { return popoverAt >= 0; }, 15000));
        QCOMPARE(steps.started.size(), 2);
        QCOMPARE(steps.ended.size(), 2);
        QVERIFY2(steps.started[1] - steps.ended[0] < 700, "the first answer waited");
        QVERIFY2(popoverAt - steps.ended[1] >= 700, "a later answer was not held 0.8 s");

        const QString ticket = FakeSignIn::ticketFor(QStringLiteral("小明"));
        QCOMPARE(m_rig.signIn->decryptedPasswords(),
                 (QList<std::optional<QByteArray>>{"wrong-pw", "right-pw"}));
        QCOMPARE(CommUtils::getUserTicket(), ticket);
        QCOMPARE(CommUtils::getUserInfo()->nickname(), QStringLiteral("小明"));
        QCOMPARE(SignInRig::mgr()->getUserInfo()->ticket(), ticket);
        QCOMPARE(UserDefaults::standardUserDefaults().integerForKey(UserInfoMgr::AutoLoginKey),
                 UserInfoMgr::AutoLoginOn);
        QCOMPARE(UserDefaults::standardUserDefaults().stringForKey(UserInfoMgr::UserNameKey),
                 QStringLiteral("小明"));
        QCOMPARE(CredentialStore::shared().value(UserInfoMgr::PasswordKey),
                 QStringLiteral("right-pw"));
        QVERIFY(!SignInRig::loginWindow());
        QCOMPARE(ModalRunner::shared().runCount(), 0);

        // The popover: 185 left of the button, its top 3 below it, with the nickname.
        UserLoginViewController *p = popover();
        const QRect button(userButton()->mapTo(root()->view(), QPoint(0, 0)), userButton()->size());
        QCOMPARE(p->showBtnFrame(), button);
        QCOMPARE(p->view()->pos(), QPoint(button.x() - 185, button.bottom() + 1 + 3));
        QCOMPARE(p->userNameText()->text(), QStringLiteral("小明"));
        // The avatar reaches the button 1.0 s after the sign-in, as a circle.
        QVERIFY(
            QTest::qWaitFor([] { return buttonPicture().pixelColor(16, 16) == Qt::red; }, 3000));
        QCOMPARE(buttonPicture().pixelColor(0, 0).alpha(), 0);
    }

    // A transport failure or a body that is not JSON: the tip, the form back, a new run;
    // the close button then ends it.
    void failureShowsNetworkError_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("HTTP 500") << FakeResponse::withStatus(500, "oops");
        QTest::newRow("not JSON") << FakeResponse::text("<html>busy</html>");
        QTest::newRow("connection closed") << FakeResponse::json("{}").closeAfterHeaders();
    }
    void failureShowsNetworkError() {
        QFETCH(FakeResponse, answer);
        m_rig.fake.route("POST", FakeSignIn::LoginPath, answer);
        ModalSteps steps({[] {
                              UserLoginWindowController *c = SignInRig::loginWindow();
                              type(c->userNameText(), QStringLiteral("小明"));
                              type(c->passwordText(), QStringLiteral("right-pw"));
                              clickOn(c->loginBtn());
                          },
                          [] {
                              UserLoginWindowController *c = SignInRig::loginWindow();
                              QCOMPARE(c->errorText()->text(),
                                       UserLoginWindowController::NetworkErrorTip);
                              QVERIFY(c->passwordText()->isEnabled());
                              clickOn(c->closeBtn());
                          }});
        clickOn(userButton());
        QVERIFY(QTest::qWaitFor([&] { return steps.done() && !SignInRig::loginWindow(); }, 10000));
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        QVERIFY(!CommUtils::isLogin());
    }

    // An answer that arrives after the user closed the window: a refusal or failure shows
    // nothing and opens nothing; a success still signs in and opens the popover. Closing
    // that popover at once keeps the avatar off the button.
    void answerAfterTheWindowClosed_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("refused") << "wrong-pw" << false << false;
        QTest::newRow("failed") << "right-pw" << true << false;
        QTest::newRow("signed in") << "right-pw" << false << true;
    }
    void answerAfterTheWindowClosed() {
        QFETCH(QString, password);
        QFETCH(bool, fails);
        QFETCH(bool, signsIn);
        m_rig.signIn->setAvatar(QStringLiteral("${SERVICE}/avatar.png"));
        m_rig.signIn->setLoginDelay(600);
        if (fails)
            m_rig.fake.route("POST", FakeSignIn::LoginPath,
                             FakeResponse::withStatus(502).delayed(600));
        ModalSteps steps({[&] {
            UserLoginWindowController *c = SignInRig::loginWindow();
            type(c->userNameText(), QStringLiteral("小明"));
            type(c->passwordText(), password);
            clickOn(c->loginBtn());
            QTest::keyClick(c->window(), Qt::Key_Escape);
        }});
        clickOn(userButton());
        QVERIFY(!SignInRig::loginWindow());
        QVERIFY(loginRequested());
        QTest::qWait(1000);
        if (signsIn)
            QVERIFY(QTest::qWaitFor([] { return popover() != nullptr; }, 3000));
        QCOMPARE(steps.started.size(), 1);
        QCOMPARE(CommUtils::isLogin(), signsIn);
        if (!signsIn) {
            QVERIFY(!popover());
            return;
        }
        // A click outside closes it before the avatar copy is due.
        QWidget *page = SignInRig::mwc()->contentViewController()->view();
        clickOn(page);
        QVERIFY(!popover());
        QTest::qWait(1500);
        QCOMPARE(buttonPicture(), namedPicture(UserLoginViewController::DefaultIconImage));
    }

    // Without a key the client can use, nothing is sent: the tip, and the key asked for
    // again, which is taken while the window runs. That key answer starts no sign-in of
    // its own; the next try in the same window signs in.
    void noUsableKeyThenTheNextTrySignsIn_data() {
        QTest::addColumn<FakeResponse>("keyAnswer");
        QTest::newRow("key request failed") << FakeResponse::withStatus(503);
        const TestCertificate other =
            RsaTestKeys::makeCertificate(m_rig.bundle.path(), QStringLiteral("other"));
        QTest::newRow("not the pinned certificate") << FakeResponse::json(
            QJsonDocument(
                QJsonObject{{"err_code", 200}, {"data", QJsonObject{{"publicKey", other.pem}}}})
                .toJson());
    }
    void noUsableKeyThenTheNextTrySignsIn() {
        QFETCH(FakeResponse, keyAnswer);
        m_rig.fake.route("GET", FakeSignIn::PublicKeyPath, keyAnswer);
        SignInRig::mgr()->loadData();
        QVERIFY(m_rig.fake.waitForRequest(FakeSignIn::PublicKeyPath));
        QTest::qWait(1200); // the start-up key answer is handled
        const QString serviceKey = m_rig.signIn->certificate().pem;
        QVERIFY(SignInRig::mgr()->getRSAKey() != serviceKey);
        m_rig.signIn->install(m_rig.fake); // the service's own key from now on
        m_rig.fake.clearLog();
        bool keyArrived = false;
        ModalSteps steps({[&] {
            UserLoginWindowController *c = SignInRig::loginWindow();
            typeThroughWindow(c->userNameText(), QStringLiteral("xiaoming"));
            typeThroughWindow(c->passwordText(), QStringLiteral("right-pw"));
            PointerEvents::clickThroughWindow(c->loginBtn());
            const bool tipShown =
                c->errorText()->text() == UserLoginWindowController::NetworkErrorTip;
            keyArrived =
                tipShown && c->passwordText()->isEnabled() &&
                QTest::qWaitFor([&] { return SignInRig::mgr()->getRSAKey() == serviceKey; }, 5000);
            if (!keyArrived || SignInRig::mgr()->isRequestAutoLogin() ||
                m_rig.fake.requestCount(FakeSignIn::LoginPath) != 0) {
                PointerEvents::clickThroughWindow(c->closeBtn());
                return;
            }
            PointerEvents::clickThroughWindow(c->loginBtn());
        }});
        PointerEvents::clickThroughWindow(userButton());
        QVERIFY2(keyArrived, "the key asked for again was not taken while the window ran");
        QVERIFY(QTest::qWaitFor([] { return popover() != nullptr; }, 5000));
        QCOMPARE(steps.started.size(), 1);
        QVERIFY(!SignInRig::loginWindow());
        QCOMPARE(m_rig.signIn->decryptedPasswords(),
                 (QList<std::optional<QByteArray>>{"right-pw"}));
        QCOMPARE(CommUtils::getUserTicket(), FakeSignIn::ticketFor(QStringLiteral("xiaoming")));
    }

    // The start-up key answer comes while the login window runs and waits for the run to
    // end. The window, finding no key, asks again and signs in with the key it gets at
    // once; the start-up answer, handled once the window has closed, is older than that
    // key and leaves it in place.
    void aLateStartUpKeyAnswerKeepsTheNewerKey() {
        const TestCertificate earlier =
            RsaTestKeys::makeCertificate(m_rig.bundle.path(), QStringLiteral("earlier"));
        m_rig.fake.route(
            "GET", FakeSignIn::PublicKeyPath,
            FakeResponse::json(
                QJsonDocument(QJsonObject{{"err_code", 200},
                                          {"data", QJsonObject{{"publicKey", earlier.pem}}}})
                    .toJson()));
        const QString serviceKey = m_rig.signIn->certificate().pem;
        DefaultModeScheduler &scheduler = DefaultModeScheduler::shared();
        const int heldBefore = scheduler.pendingCount();
        bool tried = false;
        ModalSteps steps({[&] {
            UserLoginWindowController *c = SignInRig::loginWindow();
            const bool startUpAnswerHeld =
                QTest::qWaitFor([&] { return scheduler.pendingCount() > heldBefore; }, 5000);
            m_rig.signIn->install(m_rig.fake); // the service's key from now on
            typeThroughWindow(c->userNameText(), QStringLiteral("xiaoming"));
            typeThroughWindow(c->passwordText(), QStringLiteral("right-pw"));
            PointerEvents::clickThroughWindow(c->loginBtn()); // no key yet: asks again
            tried =
                startUpAnswerHeld &&
                QTest::qWaitFor([&] { return SignInRig::mgr()->getRSAKey() == serviceKey; }, 5000);
            PointerEvents::clickThroughWindow(tried ? c->loginBtn() : c->closeBtn());
        }});
        SignInRig::mgr()->loadData(); // the start-up key request
        PointerEvents::clickThroughWindow(userButton());
        QVERIFY2(tried, "the start-up answer was not held, or the key asked again did not come");
        QVERIFY(QTest::qWaitFor([] { return popover() != nullptr; }, 5000));
        QTRY_COMPARE(scheduler.pendingCount(), heldBefore);
        QCOMPARE(CommUtils::getUserTicket(), FakeSignIn::ticketFor(QStringLiteral("xiaoming")));
        QCOMPARE(SignInRig::mgr()->getRSAKey(), serviceKey);
    }

    // The popover of a ticket stored by an earlier run: no nickname and the default
    // picture until a sign-in of this run gives a record, whose nickname shows as plain
    // text; clicks inside keep it, a click outside closes it and still reaches its
    // target, the page buttons open their pages and close it, sign-out clears the state.
    void popoverAndSignOut() {
        auto earlier = std::make_shared<UserInfoData>();
        earlier->setNickname(QStringLiteral("早先"));
        earlier->setAvatar(m_rig.fake.baseUrl().toString() + "/avatar.png");
        earlier->setTicket(QStringLiteral("TK-earlier"));
        CommUtils::saveUserData(earlier);
        CommUtils::saveUserTicket(QStringLiteral("TK-earlier"));
        ContentViewController *pages = SignInRig::mwc()->contentViewController();
        pages->switchSearchViewController();

        clickOn(userButton());
        QVERIFY(popover());
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        QCOMPARE(popover()->userNameText()->text(), QString());
        QVERIFY(popover()->iconImageView()->imageURL().isEmpty());
        QCOMPARE(popover()->iconImageView()->image(),
                 namedPicture(UserLoginViewController::DefaultBigIconImage));
        clickOn(userButton());
        QVERIFY(!popover());

        auto record = std::make_shared<UserInfoData>();
        record->setNickname(QStringLiteral("<b>阿花</b>"));
        SignInRig::mgr()->setUserInfo(record);
        clickOn(userButton());
        QCOMPARE(popover()->userNameText()->text(), QStringLiteral("<b>阿花</b>"));
        QCOMPARE(popover()->userNameText()->textFormat(), Qt::PlainText);
        clickOn(popover()->bgImageView());
        QVERIFY(popover());
        clickOn(SignInRig::top()->homeBtn()); // outside: closes, and the home button acts
        QVERIFY(!popover());
        QCOMPARE(pages->currentViewController(), ContentViewController::Home);

        clickOn(userButton());
        clickOn(popover()->userCenterBtn());
        QVERIFY(!popover());
        clickOn(userButton());
        QVERIFY(popover());
        clickOn(popover()->userAccountBtn());
        QVERIFY(!popover());
        QCOMPARE(SystemOpener::recordedCalls(),
                 opened({m_rig.webPage("/my/watch"), m_rig.webPage("/my/setting")}));

        QPixmap avatar(32, 32);
        avatar.fill(Qt::red);
        userButton()->setImage(avatar);
        clickOn(userButton());
        clickOn(popover()->exitBtn());
        QVERIFY(!popover());
        QCOMPARE(buttonPicture(), namedPicture(UserLoginViewController::DefaultIconImage));
        QCOMPARE(CredentialStore::shared().value(CommUtils::UserTicketKey), QStringLiteral(""));
        QVERIFY(!CommUtils::isLogin());
        QVERIFY(CommUtils::getUserInfo()->nickname().isNull());
        QCOMPARE(UserDefaults::standardUserDefaults().integerForKey(UserInfoMgr::AutoLoginKey),
                 UserInfoMgr::AutoLoginOff);
        const auto logout = m_rig.fake.waitForRequest(FakeSignIn::LogoutPath);
        QVERIFY(logout);
        QCOMPARE(logout->queryItem("ticket"), QStringLiteral("TK-earlier"));
    }

    // While the sign-in without window runs, the user button does nothing; afterwards
    // it opens the popover.
    void userButtonWaitsForTheSilentSignIn() {
        SignInRig::mgr()->setUserName(QStringLiteral("小明"));
        SignInRig::mgr()->setPassword(QStringLiteral("right-pw"));
        SignInRig::mgr()->saveData();
        m_rig.signIn->setLoginDelay(800);
        SignInRig::mgr()->loadData();
        QVERIFY(loginRequested());
        QVERIFY(SignInRig::mgr()->isRequestAutoLogin());
        clickOn(userButton());
        QVERIFY(!popover());
        QVERIFY(!SignInRig::loginWindow());
        QVERIFY(QTest::qWaitFor([] { return CommUtils::isLogin(); }, 5000));
        QVERIFY(!SignInRig::mgr()->isRequestAutoLogin());
        clickOn(userButton());
        QVERIFY(popover());
        QCOMPARE(popover()->userNameText()->text(), QStringLiteral("小明"));
        clickOn(userButton());
        QVERIFY(!popover());
    }
};

VYRO_TEST_MAIN(TestSignIn)
#include "tst_signin.moc"
