// The group rows: groups and headline slots shown for the content only, texts, panel
// colours, headline icons by cell kind and place, hover looks, and clicks on pictures and
// headlines.
#include "RowCellFixtures.h"

#include "browse/DoubleHorizontalGroupCell.h"
#include "browse/ElidedLabel.h"
#include "browse/FourHorizontalGroupCell.h"
#include "browse/PosterGridCell.h"
#include "browse/PosterPictureView.h"

#include "support/FakeService.h"
#include "support/TempHome.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MaskImageView.h"
#include "uikit/MaskPanelView.h"
#include "uikit/RowListDataSource.h"
#include "uikit/RowListView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

using namespace RowCellFixtures;

namespace {

// Gives the item headlines named after the group and their place: group("c", 2) carries "c
// headline 0" and "c headline 1". The tests find a headline again by that text or by its index in
// ext().
QVariant group(const QString &name, int headlines, const QString &bgcolor = QString()) {
    QVariantList ext;
    for (int i = 0; i < headlines; ++i)
        ext << item(QStringLiteral("%1 headline %2").arg(name).arg(i));
    QVariant element = withExt(item(name, name + " desc"), ext);
    // Null and empty differ here: only a null string skips the setter, so the default argument
    // leaves the colour as item() made it.
    if (!bgcolor.isNull())
        dataOf(element)->setBgcolor(bgcolor);
    return element;
}

// Asks isHidden(), not isVisible(): a slot counts as shown unless it was itself hidden, so this
// also works on cells that were never put on screen.
QList<bool> shownSlots(const GroupItemView *view) {
    QList<bool> shown;
    for (const GroupSwichView *slot : view->swichArr())
        shown << !slot->isHidden();
    return shown;
}

// Turns the registry's pixmap into a QImage, whose equality compares the contents.
QImage image(const char *name) {
    return ImageRegistry::shared().imageNamed(name).toImage();
}

} // namespace

// Has no fields: each test builds its own cells, so none depends on what another left in a view.
// The real pointer does outlive a test, which is why the scrolling test moves it away at its end.
class TestGroupCells : public QObject {
    Q_OBJECT
private slots:
    // Fills one cell twice, the second time with less, so what the first filling showed must be
    // hidden again and not merely be absent from a fresh cell.
    void groupsAndHeadlinesShowOnlyWhatTheRowHas() {
        auto cell = makeCell<DoubleHorizontalGroupCell>();
        // Both groups and all their slots show after this. The next filling has one group with two
        // headlines, so group 1 and slots 2 and 3 of group 0 have something to drop.
        cell->setContent(list({group("a", 4), group("b", 4)}), {});
        cell->setContent(list({group("c", 2)}), {});
        const auto groups = cell->groups();
        QCOMPARE(groups.size(), 2);
        QVERIFY(!groups[0]->isHidden());
        QVERIFY(groups[1]->isHidden());
        QCOMPARE(shownSlots(groups[0]), (QList<bool>{true, true, false, false}));
        QCOMPARE(groups[0]->name()->text(), QStringLiteral("c"));
        QCOMPARE(groups[0]->desc()->text(), QStringLiteral("c desc"));
        QCOMPARE(groups[0]->swichArr()[1]->title()->text(), QStringLiteral("c headline 1"));
        QCOMPARE(groups[0]->pic()->image().toImage(), image("DefaultChart1"));

        // More items than groups, more headlines than slots: the first ones show.
        auto four = makeCell<FourHorizontalGroupCell>();
        // Five items for four groups, so "t" has no place, and seven headlines for the five slots
        // of "p". "q" has an empty headline list and "r" was given none at all; both must show no
        // slot.
        four->setContent(
            list({group("p", 7), group("q", 0), item("r"), group("s", 1), group("t", 1)}), {});
        QCOMPARE(four->groups().size(), 4);
        QCOMPARE(shownSlots(four->groups()[0]), QList<bool>(5, true));
        QCOMPARE(shownSlots(four->groups()[1]), QList<bool>(5, false));
        QCOMPARE(shownSlots(four->groups()[2]), QList<bool>(5, false));
        QCOMPARE(four->groups()[2]->desc()->text(), QString());
        // A null list is valid content and counts as no items: every group is hidden.
        four->setContent(nullptr, {});
        for (GroupItemView *view : four->groups())
            QVERIFY(view->isHidden());
    }

    // A refilled group never shows the picture or badge its earlier item asked for.
    void refilledGroupsDropTheirEarlierPictures() {
        // Picture and badge get the same slow address, so both replies are still on their way when
        // the group is refilled with an item that has neither.
        FakeService service;
        QVERIFY(service.start());
        service.route("GET", "/slow.png",
                      FakeResponse::bytes(png(Qt::red), "image/png").delayed(300));
        auto cell = makeCell<DoubleHorizontalGroupCell>();
        cell->show();
        cell->setContent(list({item("a", {}, service.url("/slow.png").toString(),
                                    service.url("/slow.png").toString())}),
                         {});
        // Waits until both requests have reached the service. Refilling sooner could mean that no
        // reply was pending, and the checks would pass without testing anything.
        QVERIFY(service.waitForRequests("/slow.png", 2));
        cell->setContent(list({item("b")}), {});
        // 600 ms outlasts the 300 ms the replies are held back, so a late picture would have
        // landed by now.
        QTest::qWait(600);
        QCOMPARE(cell->groups()[0]->pic()->image().toImage(), image("DefaultChart1"));
        // The badge has no placeholder: without an address its image is null, while the picture
        // falls back to DefaultChart1.
        QVERIFY(cell->groups()[0]->icon()->image().isNull());
    }

