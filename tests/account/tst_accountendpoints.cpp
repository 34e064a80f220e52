/*
 * Runs the account operations against a local fake service and checks both directions: the request
 * each builder sends and the object its answer turns into. A Recorder is the delegate that
 * collects answers, and run() starts an operation and waits for the first of them. The service
 * address and the stored ticket are shared by the process, so initTestCase sets the one before any
 * operation is built, and init() restores the other before each test and data row.
 */
#include "account/UpdateVersionInfo.h"
#include "account/UpdateVersionInfoOperation.h"
#include "account/UserInfoEditOperation.h"
#include "account/UserInfoOperation.h"
#include "account/UserLoginOperation.h"
#include "account/UserLoginOutOperation.h"
#include "account/UserPublicKeyOperation.h"
#include "account/UserRegisterOperation.h"

#include "BaseKit/utils/KeyedArchiver.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "NetworkModel/CommUtils.h"
#include "NetworkModel/UserInfoData.h"
#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QTest>

#include "BuildOperation.h"
#include "support/FakeService.h"
#include "support/TempHome.h"

#include <functional>

namespace {
// Keeps just the answer object. The error is ignored, so a test learns of a failure from a value
// that does not convert to the expected type.
class Recorder : public QObject, public JsonHttpOperationDelegate {
public:
    QList<QVariant> answers;
    void didDownloadedJsonData(JsonHttpOperation *, const QVariant &object,
                               const HttpError &) override {
        answers << object;
    }
};

// One answer for all the user paths without a route of their own. It also carries the values that
// aSignInAnswerMapsTheUserRecord expects, so the two have to change together.
const QByteArray UserAnswer = R"({"err_code": 200, "err_msg": "", "data": {
    "uid": 9001, "uuid": "server-side", "nickname": "小明", "ticket": "TK-1", "avatar": "a.png",
    "gender": 1, "birthday": "2000-01-01",
    "vipInfo": {"isVip": 1, "vipExpiretime": "2030-01-01", "isRenew": 0, "vipIcon": "v.png",
                "notVipIcon": "n.png", "showVipIcon": 1, "showVipDesc": "d", "VipDescUrl": "u",
                "VipDescImg": "i"}}})";
} // namespace

class TestAccountEndpoints : public QObject {
    Q_OBJECT
    FakeService m_fake;

