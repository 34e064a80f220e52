/*
 * Checks paged list models: how pages merge at either end, how the page counter moves, and what
 * survives archiving, copying and JSON mapping. page() builds a list from short key strings and
 * keysOf() turns a list back into such strings, so the checks can compare plain key sequences. The
 * counter holds the last page merged and currentPage() gives the one to ask for next; pushBack()
 * moves both, while pushFront() leaves them alone. The rows live in the envelope's data, which
 * datas() and setDatas() read and write.
 */
#include "NetworkModel/Classes/deprecated/mapping/MacJsonPageableData.h"

#include "BaseKit/utils/KeyedArchiver.h"

#include <QTest>

#include <limits>

#include "support/TempHome.h"

// Small row with the key that pushFront() merges by; a row may leave its key null.
class PagedItem : public MacRestAutoMappingObject {
    VYRO_MODEL(PagedItem, MacRestAutoMappingObject)
    VYRO_TEXT(key, setKey)
    VYRO_TEXT(name, setName)
};
VYRO_MODEL_IMPL(PagedItem)

// A paged endpoint whose rows are its envelope's data, as the related-video list is.
class PagedList : public MacJsonPageableData {
    VYRO_MODEL(PagedList, MacJsonPageableData)

public:
    std::shared_ptr<LHSafeMutableArray> datas() const override { return data().safeList(); }
    void setDatas(const std::shared_ptr<LHSafeMutableArray> &list) override {
        // A null list is stored as an invalid QVariant, not as a variant that wraps a null
        // pointer.
        setData(list ? QVariant::fromValue(list) : QVariant());
    }
    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self) {
        // The row mapping is added to a clone made for this class, not to the inherited table.
        // connectMany() turns the elements of the JSON data array into PagedItem objects and
        // stores them under the same name.
        auto table = MacJsonPageableData::restObjectMapping()->cloneWithClass(self);
        table->connectMany(DataKey, PagedItem::restObjectMapping(), DataKey);
        return table;
    }
};
VYRO_MODEL_IMPL(PagedList)

namespace {
// A page holding items with these keys ("-" for an item without a key); null for none.
std::shared_ptr<PagedList> page(const QStringList &keys, bool withList = true) {
    auto p = PagedList::create();
    // Leaves the list unset, which is not the same as an empty list; the edge cases below need
    // both.
    if (!withList)
        return p;
    auto list = std::make_shared<LHSafeMutableArray>();
    for (const QString &k : keys) {
        auto item = PagedItem::create();
        // For "-" the key stays null, and keysOf() shows it as "-" again.
        if (k != "-")
            item->setKey(k);
        item->setName("n" + k);
        list->addObject(QVariant::fromValue(ArchivablePtr(item)));
    }
    p->setDatas(list);
    return p;
}

QStringList keysOf(const MacJsonPageableData &p) {
    QStringList keys;
    for (qint64 i = 0; i < p.count(); ++i) {
        auto item = std::dynamic_pointer_cast<PagedItem>(p.objectAtIndex(i).value<ArchivablePtr>());
        // "?" marks an entry that is not a PagedItem, so a wrong type shows up as a differing key.
        keys << (item ? (item->key().isNull() ? "-" : item->key()) : "?");
    }
    return keys;
}
} // namespace

class TestPageableData : public QObject {
    Q_OBJECT

private slots:
    void freshEnvelope() {
        PagedList p;
        // Page 1 counts as loaded from the start, so the next request is for page 2.
        QCOMPARE(p.pageCount().integer(), 1);
        QCOMPARE(p.currentPage(), 2);
        QVERIFY(!p.isOver());
        QCOMPARE(p.count(), 0);
        QVERIFY(!p.objectAtIndex(0).isValid());
    }

    // A page counts when it is merged: a failed request (no merge) asks for the same
    // page again; an empty page ends the paging and keeps the list.
    void pushBackAppendsAndCounts() {
        auto first = page({"a", "b"});
        first->pushBack(page({"c", "a"}));
        QCOMPARE(keysOf(*first), QStringList({"a", "b", "c", "a"}));
        QCOMPARE(first->currentPage(), 3);
        QVERIFY(!first->isOver());

        QCOMPARE(first->currentPage(), 3); // asking twice does not skip a page

        // The empty page still counts: 1 at the start, 2 after the first merge, 3 here.
        first->pushBack(page({}));
        QVERIFY(first->isOver());
        QCOMPARE(keysOf(*first), QStringList({"a", "b", "c", "a"}));
        QCOMPARE(first->pageCount().integer(), 3);
    }

