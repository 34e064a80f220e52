#include "BaseKit/utils/KeyedArchiver.h"
#include "BaseKit/utils/LHSafeMutableArray.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "support/TempHome.h"

namespace {

// A small archivable class: a name and a child value.
class Note : public Archivable {
public:
    QString name;
    QVariant child;
    QString archiveClassName() const override { return "Note"; }
    void encodeWithCoder(KeyedArchiver &coder) const override {
        coder.encodeObject(name, "name");
        coder.encodeObject(child, "child");
    }
    void initWithCoder(const KeyedUnarchiver &coder) override {
        name = coder.decodeObjectForKey("name").toString();
        child = coder.decodeObjectForKey("child");
    }
};

// Archives fine but is never registered for decoding.
class Stranger : public Note {
public:
    QString archiveClassName() const override { return "Stranger"; }
};

QVariant note(const QString &name, const QVariant &child = {}) {
    auto n = std::make_shared<Note>();
    n->name = name;
    n->child = child;
    return QVariant::fromValue(ArchivablePtr(n));
}

} // namespace

class TestKeyedArchiver : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        KeyedArchiver::registerClass("Note", [] { return std::make_shared<Note>(); });
    }

    void roundTripKeepsClassesAndValues() {
        auto list = std::make_shared<LHSafeMutableArray>();
        list->addObject(note("first"));
        list->addObject(QString("text"));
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
        const QVariant root = note("root", QVariantList{QVariant::fromValue(list), plain});

        const QVariant back =
            KeyedArchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject(root));
        auto rootNote = std::dynamic_pointer_cast<Note>(back.value<ArchivablePtr>());
        QVERIFY(rootNote);
        QCOMPARE(rootNote->name, QString("root"));
        const QVariantList children = rootNote->child.toList();
        QCOMPARE(children.size(), 2);
        auto backList = children[0].value<std::shared_ptr<LHSafeMutableArray>>();
        QVERIFY(backList);
        QCOMPARE(backList->count(), 2);
        QCOMPARE(backList->objectAt<Note>(0)->name, QString("first"));
        QCOMPARE(backList->objectAtIndex(1).toString(), QString("text"));
        const QVariantMap backPlain = children[1].toMap();
        QCOMPARE(backPlain.keys(), plain.keys());
        for (const QString &key : plain.keys()) {
            QCOMPARE(backPlain[key].metaType(), plain[key].metaType());
            if (key != "null")
                QCOMPARE(backPlain[key], plain[key]);
        }
    }

    void equalObjectsGiveIdenticalBytes() {
        const QByteArray a =
            KeyedArchiver::archivedDataWithRootObject(note("n", QVariantMap{{"b", 1}, {"a", 2}}));
        const QByteArray b =
            KeyedArchiver::archivedDataWithRootObject(note("n", QVariantMap{{"a", 2}, {"b", 1}}));
        QVERIFY(!a.isEmpty());
        QCOMPARE(a, b);
    }

    void badArchivesReadAsAbsent() {
        const QByteArray good =
            KeyedArchiver::archivedDataWithRootObject(note("n", QVariantList{1, 2, 3}));
        for (qsizetype cut = 0; cut < good.size(); ++cut)
            QVERIFY2(!KeyedArchiver::unarchiveObjectWithData(good.left(cut)).isValid(),
                     qPrintable(QString::number(cut)));
        QVERIFY(!KeyedArchiver::unarchiveObjectWithData(good + "x").isValid());
        QVERIFY(!KeyedArchiver::unarchiveObjectWithData("bplist00 not ours").isValid());
        QVERIFY(!KeyedArchiver::unarchiveObjectWithData(QCborValue(QCborMap{{"root", 1}}).toCbor())
                     .isValid());

        // A class that is not registered is never decoded.
        auto stranger = std::make_shared<Stranger>();
        const QByteArray foreign =
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(stranger)));
        QVERIFY(!foreign.isEmpty());
        QVERIFY(!KeyedArchiver::unarchiveObjectWithData(foreign).isValid());
    }

    void unsupportedValuesAreNotArchived() {
        QVERIFY(
            KeyedArchiver::archivedDataWithRootObject(note("n", QVariant::fromValue(QPoint(1, 2))))
                .isEmpty());
        QVariant deep = QString("leaf");
        for (int i = 0; i < 1000; ++i)
            deep = QVariantList{deep};
        QVERIFY(KeyedArchiver::archivedDataWithRootObject(deep).isEmpty());
    }

    void filesAreWrittenAtomicallyIntoNewFolders() {
        const QString path = QDir::homePath() + "/.cache/VyroTV/new/folder/Store.db";
        QVERIFY(KeyedArchiver::archiveRootObject(note("saved"), path));
        auto saved = std::dynamic_pointer_cast<Note>(
            KeyedArchiver::unarchiveObjectWithFile(path).value<ArchivablePtr>());
        QVERIFY(saved);
        QCOMPARE(saved->name, QString("saved"));
        // A failed archive leaves the previous file as it was.
        QVERIFY(!KeyedArchiver::archiveRootObject(QVariant::fromValue(QPoint()), path));
        QVERIFY(KeyedArchiver::unarchiveObjectWithFile(path).isValid());
        QVERIFY(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files) ==
                QStringList{"Store.db"});
        // Truncated on disk: absent.
        QFile f(path);
        QVERIFY(f.resize(f.size() / 2));
        QVERIFY(!KeyedArchiver::unarchiveObjectWithFile(path).isValid());
        QVERIFY(!KeyedArchiver::unarchiveObjectWithFile(path + ".missing").isValid());
    }
};

VYRO_TEST_MAIN_CORE(TestKeyedArchiver)
#include "tst_keyedarchiver.moc"
