/*
 * Tests the archive codec: round trips, stable bytes, agreement of two decoders, refusal of
 * damaged input and storage in files. Small archivable classes serve as payload; two are
 * registered before the first test, and one is left out on purpose to test refusal. Helpers write
 * CBOR by hand to build archives the encoder does not make, and a description function turns
 * decoded values into text so that two decodings can be compared. Failure shows as empty bytes or
 * false when archiving and as an invalid QVariant when unarchiving.
 */
#include "BaseKit/utils/KeyedArchiver.h"
#include "BaseKit/utils/LHSafeMutableArray.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <limits>

#include "support/TempHome.h"

namespace {

// A small archivable class: a name and a child value.
class Note : public Archivable {
public:
    QString name;
    QVariant child;
    // The name must match the one passed to registerClass in initTestCase, or the archive could be
    // written but not decoded.
    QString archiveClassName() const override { return "Note"; }
    void encodeWithCoder(KeyedArchiver &coder) const override {
        coder.encodeObject(name, "name");
        coder.encodeObject(child, "child");
    }
    void initWithCoder(const KeyedUnarchiver &coder) override {
        // Reads the keys encodeWithCoder wrote. The name comes back as text whatever was stored,
        // while the child keeps the type the decoder gave it.
        name = coder.decodeObjectForKey("name").toString();
        child = coder.decodeObjectForKey("child");
    }
};

// Many keys, one of them written twice (the second value wins, in the first one's place).
class Wide : public Archivable {
public:
    QString archiveClassName() const override { return "Wide"; }
    void encodeWithCoder(KeyedArchiver &coder) const override {
        // Thirty keys are more than the 23 that fit into the first byte of a CBOR map head, so a
        // longer head is needed.
        for (int i = 0; i < 30; ++i)
            coder.encodeObject(i * 1000, QString("k%1").arg(i));
        coder.encodeObject(QString("again"), "k3");
        // An invalid value under a key covers the case of a member that has nothing to store.
        coder.encodeObject(QVariant(), "absent");
    }
    void initWithCoder(const KeyedUnarchiver &) override {}
};

// Archives fine but is never registered for decoding.
class Stranger : public Note {
public:
    // Encoding is inherited from Note, so the class name is the only thing that differs in the
    // archive.
    QString archiveClassName() const override { return "Stranger"; }
};

// The pointer is wrapped as ArchivablePtr, the base type the tests also ask for after decoding; a
// variant holding a shared_ptr<Note> would be another type.
QVariant note(const QString &name, const QVariant &child = {}) {
    auto n = std::make_shared<Note>();
    n->name = name;
    n->child = child;
    return QVariant::fromValue(ArchivablePtr(n));
}

// A decoded value written out with the type of each part, to compare two decodings.
QString described(const QVariant &value) {
    // The type name goes into the text so that an int 5 and a 64-bit 5 read differently, though
    // QVariant would compare them as equal.
    const QString type = QString::fromLatin1(value.metaType().name());
    if (auto object = value.value<ArchivablePtr>()) {
        // Only a Note, or a class derived from it, has its contents written out; any other object
        // is described by its class name alone.
        auto n = std::dynamic_pointer_cast<Note>(object);
        return n ? "Note(" + n->name + ", " + described(n->child) + ")"
                 : object->archiveClassName();
    }
    // Unwrapped to its plain list and marked with "safe", so that it is not mistaken for an
    // ordinary list with the same items.
    if (auto list = value.value<std::shared_ptr<LHSafeMutableArray>>())
        return "safe" + described(list->allObjects());
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant &v : value.toList())
            parts << described(v);
        return "[" + parts.join(", ") + "]";
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        // QVariantMap is ordered by key, so equal maps give equal text.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << it.key() + ": " + described(it.value());
        return "{" + parts.join(", ") + "}";
    }
    // Seventeen significant digits tell any two different finite doubles apart. As text, a NaN
    // also equals another NaN, which it would not as a number.
    if (value.typeId() == QMetaType::Double)
        return type + " " + QString::number(value.toDouble(), 'g', 17);
    // Hexadecimal keeps bytes that are no valid text distinguishable.
    if (value.typeId() == QMetaType::QByteArray)
        return type + " " + value.toByteArray().toHex();
    // The diagnostic notation shows the nested contents, numbers and nulls of a JSON value.
    if (value.typeId() == QMetaType::QJsonArray || value.typeId() == QMetaType::QJsonObject)
        return type + " " + QCborValue::fromVariant(value).toDiagnosticNotation();
    return type + " " + value.toString();
}

