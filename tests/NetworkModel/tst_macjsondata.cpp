/*
 * Checks how a JSON answer becomes an envelope object and what that object then reports about
 * itself. The helper answer() sends a literal body through the mapping table of the class it is
 * given, and the tests read validity, count and fields from the result, with no server or cache
 * involved. Two envelope classes cover the two kinds of payload: a list mapped to model objects
 * and plain JSON kept as it came. The later tests pass such envelopes through an archive and
 * through a mutable copy.
 */
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"

#include "BaseKit/utils/KeyedArchiver.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>

#include "support/TempHome.h"

class Programme : public MacRestAutoMappingObject {
    VYRO_MODEL(Programme, MacRestAutoMappingObject)
    VYRO_TEXT(name, setName)
    VYRO_NUMBER(score, setScore)
};
VYRO_MODEL_IMPL(Programme)

// An endpoint of a list of programmes, in the clone form.
class ProgrammeList : public MacJsonData {
    VYRO_MODEL(ProgrammeList, MacJsonData)

public:
    // Works on a clone because the base table is shared: connecting the nested items there would
    // change "data" for the other envelopes too. endpointMapsItsItems checks both tables for this.
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self) {
        auto table = MacJsonData::restObjectMapping()->cloneWithClass(self);
        table->connectMany(DataKey, Programme::restObjectMapping(), DataKey);
        return table;
    }
};
VYRO_MODEL_IMPL(ProgrammeList)

// An endpoint that keeps its payload as it came (the own form with a plain "data").
class HotWords : public MacJsonData {
    VYRO_MODEL(HotWords, MacJsonData)
};
VYRO_MODEL_IMPL(HotWords)

namespace {
// A failed mapping is only printed here and the test goes on, so the failure itself has to show in
// the caller's checks of the returned pointer.
template <class T> std::shared_ptr<T> answer(const QByteArray &body) {
    const MappingResult r = T::restObjectMapping()->mapData(body);
    if (r.failed())
        qWarning("%s", qPrintable(r.error));
    return r.as<T>();
}
} // namespace

class TestMacJsonData : public QObject {
    Q_OBJECT
private slots:
    // An envelope is valid when its code is 200, as a number or as text, and its data is present
    // and not null. The count is judged apart from that: an empty list or an object is valid with
    // count 0.
    void validity_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("count");
        QTest::newRow("empty list")
            << QByteArray(R"({"err_code": 200, "err_msg": "", "data": []})") << true << 0;
        QTest::newRow("text code") << QByteArray(R"({"err_code": "200", "data": {}})") << true << 0;
        QTest::newRow("list") << QByteArray(R"({"err_code": 200, "data": ["a", "b"]})") << true
                              << 2;
        QTest::newRow("no data") << QByteArray(R"({"err_code": 200})") << false << 0;
        QTest::newRow("null data")
            << QByteArray(R"({"err_code": 200, "data": null})") << false << 0;
        QTest::newRow("error code")
            << QByteArray(R"({"err_code": 403, "err_msg": "no", "data": []})") << false << 0;
        // The list still counts its one element although the missing code makes the envelope
        // invalid.
        QTest::newRow("no code") << QByteArray(R"({"data": [1]})") << false << 1;
        QTest::newRow("code as list")
            << QByteArray(R"({"err_code": [200], "data": [1]})") << false << 1;
    }
    void validity() {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(int, count);
        auto envelope = answer<HotWords>(body);
        QVERIFY(envelope);
        QCOMPARE(envelope->isValid(), valid);
        QCOMPARE(envelope->count(), count);
        QVERIFY(!MacJsonData().isValid());
    }

    void endpointMapsItsItems() {
        auto list = answer<ProgrammeList>(R"({"err_code": 200, "err_msg": 0,
            "data": [{"name": "A", "score": 9.5}, {"name": 7}]})");
        QVERIFY(list && list->isValid());
        QCOMPARE(list->count(), 2);
        // The numbers 0 and, below, 7 arrive in text fields and are expected as their decimal
        // text.
        QCOMPARE(list->err_msg(), QString("0"));
        const auto items = list->data().objects<Programme>();
        QCOMPARE(items[0]->score().number(), 9.5);
        QCOMPARE(items[1]->name(), QString("7"));
        // The shared envelope table stays plain: only the endpoint's clone is nested.
        QVERIFY(!MacJsonData::restObjectMapping()->entryForKey("data")->isNested());
        QVERIFY(ProgrammeList::restObjectMapping()->entryForKey("data")->isNested());
        // An object where the list belongs still yields an envelope, but one without items.
        QCOMPARE(answer<ProgrammeList>(R"({"err_code": 200, "data": {"name": "x"}})")->count(), 0);
    }

    void archiveRoundTripKeepsClassAndValues() {
        auto list =
            answer<ProgrammeList>(R"({"err_code": 200, "err_msg": "ok", "data": [{"name": "A"}]})");
        const QByteArray bytes =
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(list)));
        // The cast succeeds only if the archive restored the endpoint's own class, not just the
        // base envelope.
        auto back = std::dynamic_pointer_cast<ProgrammeList>(
            KeyedArchiver::unarchiveObjectWithData(bytes).value<ArchivablePtr>());
        QVERIFY(back);
        QCOMPARE(back->err_code().integer(), 200);
        QCOMPARE(back->err_msg(), QString("ok"));
        QCOMPARE(back->data().objects<Programme>().at(0)->name(), QString("A"));
        QVERIFY(back->isValid());
        // Archiving the restored object again must give the same bytes, which also catches
        // differences that the field checks above don't look at.
        QCOMPARE(
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(back))),
            bytes);

        auto words = answer<HotWords>(R"({"err_code": 200, "data": ["a", 1]})");
        auto wordsBack = KeyedArchiver::unarchiveObjectWithData(
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(words))));
        auto w = std::dynamic_pointer_cast<HotWords>(wordsBack.value<ArchivablePtr>());
        QVERIFY(w);
        // The element types must survive as well: 1 comes back as a number, not as "1".
        QCOMPARE(w->data().jsonList(), (QJsonArray{"a", 1}));
    }

    void mutableCopyHasItsOwnList() {
        auto list =
            answer<ProgrammeList>(R"({"err_code": 200, "err_msg": "m", "data": [{"name": "A"}]})");
        auto copy = list->mutableCopy();
        QVERIFY(std::dynamic_pointer_cast<ProgrammeList>(copy));
        // Grows only the copy's list: it goes from 1 to 2, and a list shared with the original
        // would show 2 there as well.
        copy->data().safeList()->addObject(
            QVariant::fromValue(ArchivablePtr(std::make_shared<Programme>())));
        QCOMPARE(copy->count(), 2);
        QCOMPARE(list->count(), 1);
        QCOMPARE(copy->err_msg(), QString("m"));
        // An envelope that never got data can be copied too, and the copy's data stays null.
        auto empty = std::make_shared<MacJsonData>()->mutableCopy();
        QVERIFY(empty && empty->data().isNull());
    }
};

VYRO_TEST_MAIN_CORE(TestMacJsonData)
#include "tst_macjsondata.moc"