    void pushBackEdges_data() {
        QTest::addColumn<bool>("ownList");
        QTest::addColumn<bool>("pageList");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("over");
        QTest::newRow("page without a list ends paging")
            << true << false << QStringList{"a"} << true;
        QTest::newRow("receiver without a list takes the page's")
            << false << true << QStringList{"x", "y"} << false;
        QTest::newRow("neither has a list") << false << false << QStringList{} << true;
    }
    void pushBackEdges() {
        QFETCH(bool, ownList);
        QFETCH(bool, pageList);
        QFETCH(QStringList, keys);
        QFETCH(bool, over);
        // When ownList is false the key "a" is ignored, which is why the second row expects just x
        // and y.
        auto first = page({"a"}, ownList);
        first->pushBack(page({"x", "y"}, pageList));
        QCOMPARE(keysOf(*first), keys);
        QCOMPARE(first->isOver(), over);
        // A null page ends paging too, even where the merge before it left the list open.
        first->pushBack(nullptr);
        QVERIFY(first->isOver());
    }

    void pushFrontMergesNewKeys() {
        auto first = page({"y", "b"});
        // New rows go to the front one by one and so end up reversed: x gives x,y,b; y is known
        // and skipped; z gives z,x,y,b; the row without a key has nothing to match and lands
        // first.
        first->pushFront(page({"x", "y", "z", "-"}));
        QCOMPARE(keysOf(*first), QStringList({"-", "z", "x", "y", "b"}));
        QCOMPARE(first->pageCount().integer(), 1);

        // Unlike with pushBack(), an empty page here does not end paging.
        first->pushFront(page({}));
        QVERIFY(!first->isOver());
        QCOMPARE(first->count(), 5);

        auto empty = page({}, false);
        // With no list of its own the receiver takes the page's rows as they are, so the repeated
        // k stays.
        empty->pushFront(page({"k", "k"}));
        QCOMPARE(keysOf(*empty), QStringList({"k", "k"}));
        // Five rows but four keys: the row without a key adds nothing to the set.
        QCOMPARE(first->collectKeys(), QSet<QString>({"x", "y", "z", "b"}));
    }

    void archiveKeepsPageCountNotEndFlag() {
        auto p = page({"a"});
        p->setErr_code(200);
        p->setPageCount(qint64(4));
        p->setIsOver(true);
        const QByteArray bytes =
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(p)));
        auto back = std::dynamic_pointer_cast<PagedList>(
            KeyedArchiver::unarchiveObjectWithData(bytes).value<ArchivablePtr>());
        QVERIFY(back);
        QCOMPARE(back->pageCount().integer(), 4);
        // The flag was true when archived, yet a restored list is open again and can ask for more
        // pages.
        QVERIFY(!back->isOver());
        QCOMPARE(keysOf(*back), QStringList({"a"}));

        auto copy = p->mutableCopy();
        QVERIFY(copy);
        QCOMPARE(copy->pageCount().integer(), 4);
        // A copy in memory, unlike the archive, carries the end flag along.
        QVERIFY(copy->isOver());
        copy->pushBack(page({"b"}));
        QCOMPARE(keysOf(*p), QStringList({"a"})); // the copy has its own list
    }

    // The count of a page read from the answer cache is whatever the file held.
    void pageCountFromADamagedArchive_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("next");
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        QTest::newRow("largest integer") << QVariant(top) << top;
        // A number too large for qint64 is held at the maximum, and the next page stays there
        // instead of overflowing.
        QTest::newRow("huge double") << QVariant(1e300) << top;
        QTest::newRow("huge text") << QVariant("99999999999999999999999") << top;
        QTest::newRow("negative") << QVariant(qint64(-5)) << qint64(-4);
    }
    void pageCountFromADamagedArchive() {
        QFETCH(QVariant, stored);
        QFETCH(qint64, next);
        auto p = page({"a"});
        p->setPageCount(stored);
        const QByteArray bytes =
            KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(p)));
        auto back = std::dynamic_pointer_cast<PagedList>(
            KeyedArchiver::unarchiveObjectWithData(bytes).value<ArchivablePtr>());
        QVERIFY(back);
        QCOMPARE(back->currentPage(), next);
        // The merge makes the page just asked for the new counter: from -5 the next page is -4,
        // then the counter is -4 and the next page -3. At the maximum both stay put.
        back->pushBack(page({"b"}));
        QCOMPARE(back->pageCount().integer(), next);
        QCOMPARE(back->currentPage(), next == std::numeric_limits<qint64>::max() ? next : next + 1);
        QCOMPARE(keysOf(*back), QStringList({"a", "b"}));
    }

    void mapsPagedAnswer() {
        const MappingResult r = PagedList::restObjectMapping()->mapData(
            R"({"err_code": 200, "err_msg": "", "pageCount": 9, "data": [{"key": "k1", "name": "one"}]})");
        auto p = r.as<PagedList>();
        QVERIFY(p);
        QCOMPARE(keysOf(*p), QStringList({"k1"}));
        QCOMPARE(p->pageCount().integer(), 1); // the answer's own keys do not reach the counter
    }
};

VYRO_TEST_MAIN_CORE(TestPageableData)
#include "tst_pageabledata.moc"