// CBOR written by hand, for forms the archive's own writer never makes.
QByteArray cborHead(int major, quint64 argument) {
    // A CBOR head has the major type in its top three bits and, in the low five, either an
    // argument below 24 or a code for the width that follows. cborHead(4, 2) is the single byte
    // 0x82: 4 shifted by five is 0x80, plus 2.
    const char type = char(major << 5);
    if (argument < 24)
        return QByteArray(1, char(type | char(argument)));
    // The smallest width that holds the argument is taken, so longer forms have to be spelt out by
    // the tests themselves.
    const int width = argument <= 0xff            ? 1
                      : argument <= 0xffff        ? 2
                      : argument <= 0xffffffffULL ? 4
                                                  : 8;
    // The codes 24 to 27 announce 1, 2, 4 or 8 bytes. For cborHead(6, 0x56590001) the width is 4,
    // so the first byte is 0xC0 + 26 = 0xDA.
    QByteArray out(1, char(type | char(width == 1 ? 24 : width == 2 ? 25 : width == 4 ? 26 : 27)));
    // The most significant byte goes first: the same example continues with 56 59 00 01.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((argument >> shift) & 0xff));
    return out;
}

QByteArray cborText(const QByteArray &utf8) {
    // Major type 3 is text, and its length counts bytes, not characters. The bytes are not
    // checked, so malformed UTF-8 can be put in as well.
    return cborHead(3, quint64(utf8.size())) + utf8;
}

// An archive of ours whose root is the CBOR `root`.
QByteArray archiveOf(const QByteArray &root) {
    // A map of three pairs: the archive's name, version 1 and the root. The root is appended as it
    // stands and must be exactly one complete CBOR item.
    return cborHead(5, 3) + cborText("archive") + cborText("VyroTV") + cborText("version") +
           cborHead(0, 1) + cborText("root") + root;
}

// A Note whose map holds `pairs` keys and values, as CBOR.
QByteArray noteOf(int pairs, const QByteArray &keysAndValues) {
    // An object is a tag around a pair of class name and map. `pairs` is written into the map's
    // head unchecked, so it must agree with the keys and values handed in; a wrong count would
    // damage the archive in a way the row did not intend.
    return cborHead(6, 0x56590001) + cborHead(4, 2) + cborText("Note") +
           cborHead(5, quint64(pairs)) + keysAndValues;
}

} // namespace