    // Returns the first answer the recorder holds, or an invalid QVariant after ten seconds, which
    // converts to a null pointer and fails the caller's check. Each operation needs a fresh
    // Recorder: with a used one the wait ends at once and the old answer comes back.
    QVariant run(const std::shared_ptr<MacJsonHttpOperation> &op, Recorder &d) {
        op->startOperation();
        if (!QTest::qWaitFor([&] { return !d.answers.isEmpty(); }, 10000))
            return {};
        return d.answers.first();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_fake.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_fake.baseUrl().toString());
        CredentialStore::shared().setScope(
            QStringLiteral("test-account-%1").arg(QCoreApplication::applicationPid()));
        // Covers GET and POST paths alike. The exact routes below must win over this prefix, or
        // the public key test would get the user record, which has no "publicKey".
        m_fake.routePrefix("", "/v1/user/", FakeResponse::json(UserAnswer));
        m_fake.route("GET", "/v1/user/getRSAPublicKey",
                     FakeResponse::json(R"({"err_code": 200, "data": {"publicKey": "PEM"}})"));
        // Here "data" is a plain number and not an object; the operation must still deliver an
        // answer object.
        m_fake.route("GET", "/v1/user/logout",
                     FakeResponse::json(R"({"err_code": 200, "data": 1})"));
        m_fake.route(
            "GET", "/v1/detect/update",
            FakeResponse::json(R"({"err_code": 200, "data": {"needUpdate": 1, "forceUpdate": 1,
                         "updateVersion": "9.9", "updateDetails": ["x"]}})"));
    }
    // Runs before each data row as well, which matters because the "logout" row empties the stored
    // ticket and the rows after it expect one again.
    void init() {
        m_fake.clearLog();
        CommUtils::saveUserTicket(QStringLiteral("TK-1")); // sign-out sends the stored ticket
    }
    void cleanupTestCase() { CommUtils::saveUserTicket(std::nullopt); }

    // Each builder's method, path and parameters as the service receives them.
    void buildersSendTheirRequests_data() {
        QTest::addColumn<BuildOperation>("build");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("params");
        // The password contains "+", "/" and "=", which have a meaning in encoded forms, so a
        // wrong encoding on the way would show as a changed value.
        const QVariantMap login{{"username", "ming"}, {"password", "RSA+base64/=="}};
        const QVariantMap extra{{"nickname", "新名字"}, {"uid", "9001"}};
        // This builder takes nothing but the delegate and fits the column as it is. Those that
        // need parameters are wrapped in a lambda, which copies them because it runs after this
        // function has returned.
        QTest::newRow("public key")
            << BuildOperation(UserPublicKeyOperation::getUserPublicKeyWithDelegate) << QByteArray("GET")
            << "/v1/user/getRSAPublicKey" << QVariantMap();
        QTest::newRow("login") << BuildOperation([login](QObject *d) {
            return UserLoginOperation::getUserLoginWithDelegate(d, login);
        }) << QByteArray("POST")
                               << "/v1/user/login" << login;
        // Sign-out: the caller hands a ticket in and clears the stored one right after the
        // request is built. The request carries the ticket stored when it was built, once:
        // the default parameter replaces the caller's value of the same name.
        QTest::newRow("logout") << BuildOperation([](QObject *d) {
            // "TK-handed-in" must not arrive: the row expects "TK-1", the ticket init() stored,
            // although it is cleared before the request starts.
            auto op = UserLoginOutOperation::getUserLoginOutWithDelegate(
                d, {{"ticket", QStringLiteral("TK-handed-in")}});
            CommUtils::saveUserTicket(QString(""));
            return op;
        }) << QByteArray("GET") << "/v1/user/logout"
                                << QVariantMap{{"ticket", "TK-1"}};
        QTest::newRow("register") << BuildOperation([login](QObject *d) {
            return UserRegisterOperation::getUserRegisterWithDelegate(d, login);
        }) << QByteArray("POST") << "/v1/user/reg"
                                  << login;
        QTest::newRow("user info") << BuildOperation([extra](QObject *d) {
            return UserInfoOperation::getUserInfoWithDelegate(d, extra);
        }) << QByteArray("GET") << "/v1/user/getUserInfo"
                                   << extra;
        QTest::newRow("edit user info") << BuildOperation([extra](QObject *d) {
            return UserInfoEditOperation::getUserInfoEditWithDelegate(d, extra);
        }) << QByteArray("POST") << "/v1/user/editUserInfo"
                                        << extra;
        QTest::newRow("update") << BuildOperation(
                                       UpdateVersionInfoOperation::getUpdateVersionInfoWithDelegate)
                                << QByteArray("GET") << "/v1/detect/update" << QVariantMap();
    }
    // Checks that each expected parameter arrived with its value. Further ones are allowed, since
    // the defaults are added to every request.
    void buildersSendTheirRequests() {
        QFETCH(BuildOperation, build);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QVariantMap, params);
        Recorder d;
        auto op = build(&d);
        // Account answers depend on who is signed in, and none of these operations may have the
        // cache switched on.
        QVERIFY(!op->enableCache());
        QVERIFY(run(op, d).value<ArchivablePtr>());
        const auto sent = m_fake.lastRequest(path);
        QVERIFY(sent);
        QCOMPARE(sent->method, method);
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            if (method == "POST") {
                // A null pointer means the part is missing; the check below stops the test before
                // it is used.
                const FakeMultipartField *field = sent->field(it.key().toUtf8());
                QVERIFY2(field, qPrintable(it.key()));
                // The framework's body ends its last part with an extra line break.
                QByteArray data = field->data;
                // Removes one line break at most: "ming" followed by CR LF becomes "ming", and a
                // part without one stays as it is.
                if (data.endsWith("\r\n"))
                    data.chop(2);
                QCOMPARE(QString::fromUtf8(data), it.value().toString());
            } else {
                QCOMPARE(sent->queryItem(it.key()), it.value().toString());
            }
        }
        // The defaults ride along either way.
        if (method == "POST") {
            QVERIFY(sent->header("Content-Type").startsWith("multipart/form-data"));
            QVERIFY(sent->field("osType"));
            // A POST puts everything into its body, so no parameter, such as the password, appears
            // in the address.
            QVERIFY(sent->query.isEmpty());
        } else {
            QCOMPARE(sent->queryItem("osType"), QString("MacOSX"));
            // Looking a key up by name would not reveal a second one, so the entries are counted.
            // Exactly one is expected even where the row lists no parameters, as the ticket is
            // among the defaults.
            int tickets = 0;
            for (const auto &[key, value] : sent->queryItems())
                tickets += key == QLatin1String("ticket");
            QCOMPARE(tickets, 1);
        }
    }

    void aSignInAnswerMapsTheUserRecord() {
        Recorder d;
        // The parameters can stay empty because the answer is fixed. What arrives is an object of
        // the operation's own class, hence the cast, with the mapped record inside its data().
        auto answer = std::dynamic_pointer_cast<UserLoginOperation>(
            run(UserLoginOperation::getUserLoginWithDelegate(&d, {}), d).value<ArchivablePtr>());
        QVERIFY(answer);
        auto user = answer->data().object<UserInfoData>();
        QVERIFY(user);
        QCOMPARE(user->uid().integer(), 9001);
        QCOMPARE(user->nickname(), QString("小明"));
        QCOMPARE(user->ticket(), QString("TK-1"));
        // The nested object is checked before it is read, so a mapping that skips "vipInfo" fails
        // here and does not crash.
        QVERIFY(user->vipInfo());
        QCOMPARE(user->vipInfo()->vipExpiretime(), QString("2030-01-01"));
        QCOMPARE(user->vipInfo()->isVip().integer(), 1);
    }

    // Two ways of handling "data": the public key answer keeps it as plain JSON, read through
    // variant(), while the update answer turns it into an UpdateVersionInfo.
    void keyAndUpdateAnswersKeepOrMapTheirData() {
        Recorder d;
        auto key = std::dynamic_pointer_cast<UserPublicKeyOperation>(
            run(UserPublicKeyOperation::getUserPublicKeyWithDelegate(&d), d)
                .value<ArchivablePtr>());
        QVERIFY(key);
        QCOMPARE(key->data().variant().toJsonObject().value("publicKey").toString(),
                 QString("PEM"));

        // A second recorder, because run() would hand back the key answer still held by the first.
        Recorder u;
        auto update = std::dynamic_pointer_cast<UpdateVersionInfoOperation>(
            run(UpdateVersionInfoOperation::getUpdateVersionInfoWithDelegate(&u), u)
                .value<ArchivablePtr>());
        QVERIFY(update);
        auto info = update->data().object<UpdateVersionInfo>();
        QVERIFY(info);
        QCOMPARE(info->forceUpdate().integer(), 1);
        QCOMPARE(info->updateVersion(), QString("9.9"));
    }
};

VYRO_TEST_MAIN_CORE(TestAccountEndpoints)
#include "tst_accountendpoints.moc"
