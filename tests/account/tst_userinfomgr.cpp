// The sign-in manager against the fake service and the real keyring: the start-up key
// request and the sign-in without window it may start (the password decrypts at the
// service to the saved one), the answers handled 0.8 s after they arrive, what a refusal
// or a failure leaves, the avatar on the user button, sign-out with the ticket stored
// before, and where the password is kept.
#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/CommUtils.h"
#include "NetworkModel/UserInfoData.h"
#include "account/UserInfoMgr.h"
#include "platform/CredentialStore.h"
#include "support/FakeSignIn.h"
#include "support/PosterRenderer.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

Q_DECLARE_METATYPE(FakeResponse)

namespace {
// Only the user button: what the manager reaches of the main window.
class ButtonOnly : public MainWindowAccess {
public:
    BaseButton button;
    ButtonOnly() {
        button.resize(32, 32);
        button.setImage(ImageRegistry::shared().imageNamed(QStringLiteral("UserLoginDefaultIcon")));
    }
    QWidget *userCenterBtn() const override { return const_cast<BaseButton *>(&button); }
};

UserInfoMgr *mgr() {
    return UserInfoMgr::singleton();
}
} // namespace

class TestUserInfoMgr : public QObject {
    Q_OBJECT
    FakeService m_fake;
    QTemporaryDir m_bundle;
    std::unique_ptr<FakeSignIn> m_signIn;
    TestCertificate m_otherCertificate;
    ButtonOnly m_access;

    // Saved settings of an earlier run; a null text leaves the entry out.
    static void save(const QVariant &autoLogin, const QString &name, const QString &password) {
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        defaults.setObject(autoLogin, UserInfoMgr::AutoLoginKey);
        defaults.setObject(name.isNull() ? QVariant() : QVariant(name), UserInfoMgr::UserNameKey);
        defaults.synchronize();
        if (password.isNull())
            CredentialStore::shared().remove(UserInfoMgr::PasswordKey);
        else
            CredentialStore::shared().setValue(UserInfoMgr::PasswordKey, password);
    }

    // Starts up and waits until the key answer has been handled: until the manager
    // holds a key, or for the answer delay when no key is to come.
    bool startUp(bool keyComes = true) {
        mgr()->loadData();
        if (!m_fake.waitForRequest(FakeSignIn::PublicKeyPath))
            return false;
        if (keyComes)
            return QTest::qWaitFor([] { return !mgr()->getRSAKey().isEmpty(); }, 5000);
        QTest::qWait(int(UserInfoMgr::kAnswerDelay * 1000) + 300);
        return true;
    }

    QImage buttonPicture() const { return m_access.button.cell()->image.toImage(); }

private slots:
    void initTestCase() {
        QVERIFY(m_bundle.isValid());
        QVERIFY(m_fake.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_fake.baseUrl().toString());
        CredentialStore::shared().setScope(QUuid::createUuid().toString(QUuid::WithoutBraces));
        const TestCertificate certificate =
            RsaTestKeys::makeCertificate(m_bundle.path(), QStringLiteral("service"));
        m_otherCertificate = RsaTestKeys::makeCertificate(m_bundle.path(), QStringLiteral("other"));
        QVERIFY(certificate.isValid() && m_otherCertificate.isValid());
        m_signIn = std::make_unique<FakeSignIn>(certificate);
        QVERIFY(m_signIn->writeServiceConfig(m_bundle.path(), m_fake.baseUrl().toString()));
        qputenv("VYROTV_BUNDLE_DIR", m_bundle.path().toLocal8Bit());
        m_fake.route(
            "GET", "/avatar.png",
            FakeResponse::bytes(PosterRenderer::solidPng(QSize(60, 60), Qt::red), "image/png"));
        m_fake.route(
            "GET", "/slow-avatar.png",
            FakeResponse::bytes(PosterRenderer::solidPng(QSize(60, 60), Qt::blue), "image/png")
                .delayed(1800));
        MainWindowAccess::setShared(&m_access);
    }
    void cleanupTestCase() {
        MainWindowAccess::setShared(nullptr);
        CommUtils::saveUserTicket(std::nullopt);
        CommUtils::saveUserData(nullptr);
        CredentialStore::shared().remove(UserInfoMgr::PasswordKey);
    }
    void init() {
        m_signIn->install(m_fake);
        m_signIn->setPassword(QStringLiteral("pa55-wörd"));
        m_signIn->setAvatar({});
        m_signIn->setLoginDelay(0);
        m_signIn->clearDecryptedPasswords();
        m_fake.clearLog();
        CommUtils::saveUserTicket(std::nullopt);
        CommUtils::saveUserData(nullptr);
        m_access.button.setImage(
            ImageRegistry::shared().imageNamed(QStringLiteral("UserLoginDefaultIcon")));
    }

