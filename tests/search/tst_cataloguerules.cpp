// The catalogue's rules apart from any widget, as tables: rows for a total, the pages a
// result is asked in, the request parameters, when the table asks for more, a filter
// row's line count and its buttons' places, and its label.
#include "search/BaseLibViewController.h"
#include "search/ChooseFilter.h"
#include "search/LibFilterLayout.h"
#include "search/LibViewTableViewController.h"

#include <QApplication>
#include <QTest>

#include "support/TempHome.h"

using Pages = QList<QPair<int, int>>;
using Range = RowListView::Range;
using Scroll = LibViewTableViewController::Scroll;
// Lets the two types travel through QVariant, which is how the data tables hand their columns to
// QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Range)
Q_DECLARE_METATYPE(Scroll)

namespace {

// A measurer that reads the width from the text itself: "w12.5" is 12.5 wide.
qreal ruleWidthFromName(const QString &text, qreal) {
    // Drops the first character and reads the rest as a number. An empty name gives an empty text,
    // which converts to 0, so it measures 0 wide; the row "an empty name counts 24" relies on
    // that. The second argument plays no part.
    return text.mid(1).toDouble();
}

// Builds a choice the way the request parameters see it: a parameter name and the id to send under
// it.
std::shared_ptr<ChooseFilter> chosen(const QString &type, const QString &id) {
    auto filter = std::make_shared<ChooseFilter>();
    filter->setFilterType(type);
    filter->setItemIdStr(id);
    return filter;
}

} // namespace