class TestKeyedArchiver : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots. Without it no Note could be decoded, and the
    // round trips would fail.
    void initTestCase() {
        KeyedArchiver::registerClass("Note", [] { return std::make_shared<Note>(); });
        KeyedArchiver::registerClass("Wide", [] { return std::make_shared<Wide>(); });
    }

    void roundTripKeepsClassesAndValues() {
        auto list = std::make_shared<LHSafeMutableArray>();
        list->addObject(note("first"));
        list->addObject(QString("text"));
        // One entry for each kind of plain value, so that a kind the codec loses or changes is
        // named by its key. The integers are 64-bit because the types are compared after decoding,
        // too.
        const QVariantMap plain{
            {"int", qlonglong(7)},
            {"double", 2.5},
            {"bool", true},
            {"bytes", QByteArray("\x00\x01", 2)},
            {"when", QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC)},
            {"json", QJsonArray{1, "two", QJsonValue::Null, QJsonObject{{"k", 3.5}}}},
            {"object", QJsonObject{{"a", QJsonArray{}}}},
            {"null", QVariant::fromValue(nullptr)},
            {"list", QVariantList{"x", qlonglong(1)}}};
        // The containers are nested on purpose: an object holds a list, which holds a safe list
        // with another object in it, and a map.
        const QVariant root = note("root", QVariantList{QVariant::fromValue(list), plain});

        const QVariant back =
            KeyedArchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject(root));
        auto rootNote = std::dynamic_pointer_cast<Note>(back.value<ArchivablePtr>());
        // Checked before use, since a failed decoding gives an invalid variant and so a null
        // pointer here.
        QVERIFY(rootNote);
        QCOMPARE(rootNote->name, QString("root"));
        const QVariantList children = rootNote->child.toList();
        QCOMPARE(children.size(), 2);
        auto backList = children[0].value<std::shared_ptr<LHSafeMutableArray>>();
        QVERIFY(backList);
        // The safe list must come back as its own type, with the object and the text in their
        // order.
        QCOMPARE(backList->count(), 2);
        QCOMPARE(backList->objectAt<Note>(0)->name, QString("first"));
        QCOMPARE(backList->objectAtIndex(1).toString(), QString("text"));
        const QVariantMap backPlain = children[1].toMap();
        // The key sets are compared first, so a lost or an added entry is noticed before the
        // values are looked at.
        QCOMPARE(backPlain.keys(), plain.keys());
        for (const QString &key : plain.keys()) {
            // Types are compared apart from values, because QVariant treats numbers of different
            // types as equal when their values match. For the null entry the type already says
            // everything.
            QCOMPARE(backPlain[key].metaType(), plain[key].metaType());
            if (key != "null")
                QCOMPARE(backPlain[key], plain[key]);
        }
    }

    void equalObjectsGiveIdenticalBytes() {
        // The two maps are filled in opposite order but hold the same pairs, so the bytes may
        // depend on the contents alone.
        const QByteArray a =
            KeyedArchiver::archivedDataWithRootObject(note("n", QVariantMap{{"b", 1}, {"a", 2}}));
        const QByteArray b =
            KeyedArchiver::archivedDataWithRootObject(note("n", QVariantMap{{"a", 2}, {"b", 1}}));
        // Two failed archives would both be empty and compare equal, so failure is ruled out
        // first.
        QVERIFY(!a.isEmpty());
        QCOMPARE(a, b);
    }

    // Stored files keep their bytes: an archive of every kind of value, as the codec wrote it
    // when the stores were first shipped.
    void archiveBytesStayAsShipped() {
        auto list = std::make_shared<LHSafeMutableArray>();
        list->addObject(note("in a list"));
        list->addObject(qlonglong(-1));
        QVariantMap manyKeys;
        // Twenty-five keys again go past the 23 of a short map head. Padding to two digits ("m00"
        // to "m24") makes the order of the keys the numeric order.
        for (int i = 0; i < 25; ++i)
            manyKeys.insert(QString("m%1").arg(i, 2, 10, QChar('0')), i);
        // Many of the integers sit on both sides of a change in head width: 23 and 24, 255 and
        // 256, 65535 and 65536, 4294967295 and 4294967296. CBOR stores a negative n as -1 - n, so
        // -24 carries 23 and -25 carries 24, and the same edges fall one lower. The texts and byte
        // arrays of 300 need a two-byte length. The remaining entries cover special doubles, null
        // and invalid values, JSON, empty pointers and narrow number types.
        const QVariantList values{
            0,
            23,
            24,
            255,
            256,
            65535,
            65536,
            qlonglong(4294967295LL),
            qlonglong(4294967296LL),
            -1,
            -24,
            -25,
            -256,
            -257,
            -65537,
            std::numeric_limits<qint64>::min(),
            std::numeric_limits<qint64>::max(),
            quint64(std::numeric_limits<quint64>::max()),
            quint64(5),
            2.5,
            -0.0,
            1e300,
            std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::infinity(),
            1.5f,
            true,
            false,
            QVariant::fromValue(nullptr),
            QVariant(),
            QString(),
            QString("ascii"),
            QString("中文名称 and more"),
            QString(QChar(0xD800)),
            QString("x").repeated(300),
            QByteArray(),
            QByteArray(300, 'b'),
            QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC),
            QDateTime(),
            QJsonArray{1, 2.5, "two", QJsonValue::Null, true, QJsonObject{{"k", -3}}},
            QJsonObject{{"b", QJsonArray{}}, {"a", "中"}},
            QVariant::fromValue(QJsonValue(7)),
            QStringList{"s", "t"},
            manyKeys,
            QVariant::fromValue(list),
            QVariant::fromValue(std::shared_ptr<LHSafeMutableArray>()),
            QVariant::fromValue(ArchivablePtr()),
            QVariant::fromValue(ArchivablePtr(std::make_shared<Wide>())),
            QVariant::fromValue(short(-3)),
            QVariant::fromValue(uint(7)),
            QVariant::fromValue(char(65))};
        // The reference bytes. A deliberate change of the format must not simply replace them, as
        // stores written earlier hold this form.
        const QByteArray shipped = QByteArray::fromHex(
            "a36761726368697665665679726f54566776657273696f6e0164726f6f74da5659000182644e6f7465a264"
            "6e"
            "616d6564726f6f74656368696c6498320017181818ff19010019ffff1a000100001affffffff1b00000001"
            "00"
            "0000002037381838ff3901003a000100003b7fffffffffffffff1b7ffffffffffffffffb43f00000000000"
            "00"
            "05fb4004000000000000fb8000000000000000fb7e37e43c8800759cfb7ff8000000000000fbfff0000000"
            "00"
            "0000fb3ff8000000000000f5f4f6f76065617363696975e4b8ade69687e5908de7a7b020616e64206d6f72"
            "65"
            "613f79012c7878787878787878787878787878787878787878787878787878787878787878787878787878"
            "78"
            "78787878787878787878787878787878787878787878787878787878787878787878787878787878787878"
            "78"
            "78787878787878787878787878787878787878787878787878787878787878787878787878787878787878"
            "78"
            "78787878787878787878787878787878787878787878787878787878787878787878787878787878787878"
            "78"
            "78787878787878787878787878787878787878787878787878787878787878787878787878787878787878"
            "78"
            "78787878787878787878787878787878787878787878787878787878787878787878787878787878787878"
            "78"
            "78787878787878787878787878787878787878787878787878787878787878787878787878787878784059"
            "01"
            "2c626262626262626262626262626262626262626262626262626262626262626262626262626262626262"
            "62"
            "62626262626262626262626262626262626262626262626262626262626262626262626262626262626262"
            "62"
            "62626262626262626262626262626262626262626262626262626262626262626262626262626262626262"
            "62"
            "62626262626262626262626262626262626262626262626262626262626262626262626262626262626262"
            "62"
            "62626262626262626262626262626262626262626262626262626262626262626262626262626262626262"
            "62"
            "62626262626262626262626262626262626262626262626262626262626262626262626262626262626262"
            "62"
            "62626262626262626262626262626262626262626262626262626262626262626262626262da565900051b"
            "00"
            "00018bcfe5687bf7da565900038601fb40040000000000006374776ff6f5a1616b22da56590004a2616163"
            "e4"
            "b8ad616280078261736174b819636d303000636d303101636d303202636d303303636d303404636d303505"
            "63"
            "6d303606636d303707636d303808636d303909636d31300a636d31310b636d31320c636d31330d636d3134"
            "0e"
            "636d31350f636d313610636d313711636d313812636d313913636d323014636d323115636d323216636d32"
            "33"
            "17636d32341818da5659000282da5659000182644e6f7465a1646e616d6569696e2061206c69737420f7f7"
            "da"
            "56590001826457696465b81e626b3000626b311903e8626b321907d0626b3365616761696e626b34190fa0"
            "62"
            "6b35191388626b36191770626b37191b58626b38191f40626b39192328636b3130192710636b3131192af8"
            "63"
            "6b3132192ee0636b31331932c8636b31341936b0636b3135193a98636b3136193e80636b3137194268636b"
            "31"
            "38194650636b3139194a38636b3230194e20636b3231195208636b32321955f0636b32331959d8636b3234"
            "19"
            "5dc0636b32351961a8636b3236196590636b3237196978636b3238196d60636b323919714822071841");
        // Compared as hexadecimal text, so that a mismatch is printed legibly.
        QCOMPARE(KeyedArchiver::archivedDataWithRootObject(note("root", values)).toHex(),
                 shipped.toHex());
        // Writing the same bytes is not enough: the decoder must also still accept them.
        QVERIFY(KeyedArchiver::unarchiveObjectWithData(shipped).value<ArchivablePtr>());
    }

    // Archives in the writer's own form are read from their bytes, all others through a
    // QCborValue tree: both give the same result for any archive.
    void bothReadersGiveOneResult_data() {
        QTest::addColumn<QByteArray>("archive");
        auto list = std::make_shared<LHSafeMutableArray>();
        list->addObject(note("in a list"));
        list->addObject(qlonglong(std::numeric_limits<qint64>::min()));
        // The values reach past the simple cases: text beyond ASCII, integers of more than 32
        // bits, a date before 1970 and empty containers.
        const QVariantMap values{
            {"text", QString::fromUtf8("频道 \xF0\x9F\x98\x80 \xEF\xBF\xBE \xEF\xB7\x90 plain")},
            {"numbers", QVariantList{0, 23, 24, qlonglong(1) << 40, -1, -(qlonglong(1) << 40),
                                     std::numeric_limits<double>::quiet_NaN(), -0.0, 1e300}},
            {"bytes", QByteArray("\x00\xff", 2)},
            {"when", QDateTime::fromMSecsSinceEpoch(-1700000000123, Qt::UTC)},
            {"json", QJsonArray{1, "two", QJsonValue::Null, QJsonObject{{"k", 3.5}}}},
            {"object", QJsonObject{{"a", QJsonArray{}}}},
            {"flags", QVariantList{true, false, QVariant::fromValue(nullptr), QVariantList{}}},
            {"list", QVariant::fromValue(list)},
            {"empty", QVariantMap{}}};
        QTest::newRow("every kind, as written")
            << KeyedArchiver::archivedDataWithRootObject(note("root", values));
        // Wide writes "k3" twice and reads nothing back, so here the readers have to pass over
        // each key without being asked for it.
        QTest::newRow("a key written twice, as written")
            << KeyedArchiver::archivedDataWithRootObject(
                   QVariant::fromValue(ArchivablePtr(std::make_shared<Wide>())));
        // Encoding works without a registration, so the archive itself is well formed; both
        // readers must then treat the unknown class alike.
        QTest::newRow("an unregistered class") << KeyedArchiver::archivedDataWithRootObject(
            QVariant::fromValue(ArchivablePtr(std::make_shared<Stranger>())));

        // A valid name entry, reused below so that each row differs from a good Note only in the
        // point it tests.
        const QByteArray name = cborText("name") + cborText("n");
        // The row titles say which duplicate counts, but the test itself only asserts that both
        // readers choose the same one.
        QTest::newRow("an object's key twice: the first")
            << archiveOf(noteOf(2, cborText("name") + cborText("first") + name));
        QTest::newRow("a map's key twice: the last")
            << archiveOf(noteOf(2, name + cborText("child") + cborHead(5, 2) + cborText("k") +
                                       cborText("1") + cborText("k") + cborText("2")));
        // cborHead picks the shortest form, so the longer ones are given as raw bytes.
        QTest::newRow("heads longer than needed")
            << archiveOf(noteOf(2, name + cborText("child") + QByteArray::fromHex("1805") +
                                       QByteArray::fromHex("7a00000001") + "x"));
        // Four pairs with "root" among them twice, first as an object and then as the integer 5,
        // and the archive's name at the very end.
        QTest::newRow("keys in another order, root twice")
            << cborHead(5, 4) + cborText("root") + noteOf(1, name) + cborText("version") +
                   cborHead(0, 1) + cborText("root") + cborHead(0, 5) + cborText("archive") +
                   cborText("VyroTV");
        QTest::newRow("version 1 in two bytes")
            << cborHead(5, 3) + cborText("archive") + cborText("VyroTV") + cborText("version") +
                   QByteArray::fromHex("1801") + cborText("root") + noteOf(1, name);
        // The value sits under "child", which Note does decode, so the readers must agree on what
        // they make of it.
        for (const char *hex : {"9f0102ff", "f93c00", "fa3fc00000", "1bffffffffffffffff",
                                "3bffffffffffffffff", "c11a5f000000", "f0", "5f41004101ff"})
            QTest::addRow("a value the writer never makes: %s", hex)
                << archiveOf(noteOf(2, name + cborText("child") + QByteArray::fromHex(hex)));
        // Here nobody asks for the value. The readers must still agree on whether its presence
        // spoils the whole archive.
        for (const char *hex :
             {"9f0102ff", "f93c00", "c074323032302d30312d30315430303a30303a30305a", "f7",
              "1bffffffffffffffff"})
            QTest::addRow("the same under a key nobody asks for: %s", hex)
                << archiveOf(noteOf(2, name + cborText("other") + QByteArray::fromHex(hex)));
        // cborText does not check its bytes, which lets these sequences into the archive exactly
        // as listed.
        for (const char *hex : {"c080", "eda080", "f8888080", "e282", "f4908080", "efbfbe"})
            QTest::addRow("text %s under a key nobody asks for", hex) << archiveOf(
                noteOf(2, name + cborText("other") + cborText(QByteArray::fromHex(hex))));
        // The integer 1 takes the place of a key in the object's own map; the next row does the
        // same one level down, in a map held by the object.
        QTest::newRow("a key that is no text, in an object")
            << archiveOf(noteOf(2, name + cborHead(0, 1) + cborText("x")));
        QTest::newRow("a key that is no text, in a map") << archiveOf(
            noteOf(2, name + cborText("child") + cborHead(5, 1) + cborHead(0, 1) + cborText("x")));
        // A safe list of two items, the integer 1 and the empty value of the row's title.
        QTest::newRow("nothing in a safe list") << archiveOf(
            noteOf(2, name + cborText("child") + cborHead(6, 0x56590002) + cborHead(4, 2) +
                          cborHead(0, 1) + QByteArray::fromHex("f7")));
        // The pair that noteOf writes has a third item here, so the array's length no longer fits
        // an object.
        QTest::newRow("an object of three parts")
            << archiveOf(cborHead(6, 0x56590001) + cborHead(4, 3) + cborText("Note") +
                         cborHead(5, 0) + cborHead(0, 1));
        QByteArray deep = cborText("leaf");
        // Each round puts a one-item array around what is there and adds a single byte, 0x81, so
        // 600 of them precede the text. Both readers must draw the line for nesting at a depth
        // that gives one result here.
        for (int i = 0; i < 600; ++i)
            deep = cborHead(4, 1) + deep;
        QTest::newRow("nested 600 deep") << archiveOf(noteOf(2, name + cborText("child") + deep));
        const QByteArray good = KeyedArchiver::archivedDataWithRootObject(note("n", 1));
        // One byte too many and one too few: the archive must end exactly with its root.
        QTest::newRow("a byte after the end") << good + "x";
        QTest::newRow("cut short") << good.chopped(1);
    }

    void bothReadersGiveOneResult() {
        QFETCH(QByteArray, archive);
        // The ordinary entry point, as callers use it; the next call forces the way through the
        // QCborValue tree.
        const QVariant fromBytes = KeyedArchiver::unarchiveObjectWithData(archive);
        const QVariant fromTree = KeyedArchiver::unarchiveCborObjectWithData(archive);
        QCOMPARE(fromBytes.isValid(), fromTree.isValid());
        // Compared as text, because the objects in the two results are separate instances, and
        // their shared pointers would never be equal.
        QCOMPARE(described(fromBytes), described(fromTree));
    }

    void badArchivesReadAsAbsent() {
        const QByteArray good =
            KeyedArchiver::archivedDataWithRootObject(note("n", QVariantList{1, 2, 3}));
        // Cuts the archive at each possible length, from no bytes to one short of the whole; a
        // failure prints the length.
        for (qsizetype cut = 0; cut < good.size(); ++cut)
            QVERIFY2(!KeyedArchiver::unarchiveObjectWithData(good.left(cut)).isValid(),
                     qPrintable(QString::number(cut)));
        QVERIFY(!KeyedArchiver::unarchiveObjectWithData(good + "x").isValid());
        QVERIFY(!KeyedArchiver::unarchiveObjectWithData("bplist00 not ours").isValid());
        // Well-formed CBOR with a root, but without the archive's name and version, so being
        // readable as CBOR is not enough.
        QVERIFY(!KeyedArchiver::unarchiveObjectWithData(QCborValue(QCborMap{{"root", 1}}).toCbor())
                     .isValid());
        // The head as written, but with a version that is no integer (the float beyond any
        // integer once tripped the conversion).
        for (const QCborValue &version :
             {QCborValue(4.48256e21), QCborValue(1.0), QCborValue("1")}) {
            // Each round starts from the good archive, so the version is its only fault. Even 1.0
            // is refused: it has the right value but is a floating-point number.
            QCborMap head = QCborValue::fromCbor(good).toMap();
            // Makes sure the key exists under this name. Otherwise the insertion would add a new
            // pair instead of replacing the version, and the check would prove nothing.
            QVERIFY(head.value("version").isInteger());
            head.insert(QStringLiteral("version"), version);
            QVERIFY2(!KeyedArchiver::unarchiveObjectWithData(QCborValue(head).toCbor()).isValid(),
                     qPrintable(version.toDiagnosticNotation()));
        }

        // A class that is not registered is never decoded.
        auto stranger = std::make_shared<Stranger>();
        const QByteArray foreign =
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(stranger)));
        // The archive must really have been written, or the refusal below would only show that
        // empty bytes are refused.
        QVERIFY(!foreign.isEmpty());
        QVERIFY(!KeyedArchiver::unarchiveObjectWithData(foreign).isValid());
    }

    void unsupportedValuesAreNotArchived() {
        // A QPoint has no form in the archive. One such value deep inside gives up the whole
        // archive rather than being left out silently.
        QVERIFY(
            KeyedArchiver::archivedDataWithRootObject(note("n", QVariant::fromValue(QPoint(1, 2))))
                .isEmpty());
        QVariant deep = QString("leaf");
        // A thousand lists around one text are more nesting than the encoder accepts, and it must
        // refuse instead of writing something.
        for (int i = 0; i < 1000; ++i)
            deep = QVariantList{deep};
        QVERIFY(KeyedArchiver::archivedDataWithRootObject(deep).isEmpty());
    }

    void filesAreWrittenAtomicallyIntoNewFolders() {
        // The folders are not made here, so archiving has to create them on the way.
        const QString path = QDir::homePath() + "/.cache/VyroTV/new/folder/Store.db";
        QVERIFY(KeyedArchiver::archiveRootObject(note("saved"), path));
        auto saved = std::dynamic_pointer_cast<Note>(
            KeyedArchiver::unarchiveObjectWithFile(path).value<ArchivablePtr>());
        QVERIFY(saved);
        QCOMPARE(saved->name, QString("saved"));
        // A failed archive leaves the previous file as it was.
        QVERIFY(!KeyedArchiver::archiveRootObject(QVariant::fromValue(QPoint()), path));
        QVERIFY(KeyedArchiver::unarchiveObjectWithFile(path).isValid());
        // Store.db is the only file listed, so neither the good nor the failed write leaves a
        // second one beside it.
        QVERIFY(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files) ==
                QStringList{"Store.db"});
        // Truncated on disk: absent.
        QFile f(path);
        // Half the file is a proper prefix of an archive, the case badArchivesReadAsAbsent covers
        // in memory.
        QVERIFY(f.resize(f.size() / 2));
        QVERIFY(!KeyedArchiver::unarchiveObjectWithFile(path).isValid());
        // A missing file gives the same invalid result as a damaged one, so callers need a single
        // check for both.
        QVERIFY(!KeyedArchiver::unarchiveObjectWithFile(path + ".missing").isValid());
    }
};

VYRO_TEST_MAIN_CORE(TestKeyedArchiver)
#include "tst_keyedarchiver.moc"