    void leftPanelTakesTheItemsColour_data() {
        QTest::addColumn<QString>("bgcolor");
        QTest::addColumn<QColor>("colour");
        // The digits are read in pairs as red, green and blue: F8 is 248, 8E is 142, 1B is 27.
        QTest::newRow("six hex digits") << "F88E1B" << QColor(248, 142, 27);
        QTest::newRow("with 0x") << "0x0000ff" << QColor(0, 0, 255);
        // The null string makes group() skip setBgcolor, so this row tests an item whose colour
        // was never set.
        QTest::newRow("absent") << QString() << QColor(Qt::black);
        QTest::newRow("unreadable") << "orange" << QColor(Qt::black);
        // The same digits as the first row, but the leading number sign makes the text unreadable
        // and the panel black.
        QTest::newRow("number sign") << "#F88E1B" << QColor(Qt::black);
    }
    void leftPanelTakesTheItemsColour() {
        QFETCH(QString, bgcolor);
        QFETCH(QColor, colour);
        auto cell = makeCell<DoubleHorizontalGroupCell>();
        // The first filling colours the panel 336699, so the black rows prove that a missing or
        // unreadable colour resets a reused panel. If such a value were just ignored, the panel
        // would stay at (51, 102, 153).
        cell->setContent(list({group("a", 1, "336699")}), {});
        cell->setContent(list({group("a", 1, bgcolor)}), {});
        QCOMPARE(cell->groups()[0]->panelColorShown(), colour);
        // The right panel keeps its light grey whatever colour the item brings.
        QCOMPARE(cell->groups()[0]->rightPanel()->palette().color(QPalette::Window),
                 QColor(242, 242, 242));
    }