class TestCatalogueRules : public QObject {
    Q_OBJECT
private slots:
    // Four posters to a row, rounded up: 4 fill one row, 5 need a second, and 25 need a seventh
    // for a single poster. A total of 0 has no row at all.
    void rowsForATotal_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("rows");
        for (const auto &[total, rows] :
             QList<QPair<int, int>>{{0, 0}, {1, 1}, {4, 1}, {5, 2}, {24, 6}, {25, 7}, {48, 12}})
            QTest::addRow("%d", total) << total << rows;
    }
    void rowsForATotal() {
        QFETCH(int, total);
        QFETCH(int, rows);
        QCOMPARE(BaseLibViewController::rowsFor(total), rows);
    }

    // The (pageCount, pageSize) of the first page and of every further page the table asks
    // for: it asks while fewer rows are loaded than the total calls for.
    void pagesOfAResult_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<Pages>("pages");
        // The first page is asked for before any total is known, so even an empty result costs one
        // request of 24.
        QTest::newRow("empty") << 0 << Pages{{1, 24}};
        QTest::newRow("one page") << 24 << Pages{{1, 24}};
        // 24 loaded posters make 6 rows and 25 call for 7, so there is a second page. Its size is
        // what is left, 25 - 24 = 1.
        QTest::newRow("one more") << 25 << Pages{{1, 24}, {2, 1}};
        QTest::newRow("48") << 48 << Pages{{1, 24}, {2, 24}};
        QTest::newRow("49") << 49 << Pages{{1, 24}, {2, 24}, {3, 1}};
        // After two pages 48 posters are loaded, 12 rows against the 13 that 50 call for; the
        // third page asks for 50 - 48 = 2.
        QTest::newRow("50") << 50 << Pages{{1, 24}, {2, 24}, {3, 2}};
        QTest::newRow("73") << 73 << Pages{{1, 24}, {2, 24}, {3, 24}, {4, 1}};
    }
    // Plays the screen and its table by hand: load a page, compare rows loaded with rows called
    // for, work out the next size, ask again.
    void pagesOfAResult() {
        QFETCH(int, total);
        QFETCH(Pages, pages);
        qint32 pageCount = 1;
        qint32 pageSize = BaseLibViewController::kPageSize;
        Pages asked{{pageCount, pageSize}};
        qint32 loaded = std::min(total, pageSize);
        // The comparison is in rows, not posters, as that is what the table knows about.
        while (BaseLibViewController::rowsFor(loaded) < BaseLibViewController::rowsFor(total)) {
            // The size is worked out from the page already loaded, before pageCount moves on. An
            // empty result means that the size stays as it is, so it must not be read as 0.
            if (const auto size =
                    BaseLibViewController::nextPageSize(total, pageCount, pageSize, true))
                pageSize = *size;
            asked << qMakePair(int(pageCount + 1), int(pageSize));
            // Capped at the total, since the last page may bring fewer posters than a full one.
            loaded = std::min(total, loaded + pageSize);
            ++pageCount;
            // Ends the loop should the sizes ever stop covering the total. The longest case in the
            // table asks for four pages.
            QVERIFY(asked.size() < 10);
        }
        QCOMPARE(asked, pages);
    }

    void pageSizeOfTheNextPage() {
        // A first page after a change keeps 24 even where a further page would ask less.
        QCOMPARE(BaseLibViewController::nextPageSize(25, 1, 24, false), std::optional<qint32>(24));
        // One page of 24 is loaded out of 25, so a further page asks for 1. The last argument
        // alone makes the difference to the case above.
        QCOMPARE(BaseLibViewController::nextPageSize(25, 1, 24, true), std::optional<qint32>(1));
        // No further page: the size stays as it was.
        QCOMPARE(BaseLibViewController::nextPageSize(48, 2, 24, true), std::nullopt);
        // With a total of 0 there is nothing beyond page 1. The answer is "no size", not a size of
        // 0.
        QCOMPARE(BaseLibViewController::nextPageSize(0, 1, 24, true), std::nullopt);
    }

    // Each row gives the whole expected map, so a parameter too many fails as surely as a missing
    // one. The values are text throughout, numbers included.
    void requestParameters_data() {
        QTest::addColumn<bool>("withLibId");
        QTest::addColumn<bool>("more");
        QTest::addColumn<QList<QStringList>>("filters"); // (type, id)
        QTest::addColumn<QVariantMap>("expected");
        // What is sent when nothing is chosen. pageCount is "1" although the test passes 4 as the
        // current page: a request that is not for a further page starts over.
        const QVariantMap base{{"orderType", "hot"}, {"pageSize", "24"}, {"pageCount", "1"}};
        // insert() replaces the value of a key that is already there, so a row can change a base
        // parameter as well as add one.
        auto with = [&base](std::initializer_list<std::pair<const char *, const char *>> extra) {
            QVariantMap map = base;
            for (const auto &[key, value] : extra)
                map.insert(key, value);
            return map;
        };
        QTest::newRow("library, first page")
            << true << false << QList<QStringList>{} << with({{"libId", "3"}});
        QTest::newRow("no library for the search grid")
            << false << false << QList<QStringList>{} << base;
        // The current page is 4, so the further one is 5.
        QTest::newRow("further page")
            << true << true << QList<QStringList>{} << with({{"libId", "3"}, {"pageCount", "5"}});
        QTest::newRow("chosen filters")
            << true << false << QList<QStringList>{{"areaId", "2"}, {"typeId", "7"}}
            << with({{"libId", "3"}, {"areaId", "2"}, {"typeId", "7"}});
        // The filters go in after the fixed parameters and under their own type as the key, so one
        // named like a fixed parameter takes its place.
        QTest::newRow("a filter replaces the page size and the library")
            << true << false << QList<QStringList>{{"pageSize", "9"}, {"libId", "0"}}
            << with({{"libId", "0"}, {"pageSize", "9"}});
        // Order matters in the list of choices: both go to the key "year", and 2021 is written
        // last.
        QTest::newRow("a later filter of one type wins")
            << false << false << QList<QStringList>{{"year", "2020"}, {"year", "2021"}}
            << with({{"year", "2021"}});
        QTest::newRow("a filter without a type adds nothing")
            << false << false << QList<QStringList>{{QString(), "4"}} << base;
    }
    void requestParameters() {
        QFETCH(bool, withLibId);
        QFETCH(bool, more);
        QFETCH(QList<QStringList>, filters);
        QFETCH(QVariantMap, expected);
        QList<std::shared_ptr<ChooseFilter>> choices;
        for (const QStringList &f : filters)
            choices << chosen(f[0], f[1]);
        // 4 is the page loaded last and 24 its size; every row uses the same numbers, so only the
        // flags and choices vary.
        const QVariantMap params = BaseLibViewController::parameters(
            withLibId ? std::optional<qint32>(3) : std::nullopt, "hot", 24, 4, more, choices);
        QCOMPARE(params, expected);
    }

    // A range is its first row and a number of rows: {3, 3} covers rows 3 to 5. Loaded and total
    // both count rows here, not posters.
    void tableAsksForMore_data() {
        QTest::addColumn<Range>("visible");
        QTest::addColumn<Range>("old");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("delegate");
        QTest::addColumn<Scroll>("outcome");
        // Rows 3 to 5 are in view after 2 to 4. Row 5 is the last of the 6 loaded, it was not in
        // view before, and 6 is less than 12, so the table asks.
        QTest::newRow("last loaded row comes into view")
            << Range{3, 3} << Range{2, 3} << 6 << 12 << true << Scroll::AskForMore;
        // The old range still ends at row 4, as in the case above, so row 5 counts as new once
        // more although it has been in view since then.
        QTest::newRow("every scroll that keeps it in view asks again")
            << Range{4, 2} << Range{2, 3} << 6 << 12 << true << Scroll::AskForMore;
        QTest::newRow("no new row at the bottom")
            << Range{1, 3} << Range{2, 3} << 6 << 12 << true << Scroll::Nothing;
        // Row 4 is the last of the 5 loaded and more are to come, yet an unchanged range does not
        // ask.
        QTest::newRow("the same rows")
            << Range{2, 3} << Range{2, 3} << 5 << 12 << true << Scroll::Nothing;
        QTest::newRow("a new row that is not the last")
            << Range{2, 3} << Range{1, 3} << 6 << 12 << true << Scroll::Remember;
        QTest::newRow("everything loaded")
            << Range{9, 3} << Range{8, 3} << 12 << 12 << true << Scroll::Remember;
        // Loaded may exceed the total without causing a request: the test is for fewer rows, not
        // for a different number.
        QTest::newRow("more rows than the total calls for")
            << Range{9, 3} << Range{8, 3} << 12 << 10 << true << Scroll::Remember;
        QTest::newRow("no delegate")
            << Range{3, 3} << Range{2, 3} << 6 << 12 << false << Scroll::Remember;
    }
    void tableAsksForMore() {
        QFETCH(Range, visible);
        QFETCH(Range, old);
        QFETCH(int, loaded);
        QFETCH(int, total);
        QFETCH(bool, delegate);
        QFETCH(Scroll, outcome);
        QCOMPARE(LibViewTableViewController::scrollOutcome(visible, old, loaded, total, delegate),
                 outcome);
    }

    // Only the exact spelling "smallVertical" gets the tall row. Anything else, a null type
    // included, falls back to 160.
    void rowHeightFollowsTheKindExactly() {
        QCOMPARE(LibViewTableViewController::rowHeightForType("smallVertical"), 350.0);
        QCOMPARE(LibViewTableViewController::rowHeightForType("smallvertical"), 160.0);
        QCOMPARE(LibViewTableViewController::rowHeightForType("smallHorizontal"), 160.0);
        QCOMPARE(LibViewTableViewController::rowHeightForType(QString()), 160.0);
    }

    // Each value counts its text width + 24, cut to whole points, against 790.
    void filterRowLineCount_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("lines");
        QTest::newRow("no values") << QStringList{} << 1;
        // 766 + 24 = 790 still fits; one point more, 767 + 24 = 791, does not.
        QTest::newRow("exactly 790") << QStringList{"w766"} << 1;
        QTest::newRow("791") << QStringList{"w767"} << 2;
        // Each counts 383 + 24 = 407, together 814, so the second one opens a new line.
        QTest::newRow("two halves") << QStringList{"w383", "w383"} << 2;
        // Each value adds 24.9, and the running sum is cut to 24, 48, 72 and so on, ending at 768.
        // Without the cut it would be 796.8 and need a second line. A 33rd value brings 792, which
        // does.
        QTest::newRow("fractions are cut at every step") << QStringList(32, "w0.9") << 1;
        QTest::newRow("one more value") << QStringList(33, "w0.9") << 2;
        // 724 for the first, then 724 + 124 = 848 opens line two and the sum restarts from 0, not
        // from 124. The last value gives 724 and fits; had the 124 been kept, it would need a
        // third line.
        QTest::newRow("the overflowing value is not counted into the next line")
            << QStringList{"w700", "w100", "w700"} << 2;
        QTest::newRow("a third line") << QStringList{"w700", "w100", "w700", "w100"} << 3;
        QTest::newRow("an empty name counts 24") << QStringList(33, QString()) << 2;
    }
    void filterRowLineCount() {
        QFETCH(QStringList, names);
        QFETCH(int, lines);
        QCOMPARE(LibFilterLayout::lineCount(names, ruleWidthFromName), lines);
        // 26 for each line and 5 once: one line is 31 high, two are 57.
        QCOMPARE(LibFilterLayout::rowHeight(lines), lines * 26 + 5);
    }

    // Buttons follow each other 12 apart from the first place and wrap at 936.
    void filterRowButtonPlaces_data() {
        QTest::addColumn<QList<qreal>>("widths");
        QTest::addColumn<QList<QPointF>>("origins");
        // Each place is the one before plus that button's width and 12: 109 + 50 + 12 = 171, then
        // 171 + 60 + 12 = 243.
        QTest::newRow("one line") << QList<qreal>{50, 60, 70}
                                  << QList<QPointF>{{109, 10}, {171, 10}, {243, 10}};
        // The third button would start at 933 and end at 1333, past 936, so it goes back to 109
        // one line down. A line further down has a smaller y: 10 - 26 = -16.
        QTest::newRow("wrapping") << QList<qreal>{400, 400, 400, 10}
                                  << QList<QPointF>{{109, 10}, {521, 10}, {109, -16}, {521, -16}};
        // The second button starts at 109 + 400 + 12 = 521 and ends at 521 + 415 = 936, exactly on
        // the limit. With 416 it ends at 937 and wraps.
        QTest::newRow("right edge at 936 stays")
            << QList<qreal>{400, 415} << QList<QPointF>{{109, 10}, {521, 10}};
        QTest::newRow("one point more wraps")
            << QList<qreal>{400, 416} << QList<QPointF>{{109, 10}, {109, -16}};
        // The test counts the previous button's width from the current place, so a wide
        // first value pushes itself and the next one down a line each.
        QTest::newRow("a first value wider than the row")
            << QList<qreal>{900, 20} << QList<QPointF>{{109, -16}, {109, -42}};
        // Places keep their fractions, 109 + 36.5 + 12 = 157.5, unlike the line count above, which
        // cuts its sums to whole points.
        QTest::newRow("fractional widths")
            << QList<qreal>{36.5, 36.25} << QList<QPointF>{{109, 10}, {157.5, 10}};
    }
    void filterRowButtonPlaces() {
        QFETCH(QList<qreal>, widths);
        QFETCH(QList<QPointF>, origins);
        QCOMPARE(LibFilterLayout::valueOrigins(109, 10, widths), origins);
    }

    // Four spaces go in after the first character, whatever follows it. A single character
    // therefore gets them at its end, and an empty name stays empty.
    void filterRowLabel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("two characters") << "地区"
                                        << "地    区";
        QTest::newRow("one") << "年"
                             << "年    ";
        QTest::newRow("three") << "类型片"
                               << "类    型片";
        QTest::newRow("empty") << ""
                               << "";
        // This character takes two QChars in a QString. The spaces have to go after both: a split
        // after the first QChar would tear the character apart.
        QTest::newRow("a character outside the basic plane") << "𠀀区"
                                                             << "𠀀    区";
    }
    void filterRowLabel() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(LibFilterLayout::filterName(name), label);
    }
};

VYRO_TEST_MAIN(TestCatalogueRules)
#include "tst_cataloguerules.moc"
