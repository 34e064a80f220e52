/*
 * Checks that the user record is read from the sign-in JSON and survives being archived and
 * restored. Each test maps a JSON text to a UserInfoData, looks at its fields, then sends it
 * through roundTrip and looks again. The nested membership record must follow the user through
 * both steps, and fields without a value must stay unset.
 */
#include "NetworkModel/UserInfoData.h"

#include "BaseKit/utils/KeyedArchiver.h"

#include <QTest>

#include "support/TempHome.h"

class TestUserInfoData : public QObject {
    Q_OBJECT

    static std::shared_ptr<UserInfoData> map(const QByteArray &json) {
        // A failed mapping is only logged here; the tests check the returned pointer before using
        // it.
        const MappingResult r = UserInfoData::restObjectMapping()->mapData(json);
        if (r.failed())
            qWarning("%s", qPrintable(r.error));
        return r.as<UserInfoData>();
    }

    // The user is archived under its base pointer type, so the way back needs a dynamic cast. That
    // gives null when the archive yields nothing or another type, which the callers check.
    static std::shared_ptr<UserInfoData> roundTrip(const std::shared_ptr<UserInfoData> &user) {
        const QByteArray bytes =
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(user)));
        return std::dynamic_pointer_cast<UserInfoData>(
            KeyedArchiver::unarchiveObjectWithData(bytes).value<ArchivablePtr>());
    }

private slots:
    // The server's extra keys (user "uuid", six membership display keys) are dropped.
    void mapsSignInAnswer() {
        const auto user = map(
            "{\"uid\": 1024, \"uuid\": \"x\", \"nickname\": \"小明\", \"ticket\": \"T-1\","
            "\"avatar\": \"http://127.0.0.1/a.png\", \"gender\": 1, \"birthday\": \"2000-01-02\","
            "\"vipInfo\": {\"isVip\": 1, \"vipExpiretime\": \"2030-01-01\", \"isRenew\": 0,"
            "\"vipIcon\": \"i\", \"notVipIcon\": \"n\", \"showVipIcon\": 1, \"showVipDesc\": \"d\","
            "\"VipDescUrl\": \"u\", \"VipDescImg\": \"g\"}}");
        QVERIFY(user);
        QCOMPARE(user->uid().integer(), 1024);
        QCOMPARE(user->nickname(), QString("小明"));
        QCOMPARE(user->ticket(), QString("T-1"));
        QCOMPARE(user->avatar(), QString("http://127.0.0.1/a.png"));
        QCOMPARE(user->gender().integer(), 1);
        QCOMPARE(user->birthday(), QString("2000-01-02"));
        // The dictionary lists what the object really holds, so an extra server key that slipped
        // through would show up here.
        QVERIFY(!user->toDictionary().contains("uuid"));
        QVERIFY(user->vipInfo());
        // Of the nine keys sent, three remain, listed in alphabetical order rather than in the
        // order of the JSON.
        QCOMPARE(user->vipInfo()->toDictionary().keys(),
                 QStringList({"isRenew", "isVip", "vipExpiretime"}));
        QCOMPARE(user->vipInfo()->isVip().integer(), 1);
        QCOMPARE(user->vipInfo()->vipExpiretime(), QString("2030-01-01"));

        const auto back = roundTrip(user);
        QVERIFY(back && back->vipInfo());
        // Comparing the key lists also catches a field lost or added by the archive that is not
        // compared by value below.
        QCOMPARE(back->toDictionary().keys(), user->toDictionary().keys());
        QCOMPARE(back->uid().integer(), 1024);
        QCOMPARE(back->nickname(), QString("小明"));
        QCOMPARE(back->ticket(), QString("T-1"));
        QCOMPARE(back->vipInfo()->vipExpiretime(), QString("2030-01-01"));
        QCOMPARE(back->vipInfo()->isRenew().integer(), 0);
    }

    void missingAndNullFieldsStayUnset() {
        // Covers two ways of having no value: nickname is sent as null, while avatar and vipInfo
        // are absent.
        const auto user = map(R"({"uid": 7, "nickname": null, "ticket": "t"})");
        QVERIFY(user);
        QVERIFY(!user->vipInfo());
        // isNull is stricter than isEmpty: a field set to an empty string would fail here.
        QVERIFY(user->nickname().isNull());
        QVERIFY(user->avatar().isNull());
        const auto back = roundTrip(user);
        QVERIFY(back);
        // Restoring must not create an empty membership record where there was none.
        QVERIFY(!back->vipInfo());
        QCOMPARE(back->uid().integer(), 7);
        QCOMPARE(back->ticket(), QString("t"));
    }
};

VYRO_TEST_MAIN_CORE(TestUserInfoData)
#include "tst_userinfodata.moc"