    void headlinesCarryTheirCellsIcons() {
        auto twin = makeCell<DoubleHorizontalGroupCell>();
        for (GroupItemView *view : twin->groups())
            for (GroupSwichView *slot : view->swichArr()) {
                QCOMPARE(slot->norImage().toImage(), image("TemplatePlayNor"));
                QCOMPARE(slot->hovImage().toImage(), image("TemplatePlayHov"));
                // The normal icon shows from the start.
                QCOMPARE(slot->icon()->pixmap().toImage(), image("TemplatePlayNor"));
            }
        auto four = makeCell<FourHorizontalGroupCell>();
        for (GroupItemView *view : four->groups()) {
            // The trailing underscore keeps the name clear of Qt's slots macro.
            const auto slots_ = view->swichArr();
            // The group's last view is its last headline slot, and only it has the plus.
            QCOMPARE(view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).last(),
                     slots_.last());
            for (GroupSwichView *slot : slots_) {
                // Compares pointers, so of the five slots only the one at index 4 expects the plus
                // icons.
                const bool last = slot == slots_.last();
                QCOMPARE(slot->norImage().toImage(),
                         image(last ? "TemplateSmallPlusNor" : "TemplatePlayNor"));
                QCOMPARE(slot->hovImage().toImage(),
                         image(last ? "TemplateSmallPlusHov" : "TemplatePlayHov"));
                QCOMPARE(slot->icon()->pixmap().toImage(), slot->norImage().toImage());
            }
        }
        // The picture's mask is the posters' orange one with the play icon.
        MaskPanelView *panel = four->groups()[0]->maskImageView()->panel();
        QCOMPARE(panel->backgroundColor(), PosterGridCell::maskOrange());
        QCOMPARE(panel->icon()->pixmap().toImage(), image("PlayIcon"));
    }

    void headlinesTakeTheHoverLookUnderThePointer() {
        auto cell = makeCell<DoubleHorizontalGroupCell>();
        cell->setContent(list({group("a", 4)}), {});
        cell->show();
        // QWidget::palette() answers for the window's current state, so the window is made active
        // before any colours are read.
        QApplication::setActiveWindow(cell.get());
        QVERIFY(QTest::qWaitForWindowActive(cell.get()));
        GroupSwichView *slot = cell->groups()[0]->swichArr()[1];
        // Reads background, title colour and icon anew at each call and returns them as one tuple,
        // so a hover look that changed only in part fails the comparison.
        const auto look = [slot] {
            return std::make_tuple(slot->palette().color(QPalette::Window),
                                   slot->title()->palette().color(QPalette::WindowText),
                                   slot->icon()->pixmap().toImage());
        };
        // The event goes straight to the slot and the real pointer stays put. Its three positions
        // are relative to the slot, to the window and to the screen.
        QEnterEvent enter(QPointF(5, 5), slot->mapTo(cell.get(), QPointF(5, 5)),
                          slot->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(slot, &enter);
        QCOMPARE(look(), std::make_tuple(QColor(242, 242, 242), QColor(Qt::black),
                                         image("TemplatePlayHov")));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(slot, &leave);
        QCOMPARE(look(),
                 std::make_tuple(QColor(Qt::white), QColor(51, 51, 51), image("TemplatePlayNor")));
    }

    // A page that scrolls under a still pointer takes the hover look off the headline it
    // carried away, as it does for the other hover views.
    void aHeadlineLosesItsHoverLookWhenThePageScrollsFromUnderThePointer() {
        struct GroupRows : RowListDataSource {
            int numberOfRows(RowListView *) override { return 10; }
            QWidget *viewForRow(RowListView *rows, int) override {
                const QString kind = QStringLiteral("GroupRow");
                auto *cell =
                    qobject_cast<DoubleHorizontalGroupCell *>(rows->makeViewWithIdentifier(kind));
                // A cell is built and initialised only when there is none to reuse. The identifier
                // set here is what lets makeViewWithIdentifier find it later; the content is set
                // in both cases.
                if (!cell) {
                    cell = new DoubleHorizontalGroupCell;
                    cell->initCell();
                    RowListView::setViewIdentifier(cell, kind);
                }
                cell->setContent(list({group("a", 4), group("b", 4)}), {});
                return cell;
            }
        } source;
        // Declared after source, so the page is destroyed before the data source it points to.
        RowListView page;
        page.setRowHeight(DoubleHorizontalGroupCell::height());
        page.resize(1280, 500);
        page.setDataSource(&source);
        page.reloadData();
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        GroupSwichView *slot = qobject_cast<DoubleHorizontalGroupCell *>(page.viewAtRow(0))
                                   ->groups()[0]
                                   ->swichArr()[1];
        QCursor::setPos(slot->mapToGlobal(slot->rect().center()));
        // The platform reports the moved pointer some time later, so this polls instead of
        // checking once.
        QTRY_COMPARE(slot->palette().color(QPalette::Window), QColor(242, 242, 242));

        // The row moves up by two headlines; the pointer stays where it was.
        page.scrollToY(2 * slot->height());
        // Makes sure the scroll really carried the slot away from the pointer; otherwise the
        // checks below would prove nothing.
        QVERIFY(!slot->rect().contains(slot->mapFromGlobal(QCursor::pos())));
        // Checked once, without polling: the hover look must be gone by the time scrollToY
        // returns.
        QCOMPARE(slot->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(slot->title()->palette().color(QPalette::WindowText), QColor(51, 51, 51));
        QCOMPARE(slot->icon()->pixmap().toImage(), image("TemplatePlayNor"));
        QCursor::setPos(QPoint(1500, 1000));
    }

    void picturesTapTheirItemAndHeadlinesTheirItemWithTheHeadline() {
        auto cell = makeCell<FourHorizontalGroupCell>();
        cell->show();
        QVERIFY(QTest::qWaitForWindowExposed(cell.get()));
        Taps taps;
        const QVariantList items{group("a", 3), group("b", 2)};
        cell->setContent(list(items), taps.block());
        const auto groups = cell->groups();

        // Sends the double click to the window, so Qt itself finds the widget under that point.
        // Each double click must add a single tap.
        const auto doubleClick = [&](QWidget *target) {
            QTest::mouseDClick(cell->windowHandle(), Qt::LeftButton, {},
                               target->mapTo(cell.get(), target->rect().center()));
        };
        doubleClick(groups[1]->maskImageView());
        QCOMPARE(taps.calls.size(), 1);
        QCOMPARE(taps.calls[0].first, items[1]);
        QVERIFY(!taps.calls[0].second.isValid());

        doubleClick(groups[0]->swichArr()[2]);
        QCOMPARE(taps.calls.size(), 2);
        QCOMPARE(taps.calls[1].first, items[0]);
        // A headline's tap carries two values: the group's item and the entry of its ext() list at
        // the slot's index, here 2.
        QCOMPARE(taps.calls[1].second, dataOf(items[0])->ext().safeList()->objectAtIndex(2));

        // A slot whose place has no headline taps the item alone; no callback, no tap.
        groups[1]->clickAction(groups[1]->swichArr()[4]);
        // Group "b" has headlines 0 and 1, so slot 4 is hidden and cannot be clicked; the test
        // calls clickAction itself.
        QCOMPARE(taps.calls.size(), 3);
        QCOMPARE(taps.calls[2].first, items[1]);
        QVERIFY(!taps.calls[2].second.isValid());
        cell->setContent(list(items), {});
        QTest::mouseClick(groups[0]->swichArr()[0], Qt::LeftButton);
        QCOMPARE(taps.calls.size(), 3);
    }
};

// Q_OBJECT stands in a .cpp file here, so the generated .moc has to be included after the class.
VYRO_TEST_MAIN(TestGroupCells)
#include "tst_groupcells.moc"
