// The catalogue's filter rows and order bar as widgets: where a row puts its label and
// buttons, how a choice changes and what it reports, the stack of rows and its choices,
// and the order bar's pictures, clicks and count.
#include "search/ChooseFilter.h"
#include "search/LibViewChooseTypeView.h"
#include "search/LibViewConditionFilterButton.h"
#include "search/LibViewConditionFilterItemView.h"
#include "search/LibViewConditionFilterView.h"
#include "search/LibViewFilterItem.h"
#include "search/LibViewFilterList.h"
#include "search/LibViewListCategory.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/DesignGeometry.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "support/PointerEvents.h"
#include "support/TempHome.h"

namespace {

// "w40" measures 40 points wide.
qreal widthFromName(const QString &text, qreal) {
    // Fixed widths keep the layout numbers below independent of the installed fonts. Other text
    // counts as 24 points, so "全部" gets a button of 24 + 12 = 36.
    return text.startsWith('w') ? text.mid(1).toDouble() : 24;
}

// Builds one kind of filter from pairs of id and name, in the order given. An invalid QVariant as
// id makes a value without an id, and no pairs give an empty array, not a missing one.
std::shared_ptr<LibViewFilterList> kind(const QString &name, const QString &type,
                                        const QList<QPair<QVariant, QString>> &values) {
    auto list = LibViewFilterList::create();
    list->setFilterName(name);
    list->setFilterType(type);
    auto filters = LHSafeMutableArray::array();
    for (const auto &[id, valueName] : values) {
        auto item = LibViewFilterItem::create();
        item->setItemId(id);
        item->setItemName(valueName);
        filters->addObject(QVariant::fromValue(ArchivablePtr(item)));
    }
    list->setFilters(QVariant::fromValue(filters));
    return list;
}

// Wraps the kinds in the order given. The stack shows them from the bottom up in reverse, so this
// order decides both the rows and the list of choices.
std::shared_ptr<LibViewListCategory>
category(const QList<std::shared_ptr<LibViewFilterList>> &kinds) {
    auto category = LibViewListCategory::create();
    auto list = LHSafeMutableArray::array();
    for (const auto &k : kinds)
        list->addObject(QVariant::fromValue(ArchivablePtr(k)));
    category->setFilterItems(QVariant::fromValue(list));
    return category;
}

// Stands in for the catalogue as the delegate of the rows, the stack and the order bar. It only
// counts calls, which lets a test tell a change that was reported from one that was silent.
class Grid : public QObject,
             public LibViewConditionFilterItemViewDelegate,
             public LibViewChooseTypeViewDelegate {
public:
    int filterChanges = 0;
    int typeChanges = 0;
    void changeFilterCondition() override { ++filterChanges; }
    void changeType() override { ++typeChanges; }
};

// Writes each choice as "type=id", in the order getChooseInfo() gives. A row that stands on "全部"
// adds nothing, so an untouched stack gives an empty list.
QStringList choices(LibViewConditionFilterView &stack) {
    QStringList list;
    for (const auto &choice : stack.getChooseInfo())
        list << choice->filterType() + "=" + choice->itemIdStr();
    return list;
}

// The button carries the name of its picture as a property, so the tests compare names and need
// not look at pixels.
QString picture(const QAbstractButton *button) {
    return button->property(LibViewChooseTypeView::kImageNameProperty).toString();
}

} // namespace

