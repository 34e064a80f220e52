/*
 * Exercises a list and a string-keyed dictionary of QVariants at their edges: bad indexes, null
 * values and keys, duplicates, and use from two threads. Refused calls are silent, so the tests
 * make the call and then compare the contents or count to show nothing moved. Each slot builds its
 * own containers, so no state passes between tests and their order does not matter. The threaded
 * slots share one local list by reference and wait for their workers before it goes out of scope.
 */
#include "BaseKit/utils/LHSafeMutableArray.h"
#include "BaseKit/utils/LHSafeMutableDictionary.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include "support/TempHome.h"

class TestSafeCollections : public QObject {
    Q_OBJECT
private slots:
    void outOfRangeReadsGiveNothing() {
        LHSafeMutableArray list;
        QVERIFY(!list.objectAtIndex(0).isValid());
        list.addObject("a");
        list.addObject("b");
        // With two elements, index 2 is the first one past the end.
        for (qint64 index : {qint64(-1), qint64(2), LHSafeMutableArray::NotFound})
            QVERIFY2(!list.objectAtIndex(index).isValid(), qPrintable(QString::number(index)));
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.objectAtIndex(1).toString(), QString("b"));
    }

    void refusesNullsAndBadIndexes() {
        // No value, and a model object or nested list that is not there.
        const QVariantList nulls{QVariant(), QVariant::fromValue(ArchivablePtr()),
                                 QVariant::fromValue(std::shared_ptr<LHSafeMutableArray>())};
        // Made from a list it copies, or from one it takes over.
        const QVariantList given = QVariantList{"a", nulls[1], "b", "c"} + nulls;
        // Seven entries go in and three come out: nulls are dropped wherever they stand, and the
        // rest close up in order.
        QCOMPARE(LHSafeMutableArray(given).allObjects(), (QVariantList{"a", "b", "c"}));
        LHSafeMutableArray list{QVariantList(given)};
        QCOMPARE(list.count(), 3);
        // Every null goes through each way in; had one insert at 0 worked, "a" would no longer be
        // first in the comparison after the loop.
        for (const QVariant &null : nulls) {
            list.addObject(null);
            list.insertObject(null, 0);
            list.replaceObjectAtIndex(1, null);
            QCOMPARE(list.indexOfObject(null), LHSafeMutableArray::NotFound);
        }
        // Index 3 equals the count, so replacing there must not append, unlike an insert past the
        // end.
        list.replaceObjectAtIndex(3, "x");
        list.removeObjectAtIndex(3);
        list.removeObjectAtIndex(-1);
        QCOMPARE(list.allObjects(), (QVariantList{"a", "b", "c"}));

        list.insertObject("d", 10); // beyond the end appends
        QCOMPARE(list.objectAtIndex(3).toString(), QString("d"));
        list.replaceObjectAtIndex(0, "z");
        list.removeLastObject();
        QCOMPARE(list.allObjects(), (QVariantList{"z", "b", "c"}));

        LHSafeMutableArray empty;
        empty.removeLastObject();
        empty.removeObjectAtIndex(0);
        QCOMPARE(empty.count(), 0);
    }

    void indexOfFindsEqualElements() {
        LHSafeMutableArray list(QVariantList{"a", "b", "b"});
        QString equalButOther = QString("b").repeated(1);
        // Two elements match, at 1 and 2; the lowest index is returned.
        QCOMPARE(list.indexOfObject(equalButOther), 1);
        QCOMPARE(list.indexOfObject("missing"), LHSafeMutableArray::NotFound);
        QCOMPARE(list.indexOfObject(QVariant()), LHSafeMutableArray::NotFound);
        // A failed search can be fed straight into a read, which then yields an invalid QVariant.
        QVERIFY(!list.objectAtIndex(list.indexOfObject("missing")).isValid());
    }

    void copiesAndCapacityHints() {
        // The 2 is a capacity hint, neither a limit nor a fill: three appends give exactly three
        // elements.
        LHSafeMutableArray hinted(2);
        for (int i = 0; i < 3; ++i)
            hinted.addObject(i);
        LHSafeMutableArray copy(hinted);
        hinted.removeAllObjects();
        QCOMPARE(copy.allObjects(), (QVariantList{0, 1, 2}));
        QCOMPARE(hinted.count(), 0);
    }

    void concurrentAppendsLoseNothing() {
        LHSafeMutableArray list;
        auto append = [&list](int base) {
            return QThread::create([&list, base] {
                for (int i = 0; i < 1000; ++i)
                    list.addObject(base + i);
            });
        };
        QThread *a = append(0), *b = append(1000);
        a->start();
        b->start();
        // Deleting a QThread that is still running is fatal, so both must finish first.
        QVERIFY(a->wait(10000));
        QVERIFY(b->wait(10000));
        delete a;
        delete b;
        QCOMPARE(list.count(), 2000);
    }

    void lockIsRecursiveAndHoldsOthersOff() {
        LHSafeMutableArray list;
        list.lock();
        list.addObject(1); // same thread: no self-deadlock
        QCOMPARE(list.count(), 1);
        QThread *other = QThread::create([&list] { list.addObject(2); });
        other->start();
        // A false result means the wait timed out with the worker still stuck in its append.
        QVERIFY(!other->wait(100)); // blocked while we hold the lock
        QCOMPARE(list.count(), 1);
        // The unlock has to come before the second wait, as the worker cannot finish until the
        // lock is free.
        list.unlock();
        QVERIFY(other->wait(5000));
        delete other;
        QCOMPARE(list.count(), 2);
    }

    void dictionaryRefusesNullsAndKeepsFirstPair() {
        // Values come first and pair with keys by position: 1-a, 2-b, 3-a. The repeated "a" is
        // ignored, leaving two entries.
        LHSafeMutableDictionary dict(QVariantList{1, 2, 3}, QStringList{"a", "b", "a"});
        QCOMPARE(dict.count(), 2);
        QCOMPARE(dict.objectForKey("a").toInt(), 1);
        // Setting a null value does not remove the key; "a" still holds 1 afterwards.
        dict.setObject(QVariant(), "a");
        dict.setObject(QVariant::fromValue(ArchivablePtr()), "a");
        dict.setObject(QVariant::fromValue(ArchivablePtr()), "c");
        dict.setObject(5, QString());
        QCOMPARE(dict.objectForKey("a").toInt(), 1);
        QVERIFY(!dict.objectForKey(QString()).isValid());
        QCOMPARE(dict.count(), 2);
        // A later set does overwrite, from 1 to 9; only construction keeps the first pair.
        dict.setObject(9, "a");
        dict.removeObjectForKey("b");
        QCOMPARE(dict.objectForKey("a").toInt(), 9);
        QCOMPARE(dict.allKeys(), QStringList{"a"});
    }
};

VYRO_TEST_MAIN_CORE(TestSafeCollections)
#include "tst_safecollections.moc"
