/*
 * Feeds hand-written server answers through the update operation's mapping and checks the typed
 * result. Both tests go through one helper, which maps the whole answer and then takes the update
 * info out of its data part. Covered are mapping by field name, an archive round trip and details
 * of the wrong type.
 */
#include "account/UpdateVersionInfo.h"
#include "account/UpdateVersionInfoOperation.h"

#include "BaseKit/utils/KeyedArchiver.h"

#include <QCoreApplication>
#include <QTest>

#include "support/TempHome.h"

namespace {
// Gives null when the mapping yields no operation, after logging a mapping error if there was one,
// so callers check the pointer first.
std::shared_ptr<UpdateVersionInfo> info(const QByteArray &body) {
    const MappingResult r = UpdateVersionInfoOperation::restObjectMapping()->mapData(body);
    if (r.failed())
        qWarning("%s", qPrintable(r.error));
    auto op = r.as<UpdateVersionInfoOperation>();
    return op ? op->data().object<UpdateVersionInfo>() : nullptr;
}
} // namespace

class TestUpdateData : public QObject {
    Q_OBJECT
private slots:
    void anUpdateAnswerMapsByFieldName() {
        // The key "extra" belongs to no field checked here; its presence must not make the mapping
        // fail.
        auto i = info(R"({"err_code": 200, "err_msg": "", "data": {
            "needUpdate": 1, "message": "新版本", "updateVersion": "2.1.0", "forceUpdate": 0,
            "updateUrl": "pkg/VyroTV-2.1.0.deb", "md5": "ABCDEF0123", "updateDetails": ["修复", "改进"],
            "extra": 5}})");
        QVERIFY(i);
        QCOMPARE(i->needUpdate().integer(), 1);
        QCOMPARE(i->forceUpdate().integer(), 0);
        QCOMPARE(i->message(), QString("新版本"));
        QCOMPARE(i->updateVersion(), QString("2.1.0"));
        QCOMPARE(i->updateUrl(), QString("pkg/VyroTV-2.1.0.deb"));
        QCOMPARE(i->md5(), QString("ABCDEF0123"));
        QCOMPARE(i->updateDetails().texts(), QStringList({"修复", "改进"}));

        // It archives like every model (the update window keeps it).
        auto back = std::dynamic_pointer_cast<UpdateVersionInfo>(
            KeyedArchiver::unarchiveObjectWithData(
                KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(i))))
                .value<ArchivablePtr>());
        // The dynamic cast gives null if the archive came back as another type, so this also
        // checks that the class survived.
        QVERIFY(back);
        QCOMPARE(back->updateDetails().texts(), QStringList({"修复", "改进"}));
        QCOMPARE(back->md5(), QString("ABCDEF0123"));
    }

    void detailsThatAreNotAListAreIgnored_data() {
        QTest::addColumn<QByteArray>("details");
        // The samples are raw JSON spliced into the answer, so the text case carries its own
        // quotes.
        QTest::newRow("text") << QByteArray(R"("one line")");
        QTest::newRow("object") << QByteArray(R"({"a": 1})");
        QTest::newRow("null") << QByteArray("null");
    }
    void detailsThatAreNotAListAreIgnored() {
        QFETCH(QByteArray, details);
        auto i = info(R"({"err_code": 200, "data": {"needUpdate": 0, "updateDetails": )" + details +
                      "}}");
        QVERIFY(i);
        QVERIFY(i->updateDetails().isNull());
        QCOMPARE(i->updateDetails().count(), 0);
        // A bad details value costs only that field; its neighbour is still mapped.
        QCOMPARE(i->needUpdate().integer(), 0);
    }
};

VYRO_TEST_MAIN_CORE(TestUpdateData)
#include "tst_updatedata.moc"