class TestCatalogueControls : public QObject {
    Q_OBJECT
private slots:
    void rowPlacesItsLabelAndButtons() {
        // Values of 100 + 12 points in a row of 936: the buttons wrap after the sixth,
        // and the 790 rule sizes the row for two lines too.
        QList<QPair<QVariant, QString>> values;
        for (int i = 0; i < 9; ++i)
            values << qMakePair(QVariant(i + 1), QStringLiteral("w100"));
        LibViewConditionFilterItemView row(kind("地区", "areaId", values), nullptr, widthFromName);
        QCOMPARE(row.arrCount(), 2);
        QCOMPARE(row.getHeight(), 57.0);
        QCOMPARE(row.size(), QSize(936, 57));

        QCOMPARE(row.label()->text(), QStringLiteral("地    区"));
        QCOMPARE(row.label()->textFormat(), Qt::PlainText);
        // Frames here measure y upwards from the bottom: the first line of buttons is at 36 and
        // the second, below it, at 10.
        QCOMPARE(DesignGeometry::frame(row.label()), QRectF(0, 34, 50, 20));

        const auto &buttons = row.btnArr();
        QCOMPARE(buttons.size(), 10);
        QCOMPARE(buttons[0]->text(), QStringLiteral("全部"));
        // "全部" has index 9999 and the values follow it: value n has 9999 + n, so the first is
        // 10000 and the ninth 10008. The tests below pass these numbers to
        // clearOtherButtonChoosed().
        QCOMPARE(buttons[0]->buttonIndex(), 9999);
        QVERIFY(buttons[0]->isChoose());
        QCOMPARE(buttons[0]->buttonColor(), LibViewConditionFilterButton::orange());
        QCOMPARE(buttons[0]->textColor(), QColor(Qt::white));
        QCOMPARE(DesignGeometry::frame(buttons[0]), QRectF(58, 36, 36, 19));
        // The first value 15 points after "全部", the others 12 apart, then a new line.
        QCOMPARE(DesignGeometry::frame(buttons[1]), QRectF(109, 36, 112, 19));
        QCOMPARE(DesignGeometry::frame(buttons[2]).x(), 233.0);
        // A step is 112 + 12 = 124. The sixth value starts at 109 + 620 = 729 and ends at 841; a
        // seventh would end at 965, past the row's 936, so it wraps. The new line starts at 109,
        // under the first value and not under "全部".
        QCOMPARE(DesignGeometry::frame(buttons[6]), QRectF(109 + 5 * 124, 36, 112, 19));
        QCOMPARE(DesignGeometry::frame(buttons[7]), QRectF(109, 10, 112, 19));
        QCOMPARE(DesignGeometry::frame(buttons[9]), QRectF(109 + 2 * 124, 10, 112, 19));
        QCOMPARE(buttons[9]->buttonIndex(), 10008);
        QVERIFY(!buttons[9]->isChoose());
        QCOMPARE(buttons[9]->textColor(), LibViewConditionFilterButton::valueGrey());
    }

    // Where the buttons take more lines than the 790 count gives, the row is sized for
    // the buttons: the last one stands on the bottom line and a click reaches it.
    void rowIsSizedForTheLinesItsButtonsTake_data() {
        // Both rows need three lines. At 100 points six values fit a line: 6 + 6 + 1. At 36 points
        // a button is 48 wide with a step of 60, and a fourteenth would end at 109 + 13 * 60 + 48
        // = 937, one point too far, so it is 13 + 13 + 1.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("name");
        QTest::newRow("13 values of 100 points") << 13 << "w100";
        QTest::newRow("27 values of three characters") << 27 << "w36";
    }
    void rowIsSizedForTheLinesItsButtonsTake() {
        QFETCH(int, count);
        QFETCH(QString, name);
        QList<QPair<QVariant, QString>> values;
        for (int i = 0; i < count; ++i)
            values << qMakePair(QVariant(i + 1), name);
        QWidget window;
        // The window owns the row and deletes it.
        window.resize(1000, 200);
        auto *row = new LibViewConditionFilterItemView(kind("类型", "typeId", values), &window,
                                                       widthFromName);
        QCOMPARE(row->arrCount(), 3);
        QCOMPARE(row->size(), QSize(936, 83));
        LibViewConditionFilterButton *last = row->btnArr().last();
        // The bottom line is at 10 whatever the number of lines; further lines push the earlier
        // ones up.
        QCOMPARE(DesignGeometry::frame(last).y(), 10.0);

        // Destroyed before the window and its row, so the row outlives its delegate here. That is
        // allowed because a row holds its delegate weakly.
        Grid grid;
        row->setDelegate(&grid);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Sent through the window and not straight to the button, because a button outside the
        // bounds of its row would still take an event sent to it directly.
        PointerEvents::clickThroughWindow(last);
        QTRY_COMPARE(grid.filterChanges, 1);
        QVERIFY(last->isChoose());
        // The ids run from 1 to count, so the last button's id is the count itself.
        QCOMPARE(row->getChooseInfo()->itemIdStr(), QString::number(count));
    }

    void rowWithoutValuesHoldsOnlyAll() {
        LibViewConditionFilterItemView row(kind("年份", "year", {}));
        QCOMPARE(row.getHeight(), 31.0);
        QCOMPARE(row.btnArr().size(), 1);
        QVERIFY(row.btnArr()[0]->isChoose());
    }