    // Automatic sign-in is on unless "MyUserInfoAutoLogin" holds 1; it needs a saved
    // user name and a saved password.
    void startUpSignsInOnlyWithSettingAndCredentials_data() {
        QTest::addColumn<QVariant>("autoLogin");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("signsIn");
        const QString pw = QStringLiteral("pa55-wörd");
        QTest::newRow("setting absent: on") << QVariant() << "小明" << pw << true;
        QTest::newRow("0 is not above 0: on") << QVariant(0) << "小明" << pw << true;
        QTest::newRow("2: on") << QVariant(2) << "小明" << pw << true;
        QTest::newRow("1: off") << QVariant(1) << "小明" << pw << false;
        QTest::newRow("empty saved password") << QVariant() << "小明" << QString("") << false;
        QTest::newRow("no saved password") << QVariant() << "小明" << QString() << false;
        QTest::newRow("no saved name") << QVariant() << QString() << pw << false;
    }
    void startUpSignsInOnlyWithSettingAndCredentials() {
        QFETCH(QVariant, autoLogin);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, signsIn);
        save(autoLogin, name, password);
        m_signIn->setLoginDelay(400);
        // Each answer is handled 0.8 s after it arrived: the key's after the start-up...
        QElapsedTimer clock;
        clock.start();
        QVERIFY(startUp());
        QVERIFY2(clock.elapsed() >= 700, qPrintable(QString::number(clock.elapsed())));
        clock.restart();
        QCOMPARE(mgr()->getRSAKey(), m_signIn->certificate().pem);
        QCOMPARE(mgr()->getAutoLogin(), autoLogin != QVariant(1));
        if (!signsIn) {
            QTest::qWait(200);
            QCOMPARE(m_fake.requestCount(FakeSignIn::LoginPath), 0);
            QVERIFY(!mgr()->isRequestAutoLogin());
            return;
        }
        const auto request = m_fake.waitForRequest(FakeSignIn::LoginPath);
        QVERIFY(request);
        QVERIFY(mgr()->isRequestAutoLogin());
        QCOMPARE(QString::fromUtf8(request->field("username")->data).trimmed(), name);
        QVERIFY(QTest::qWaitFor([this] { return !m_signIn->decryptedPasswords().isEmpty(); }));
        QCOMPARE(m_signIn->decryptedPasswords(),
                 QList<std::optional<QByteArray>>{password.toUtf8()});
        // ...and the sign-in's, which the service holds 0.4 s: the flag holds until then.
        QVERIFY(QTest::qWaitFor([] { return !mgr()->isRequestAutoLogin(); }, 5000));
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(CommUtils::getUserTicket(), FakeSignIn::ticketFor(name));
        QCOMPARE(CommUtils::getUserInfo()->nickname(), name);
        QCOMPARE(mgr()->getUserInfo()->uid().integer(), 10001);
    }

    // The key answer decides whether a sign-in can follow.
    void unusableKeySendsNoSignIn_data() {
        QTest::addColumn<QByteArray>("keyAnswer");
        QTest::addColumn<bool>("keyKept");
        QTest::newRow("no publicKey in data")
            << QByteArray(R"({"err_code":200,"err_msg":"","data":{"key":"x"}})") << false;
        QTest::newRow("refused") << QByteArray(R"({"err_code":10001,"err_msg":"系统错误"})")
                                 << false;
        QTest::newRow("not the pinned certificate")
            << QJsonDocument(
                   QJsonObject{{"err_code", 200},
                               {"data", QJsonObject{{"publicKey", m_otherCertificate.pem}}}})
                   .toJson()
            << true;
    }
    void unusableKeySendsNoSignIn() {
        QFETCH(QByteArray, keyAnswer);
        QFETCH(bool, keyKept);
        save(QVariant(), QStringLiteral("小明"), QStringLiteral("pa55-wörd"));
        m_fake.route("GET", FakeSignIn::PublicKeyPath, FakeResponse::json(keyAnswer));
        QVERIFY(startUp(keyKept));
        QTest::qWait(200);
        QCOMPARE(mgr()->getRSAKey().isEmpty(), !keyKept);
        QCOMPARE(m_fake.requestCount(FakeSignIn::LoginPath), 0);
        QVERIFY(!mgr()->isRequestAutoLogin());
    }

    // A sign-in that is refused or fails shows nothing, frees the user button and leaves
    // the ticket of an earlier run as it was.
    void failedSignInKeepsEarlierTicket_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("refused") << FakeResponse::json(
            R"({"err_code":10005,"err_msg":"用户名或密码错误","data":null})");
        QTest::newRow("HTTP 500") << FakeResponse::withStatus(500, "oops");
        QTest::newRow("not JSON") << FakeResponse::text("<html>busy</html>");
        QTest::newRow("connection closed") << FakeResponse::json("{}").closeAfterHeaders();
    }
    void failedSignInKeepsEarlierTicket() {
        QFETCH(FakeResponse, answer);
        CommUtils::saveUserTicket(QStringLiteral("earlier-run"));
        save(QVariant(), QStringLiteral("小明"), QStringLiteral("pa55-wörd"));
        m_fake.route("POST", FakeSignIn::LoginPath, answer);
        QVERIFY(startUp());
        QVERIFY(m_fake.waitForRequest(FakeSignIn::LoginPath));
        QVERIFY(QTest::qWaitFor([] { return !mgr()->isRequestAutoLogin(); }, 5000));
        QCOMPARE(CommUtils::getUserTicket(), QStringLiteral("earlier-run"));
        QVERIFY(CommUtils::isLogin());
    }

    // An avatar that loads within 1.0 s goes onto the button as a circle; a late one, or
    // none, leaves the button's picture.
    void avatarGoesOnTheButtonWhenInTime_data() {
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<bool>("changes");
        QTest::newRow("in time") << "${SERVICE}/avatar.png" << true;
        QTest::newRow("slower than 1.0 s") << "${SERVICE}/slow-avatar.png" << false;
        QTest::newRow("no avatar") << QString() << false;
        QTest::newRow("not found") << "${SERVICE}/missing.png" << false;
    }
    void avatarGoesOnTheButtonWhenInTime() {
        QFETCH(QString, avatar);
        QFETCH(bool, changes);
        m_signIn->setAvatar(avatar);
        save(QVariant(), QStringLiteral("小明"), QStringLiteral("pa55-wörd"));
        const QImage before = buttonPicture();
        QVERIFY(startUp());
        QVERIFY(QTest::qWaitFor([] { return CommUtils::isLogin(); }, 5000));
        // The copy onto the button happens 1.0 s after the answer was handled; the slow
        // picture arrives later still.
        QTest::qWait(2300);
        const QImage after = buttonPicture();
        if (!changes) {
            QCOMPARE(after, before);
            return;
        }
        const QPoint centre(after.width() / 2, after.height() / 2);
        QCOMPARE(after.pixelColor(centre), QColor(Qt::red));
        QCOMPARE(after.pixelColor(0, 0).alpha(), 0); // outside the circle
        QCOMPARE(m_access.button.cell()->alternateImage.toImage(), after);
    }

    // Sign-out sends the ticket stored before the caller clears it; later requests carry
    // the ticket a sign-in stored.
    void requestsCarryTheStoredTicket() {
        save(QVariant(), QStringLiteral("小明"), QStringLiteral("pa55-wörd"));
        QVERIFY(startUp());
        QVERIFY(QTest::qWaitFor([] { return CommUtils::isLogin(); }, 5000));
        const QString ticket = FakeSignIn::ticketFor(QStringLiteral("小明"));
        mgr()->requestLoginOut();
        CommUtils::saveUserTicket(QStringLiteral(""));
        const auto logout = m_fake.waitForRequest(FakeSignIn::LogoutPath);
        QVERIFY(logout);
        QCOMPARE(logout->queryItem("ticket"), ticket);
    }

    // The password is kept in the keyring only: no file of the client holds it, and the
    // request carries it encrypted.
    void passwordOnlyInTheKeyring() {
        const QString secret = QStringLiteral("Geheimnis-9731");
        mgr()->setUserName(QStringLiteral("小明"));
        mgr()->setPassword(secret);
        mgr()->setAutoLogin(true); // saves
        QCOMPARE(CredentialStore::shared().value(UserInfoMgr::PasswordKey), secret);
        m_signIn->setPassword(secret);
        QVERIFY(startUp());
        const auto request = m_fake.waitForRequest(FakeSignIn::LoginPath);
        QVERIFY(request);
        QVERIFY(!request->body.contains(secret.toUtf8()));
        QVERIFY(QTest::qWaitFor([] { return CommUtils::isLogin(); }, 5000));
        QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
        }
        // An empty password leaves no entry behind.
        mgr()->setPassword(QString());
        mgr()->saveData();
        QCOMPARE(CredentialStore::shared().value(UserInfoMgr::PasswordKey), std::nullopt);
    }
};

VYRO_TEST_MAIN(TestUserInfoMgr)
#include "tst_userinfomgr.moc"
