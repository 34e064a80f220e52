// What the account screens' tests share: the real main window against the fake service
// with its sign-in endpoints (the certificate pinned in the bundle), the real keyring,
// and steps run inside the login window's modal runs as each run starts.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/CommUtils.h"
#include "account/UserInfoMgr.h"
#include "account/UserLoginWindowController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/TopViewController.h"
#include "platform/CredentialStore.h"
#include "platform/SystemOpener.h"
#include "support/FakeSignIn.h"
#include "uikit/ModalRunner.h"

#include "ModalSteps.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>

class SignInRig {
public:
    FakeService fake;
    QTemporaryDir bundle;
    std::unique_ptr<FakeSignIn> signIn;

    static MainWindowController *mwc() { return MainWindowController::singleton(); }
    static TopViewController *top() { return mwc()->topViewController(); }
    static UserInfoMgr *mgr() { return UserInfoMgr::singleton(); }
    static UserLoginWindowController *loginWindow() {
        return mwc()->childWCByClass<UserLoginWindowController>();
    }
    QString webPage(const QString &page) const { return fake.baseUrl().toString() + page; }

    // Everything up to the shown main window; false when a part could not start.
    bool start() {
        if (!bundle.isValid() || !fake.start())
            return false;
        MacJsonHttpOperationConfig::singleton().setBase_url(fake.baseUrl().toString());
        CredentialStore::shared().setScope(QUuid::createUuid().toString(QUuid::WithoutBraces));
        const TestCertificate certificate =
            RsaTestKeys::makeCertificate(bundle.path(), QStringLiteral("service"));
        if (!certificate.isValid())
            return false;
        signIn = std::make_unique<FakeSignIn>(certificate);
        if (!signIn->writeServiceConfig(bundle.path(), fake.baseUrl().toString() + "/"))
            return false;
        qputenv("VYROTV_BUNDLE_DIR", bundle.path().toLocal8Bit());
        signIn->install(fake);
        SystemOpener::setRecording(true);
        QApplication::setQuitOnLastWindowClosed(false);
        mwc()->mainWindow()->show();
        return QTest::qWaitForWindowExposed(mwc()->mainWindow());
    }

    // Signed out, nothing saved, the service's routes as installed.
    void reset() {
        signIn->install(fake);
        signIn->setPassword(QStringLiteral("right-pw"));
        signIn->setAvatar({});
        signIn->setLoginDelay(0);
        signIn->clearDecryptedPasswords();
        fake.clearLog();
        CommUtils::saveUserTicket(std::nullopt);
        CommUtils::saveUserData(nullptr);
        mgr()->setUserInfo(nullptr);
        mgr()->setUserName(QString());
        mgr()->setPassword(QString());
        mgr()->setAutoLogin(true);
        SystemOpener::clearRecordedCalls();
    }

    // The manager holds this service's key, asking for it again when it does not (at
    // start-up, or after a test took it away); false when it does not come.
    bool waitForServiceKey() {
        const auto hasKey = [this] { return mgr()->getRSAKey() == signIn->certificate().pem; };
        if (hasKey())
            return true;
        mgr()->loadData();
        const bool arrived = QTest::qWaitFor(hasKey, 5000);
        fake.clearLog();
        return arrived;
    }
};

// A click as the pointer makes it: press and release in the middle of the widget.
inline void clickOn(QWidget *widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}