    void choosingInARow() {
        // b[0] is "全部", b[1] and b[2] have the ids 7 and 8, and b[3] has no id.
        LibViewConditionFilterItemView row(
            kind("类型", "typeId", {{7, "w30"}, {8, "w30"}, {QVariant(), "w30"}}), nullptr,
            widthFromName);
        Grid grid;
        row.setDelegate(&grid);
        row.show();
        const auto &b = row.btnArr();
        const auto click = [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); };
        // Reads the whole row in button order, so that a second chosen button would show up as
        // well as a wrong one.
        const auto chosen = [&b] {
            QList<bool> list;
            for (auto *button : b)
                list << button->isChoose();
            return list;
        };

        click(b[0]); // "全部" is chosen already
        QCOMPARE(grid.filterChanges, 0);
        // "全部" gives an empty id, yet the choice still names its filter type.
        QCOMPARE(row.getChooseInfo()->itemIdStr(), QString(""));
        QCOMPARE(row.getChooseInfo()->filterType(), QStringLiteral("typeId"));

        click(b[1]);
        QCOMPARE(grid.filterChanges, 1);
        QCOMPARE(chosen(), (QList<bool>{false, true, false, false}));
        QCOMPARE(b[1]->buttonColor(), LibViewConditionFilterButton::orange());
        QCOMPARE(row.getChooseInfo()->itemIdStr(), QStringLiteral("7"));
        QVERIFY(!row.isChooseAll());

        click(b[1]); // the chosen value again: nothing
        QCOMPARE(grid.filterChanges, 1);

        click(b[2]); // another value of the row un-chooses the first
        QCOMPARE(grid.filterChanges, 2);
        QCOMPARE(chosen(), (QList<bool>{false, false, true, false}));
        QCOMPARE(b[1]->buttonColor(), QColor(Qt::transparent));
        QCOMPARE(b[1]->textColor(), LibViewConditionFilterButton::valueGrey());
        QCOMPARE(row.getChooseInfo()->itemIdStr(), QStringLiteral("8"));

        click(b[3]); // a value without an id is sent as 0
        // "0" stays distinct from the empty id of "全部", so this choice is not taken for no choice
        // at all.
        QCOMPARE(row.getChooseInfo()->itemIdStr(), QStringLiteral("0"));

        // Disabled during a request: a click changes nothing, not even the look.
        row.setEnable(false);
        click(b[0]);
        // The third change is the click on b[3] above; the disabled click adds none.
        QCOMPARE(grid.filterChanges, 3);
        QCOMPARE(chosen(), (QList<bool>{false, false, false, true}));
        QCOMPARE(b[0]->buttonColor(), QColor(Qt::transparent));
        row.setEnable(true);
        click(b[0]);
        QCOMPARE(grid.filterChanges, 4);
        QVERIFY(row.isChooseAll());
        QCOMPARE(row.getChooseInfo()->itemIdStr(), QString(""));
    }

    void hoverLooksOfTheButtons() {
        LibViewConditionFilterItemView row(kind("类型", "typeId", {{7, "动作"}}));
        auto *all = row.btnArr()[0];
        auto *value = row.btnArr()[1];
        // The hover methods are called directly, so the result does not depend on where the real
        // pointer is.
        value->mouseEntered();
        QCOMPARE(value->buttonColor(), LibViewConditionFilterButton::hoverGrey());
        QCOMPARE(value->textColor(), QColor(Qt::white));
        value->mouseExited();
        QCOMPARE(value->buttonColor(), QColor(Qt::transparent));
        QCOMPARE(value->textColor(), LibViewConditionFilterButton::valueGrey());
        all->mouseEntered(); // the chosen one keeps its look
        all->mouseExited();
        QCOMPARE(all->buttonColor(), LibViewConditionFilterButton::orange());
        QCOMPARE(all->textColor(), QColor(Qt::white));
    }

    // A row drops its delegate when the delegate goes away first.
    void rowHoldsItsDelegateWeakly() {
        LibViewConditionFilterItemView row(kind("类型", "typeId", {{7, "w30"}}));
        auto grid = std::make_unique<Grid>();
        row.setDelegate(grid.get());
        QCOMPARE(row.delegate(), grid.get());
        grid.reset();
        QVERIFY(!row.delegate());
        // True means that the choice moved, here from "全部" to the first value, with nobody left to
        // tell.
        QVERIFY(row.clearOtherButtonChoosed(10000)); // the choice still changes
    }

    void stackOfRows() {
        // The middle kind has a value but no name, and a kind without a name gets no row. The last
        // one has a name but no values and still gets its row with "全部".
        LibViewConditionFilterView stack(
            category({kind("类型", "typeId", {{7, "w30"}, {8, "w30"}}),
                      kind("", "hidden", {{1, "w30"}}), kind("年份", "year", {})}),
            nullptr, widthFromName);
        const auto &rows = stack.rows();
        QCOMPARE(rows.size(), 2);
        // The last kind at the bottom, the first on top, 28 points above it.
        QCOMPARE(rows[0]->filterList()->filterType(), QStringLiteral("year"));
        QCOMPARE(rows[1]->filterList()->filterType(), QStringLiteral("typeId"));
        QCOMPARE(stack.height(), 31.0 + 31.0 + 28.0);
        // Rows start 60 points from the left and touch each other: the second begins at 31, where
        // the first ends. The 28 points above them belong to the stack alone.
        QCOMPARE(DesignGeometry::frame(rows[0]), QRectF(60, 0, 936, 31));
        QCOMPARE(DesignGeometry::frame(rows[1]), QRectF(60, 31, 936, 31));

        Grid grid;
        stack.setDelegate(&grid);
        QCOMPARE(choices(stack), QStringList());
        // Index 10001 is the second value of this row, with the id 8. A choice made by this call
        // reaches the delegate just as a click does, through the delegate set on the stack.
        rows[1]->clearOtherButtonChoosed(10001);
        QCOMPARE(grid.filterChanges, 1);
        QCOMPARE(choices(stack), QStringList{"typeId=8"});

        stack.setEnable(false);
        QVERIFY(!rows[0]->clearOtherButtonChoosed(9999));
        // This row stands on 10001, so 10000 would be a real change. That it is refused shows that
        // the stack passes the disabled state on to its rows.
        QVERIFY(!rows[1]->clearOtherButtonChoosed(10000));
        QCOMPARE(grid.filterChanges, 1);
    }

    void choicesListTheLastKindFirst() {
        LibViewConditionFilterView stack(
            category({kind("类型", "typeId", {{7, "w30"}}), kind("地区", "areaId", {{2, "w30"}})}),
            nullptr, widthFromName);
        // Index 10000 is the first value in each row, so both rows leave "全部" and both appear in
        // the list.
        for (auto *row : stack.rows())
            row->clearOtherButtonChoosed(10000);
        QCOMPARE(choices(stack), (QStringList{"areaId=2", "typeId=7"}));
    }

    void stackOfUnnamedKindsIsOnlyItsTopSpace() {
        // An empty name and a null one are treated alike, and a null category below gives the same
        // bare stack.
        LibViewConditionFilterView stack(category({kind("", "a", {}), kind(QString(), "b", {})}));
        QVERIFY(stack.rows().isEmpty());
        QCOMPARE(stack.height(), 28.0);
        LibViewConditionFilterView none(nullptr);
        QCOMPARE(none.height(), 28.0);
    }

    void orderBarSwitchesOrderAndPictures() {
        // The caller owns the loaded bar, hence the unique_ptr, and a failed load is caught before
        // the first use.
        std::unique_ptr<LibViewChooseTypeView> bar(LibViewChooseTypeView::loadFromNib());
        QVERIFY(bar);
        bar->show();
        QAbstractButton *newest = bar->newestBtn();
        QAbstractButton *hot = bar->popularBtn();
        // Each button has one picture for chosen and one for not chosen: 1 and 2 for newest, 3 and
        // 4 for hot. A correct bar therefore shows either 1 with 4 or 2 with 3.
        QCOMPARE(picture(newest), QStringLiteral("LibChooseType1.png"));
        QCOMPARE(picture(hot), QStringLiteral("LibChooseType4.png"));
        QCOMPARE(DesignGeometry::frame(newest).topLeft(), QPointF(0, 0));
        QCOMPARE(DesignGeometry::frame(hot).topLeft(), QPointF(newest->width(), 0));
        QCOMPARE(bar->getOrderType(), QStringLiteral("newest"));

        Grid grid;
        bar->setDelegate(&grid);
        QTest::mouseClick(hot, Qt::LeftButton);
        QCOMPARE(bar->getOrderType(), QStringLiteral("hot"));
        QCOMPARE(picture(newest), QStringLiteral("LibChooseType2.png"));
        QCOMPARE(picture(hot), QStringLiteral("LibChooseType3.png"));
        QCOMPARE(grid.typeChanges, 1);
        // This differs from the filter rows, where a click on the chosen value reports nothing.
        QTest::mouseClick(hot, Qt::LeftButton); // the chosen order again also asks again
        QCOMPARE(grid.typeChanges, 2);

        // Disabled during a request: nothing changes, not even the pictures.
        bar->setIsEnable(false);
        QTest::mouseClick(newest, Qt::LeftButton);
        QCOMPARE(grid.typeChanges, 2);
        QCOMPARE(bar->getOrderType(), QStringLiteral("hot"));
        QCOMPARE(picture(newest), QStringLiteral("LibChooseType2.png"));
        bar->setIsEnable(true);

        QTest::mouseClick(newest, Qt::LeftButton);
        QCOMPARE(grid.typeChanges, 3);
        QCOMPARE(bar->getOrderType(), QStringLiteral("newest"));
        QCOMPARE(picture(newest), QStringLiteral("LibChooseType1.png"));
        QCOMPARE(picture(hot), QStringLiteral("LibChooseType4.png"));

        // The direct call counts as a click and makes the fourth report, after hot, hot and
        // newest. It also moves the bar off newest, so that reset() has something to undo.
        bar->clickPopular();
        bar->reset();
        QCOMPARE(bar->getOrderType(), QStringLiteral("newest"));
        QCOMPARE(picture(newest), QStringLiteral("LibChooseType1.png"));
        QCOMPARE(picture(hot), QStringLiteral("LibChooseType4.png"));
        QCOMPARE(grid.typeChanges, 4); // reset tells nobody
    }

    void orderBarCountStandsLeftOfItsLabel() {
        std::unique_ptr<LibViewChooseTypeView> bar(LibViewChooseTypeView::loadFromNib());
        // The count field does not exist until the first updateVideoCount(), so code that reads it
        // earlier has to expect null.
        QVERIFY(!bar->videoNumStr());
        const QRectF label = DesignGeometry::frame(bar->totalCountLabel());

        bar->updateVideoCount(0);
        QCOMPARE(bar->videoNumStr()->text(), QStringLiteral("  0  "));
        QCOMPARE(bar->totalStr()->text(), QStringLiteral("共"));
        QCOMPARE(bar->totalCountLabel()->palette().color(QPalette::WindowText),
                 LibViewConditionFilterButton::valueGrey());
        const QRectF count = DesignGeometry::frame(bar->videoNumStr());
        // The edges may differ by one point, which leaves room for rounding of the measured text
        // width.
        QVERIFY(qAbs(count.right() - label.left()) <= 1);
        QCOMPARE(count.y(), label.y());
        // From left to right stand "共", the count and the label. Each piece is placed against the
        // one to its right, so the label is the fixed point.
        QVERIFY(qAbs(DesignGeometry::frame(bar->totalStr()).right() - count.left()) <= 1);
        QCOMPARE(DesignGeometry::frame(bar->totalStr()).width(), 14.0);

        QLabel *countField = bar->videoNumStr();
        bar->updateVideoCount(123456);
        // The same pointer must come back: a second pair of labels would leave the old count on
        // show under the new one.
        QCOMPARE(bar->videoNumStr(), countField); // the same fields, moved
        QCOMPARE(bar->videoNumStr()->text(), QStringLiteral("  123456  "));
        const QRectF wider = DesignGeometry::frame(bar->videoNumStr());
        // The longer number grows to the left. Its right edge stays at the label, and "共" moves
        // left with it.
        QVERIFY(wider.left() < count.left());
        QVERIFY(qAbs(wider.right() - label.left()) <= 1);
        QVERIFY(qAbs(DesignGeometry::frame(bar->totalStr()).right() - wider.left()) <= 1);
        QCOMPARE(DesignGeometry::frame(bar->totalCountLabel()), label);
    }
};

VYRO_TEST_MAIN(TestCatalogueControls)
#include "tst_cataloguecontrols.moc"
