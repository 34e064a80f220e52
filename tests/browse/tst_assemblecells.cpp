// The row cells of the related-video and camera lists: the playing look of each layout,
// placeholders and hidden parts for short rows, grid rows refilled after a mark, and the
// clicks that report an entry and the ones that report nothing.
#include "browse/AssembleCell.h"
#include "browse/AssembleData.h"
#include "browse/MultiAssembleCell.h"
#include "browse/PosterPictureView.h"
#include "browse/SingleAssembleCell.h"
#include "browse/TextAssembleCell.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "support/FakeService.h"
#include "support/PosterRenderer.h"
#include "support/TempHome.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

// Fills one row cell at a time with numbered entries and reads its labels, buttons and colours
// back. entries() gives entry i the id 100 + i, the name number i + 1 and the description number
// i, so a value seen in a cell tells which entry it came from. loadCell() makes a bare cell
// outside a list, and the tests then play the list's part: setContent() with a row number, then
// setSelectStatus() and setNormalStatus() to move the mark. AssembleTaps turns a reported click
// into text that can be compared in order.
std::shared_ptr<LHSafeMutableArray> entries(int count, const QString &picture = {}) {
    QVariantList list;
    for (int i = 0; i < count; ++i) {
        auto data = AssembleData::create();
        data->setVideoId(QString::number(100 + i));
        data->setVideoName(QStringLiteral("第%1集").arg(i + 1));
        data->setVideoDesc(QStringLiteral("desc %1").arg(i));
        data->setImageUrl(picture);
        list << QVariant::fromValue(ArchivablePtr(data));
    }
    return std::make_shared<LHSafeMutableArray>(list);
}

// Gives a shown cell that the caller owns, or null when the type has no cell class or the loading
// fails. The tests put it straight into a unique_ptr.
template <class T> T *loadCell(const char *type) {
    // The layout table registers the cell classes.
    if (!AssembleCell::cellClassForType(QString::fromLatin1(type)))
        return nullptr;
    T *cell = CocoaXIBCell::loadCell<T>();
    if (cell) {
        cell->initCell();
        cell->resize(280, int(T::height()));
        cell->show();
    }
    return cell;
}

QColor textColor(const QLabel *label) {
    return label->palette().color(QPalette::WindowText);
}

// Writes a call as id@row,column, for example 102@2,2. The block points back at this object, so it
// has to be declared before the cells that use it.
struct AssembleTaps {
    QStringList calls;
    AssembleCell::TapBlock block() {
        return [this](const std::shared_ptr<AssembleData> &entry, qint64 row, qint64 column) {
            calls << QStringLiteral("%1@%2,%3").arg(entry->videoId()).arg(row).arg(column);
        };
    }
};

} // namespace

class TestAssembleCells : public QObject {
    Q_OBJECT
    FakeService m_service;

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }

    // Row 0 is taller than the later ones, which row 3 stands for: 90 against 70 for a single row,
    // 61 against 41 for a grid, 49 against 35 for a text row.
    void layoutsTakeTheirCellAndHeights_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("other");
        QTest::newRow("single") << "single"
                                << "SingleAssembleCell" << 90.0 << 70.0;
        QTest::newRow("grid, any case") << "GRID"
                                        << "MultiAssembleCell" << 61.0 << 41.0;
        QTest::newRow("row") << "Row"
                             << "TextAssembleCell" << 49.0 << 35.0;
        // An unknown type has no cell class, yet it still gets a height of 1 rather than 0, at row
        // 0 and later.
        QTest::newRow("unknown") << "banner"
                                 << "" << 1.0 << 1.0;
    }
    void layoutsTakeTheirCellAndHeights() {
        QFETCH(QString, type);
        QFETCH(QString, cell);
        QFETCH(double, first);
        QFETCH(double, other);
        const auto *cls = AssembleCell::cellClassForType(type);
        QCOMPARE(cls ? cls->reuseIdentifier : QString(), cell);
        QCOMPARE(AssembleCell::heightForType(type, 0), first);
        QCOMPARE(AssembleCell::heightForType(type, 3), other);
    }

    void singleRowShowsItsFirstEntryAndItsPlayingLook() {
        std::unique_ptr<SingleAssembleCell> cell(loadCell<SingleAssembleCell>("single"));
        QVERIFY(cell);
        // Both sides are turned into QImage because its equality compares pixels, which QPixmap
        // does not offer.
        const QImage placeholder =
            ImageRegistry::shared().imageNamed(SingleAssembleCell::kPlaceholder).toImage();
        cell->setContent(entries(2), 4, {});
        QCOMPARE(cell->name()->text(), QStringLiteral("第1集"));
        QCOMPARE(cell->desc()->text(), QStringLiteral("desc 0"));
        // A QLabel left to detect the format itself could take markup in a name as formatting
        // instead of showing it.
        QCOMPARE(cell->name()->textFormat(), Qt::PlainText);
        QCOMPARE(cell->desc()->textFormat(), Qt::PlainText);
        // No picture text: the placeholder and no load.
        QCOMPARE(cell->pic()->image().toImage(), placeholder);
        QVERIFY(cell->pic()->imageURL().isEmpty());
        QVERIFY(cell->playIcon()->isHidden());
        // The column is of no account in a single row: 7 marks it although the list has two
        // entries.
        cell->setSelectStatus(7);
        QVERIFY(!cell->playIcon()->isHidden());
        QCOMPARE(textColor(cell->name()), AssembleCell::orange());
        QCOMPARE(textColor(cell->desc()), AssembleCell::orange());
        // Refilling keeps the look until the list says otherwise.
        cell->setContent(entries(1), 5, {});
        QVERIFY(!cell->playIcon()->isHidden());
        cell->setNormalStatus(0);
        QVERIFY(cell->playIcon()->isHidden());
        QCOMPARE(textColor(cell->name()), QColor(Qt::white));
        QCOMPARE(textColor(cell->desc()), AssembleCell::midGrey());
        // An empty row: the placeholder, empty texts.
        cell->setContent(entries(0), 5, {});
        QCOMPARE(cell->name()->text(), QString());
        QCOMPARE(cell->desc()->text(), QString());
        QCOMPARE(cell->pic()->image().toImage(), placeholder);
    }

    // The picture text mixes a raw space with an escaped one. The raw one must be escaped for the
    // request and the existing %20 left alone; escaping the whole text again would send %2520. The
    // log is searched by the decoded path, while target holds what was sent.
    void singleRowLoadsItsPictureWithEscapesKept() {
        m_service.route(
            "GET", "/pic/a b%20c.png",
            FakeResponse::bytes(PosterRenderer::solidPng({20, 10}, Qt::red), "image/png"));
        std::unique_ptr<SingleAssembleCell> cell(loadCell<SingleAssembleCell>("single"));
        cell->setContent(entries(1, m_service.url("/").toString() + "pic/a b%20c.png"), 0, {});
        QVERIFY(m_service.waitForRequest("/pic/a b c.png"));
        QCOMPARE(m_service.lastRequest("/pic/a b c.png")->target, QByteArray("/pic/a%20b%20c.png"));
    }

    void gridRowShowsAsManyEntriesAsButtonsAndStartsUnmarked() {
        std::unique_ptr<MultiAssembleCell> cell(loadCell<MultiAssembleCell>("grid"));
        QVERIFY(cell);
        const auto &buttons = cell->buttons();
        // Two entries more than there are buttons: the surplus is dropped, and the buttons take
        // the entries from the first on.
        cell->setContent(entries(MultiAssembleCell::kButtonCount + 2), 0, {});
        for (int i = 0; i < buttons.size(); ++i) {
            QVERIFY(!buttons[i]->isHidden());
            QCOMPARE(buttons[i]->title(), QStringLiteral("第%1集").arg(i + 1));
        }
        cell->setSelectStatus(1);
        // A disabled button is the grid's mark, and it also keeps the playing entry from being
        // clicked.
        QVERIFY(!buttons[1]->isEnabled());
        // Columns beyond the buttons, or below 0, change nothing.
        cell->setSelectStatus(MultiAssembleCell::kButtonCount);
        cell->setSelectStatus(-1);
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(buttons[i]->isEnabled(), i != 1);
        // Refilled for another row while its mark moved elsewhere: every button takes
        // clicks again, and the surplus ones hide.
        cell->setContent(entries(2), 6, {});
        // With two entries, buttons 0 and 1 stay. Button 1 was the disabled one, and no
        // setNormalStatus() came between, so the refill itself must have enabled it. The single
        // row differs here and keeps its look through a refill.
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->isHidden(), i >= 2);
            QVERIFY(buttons[i]->isEnabled());
        }
        // A null list is taken as an empty one.
        cell->setContent(nullptr, 6, {});
        for (BaseButton *button : buttons)
            QVERIFY(button->isHidden());
    }

    void textRowShowsItsFirstEntryOrNothing() {
        std::unique_ptr<TextAssembleCell> cell(loadCell<TextAssembleCell>("row"));
        QVERIFY(cell);
        cell->setContent(entries(3), 0, {});
        QVERIFY(!cell->name()->isHidden());
        QCOMPARE(cell->name()->title(), QStringLiteral("第1集"));
        // The button carries three looks at once and its state picks one: light grey at rest,
        // orange under the pointer, and white when disabled, which is the look of the playing
        // entry because marking disables the button.
        QCOMPARE(*cell->name()->cell()->attributedTitle.foregroundColor, AssembleCell::lightGrey());
        QCOMPARE(*cell->name()->cell()->hoverTitle().foregroundColor, AssembleCell::orange());
        QCOMPARE(*cell->name()->cell()->disableTitle().foregroundColor, QColor(Qt::white));
        cell->setSelectStatus(0);
        QVERIFY(!cell->name()->isEnabled());
        cell->setNormalStatus(0);
        QVERIFY(cell->name()->isEnabled());
        cell->setContent(entries(0), 0, {});
        QVERIFY(cell->name()->isHidden());
    }

    void clicksReportTheEntryOnceAndNeverForThePlayingOne() {
        AssembleTaps taps;
        std::unique_ptr<MultiAssembleCell> grid(loadCell<MultiAssembleCell>("grid"));
        grid->setContent(entries(3), 2, taps.block());
        QTest::mouseClick(grid->buttons()[2], Qt::LeftButton);
        // A double click: its first press counts once, the second not again.
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        // Sent to the native window, so that Qt itself makes the double click out of two quick
        // presses, as with a real mouse.
        QTest::mouseDClick(grid->windowHandle(), Qt::LeftButton, {},
                           grid->buttons()[1]->geometry().center());
        grid->setSelectStatus(0);
        QTest::mouseClick(grid->buttons()[0], Qt::LeftButton);
        // Column 2 holds id 102 and column 1 id 101, both in row 2. The press on button 0 adds
        // nothing because the mark disabled it just before.
        QCOMPARE(taps.calls, (QStringList{"102@2,2", "101@2,1"}));

        taps.calls.clear();
        std::unique_ptr<TextAssembleCell> text(loadCell<TextAssembleCell>("row"));
        text->setContent(entries(2), 9, taps.block());
        QTest::mouseClick(text->name(), Qt::LeftButton);
        text->setSelectStatus(0);
        QTest::mouseClick(text->name(), Qt::LeftButton);
        // One call for two clicks, since the second met a disabled button. A text row reports its
        // entry as column 0.
        QCOMPARE(taps.calls, (QStringList{"100@9,0"}));

        taps.calls.clear();
        std::unique_ptr<SingleAssembleCell> single(loadCell<SingleAssembleCell>("single"));
        single->setContent(entries(1), 3, taps.block());
        QTest::mouseClick(single->maskImageView(), Qt::LeftButton);
        // The playing entry's picture chooses it again.
        single->setSelectStatus(0);
        QTest::mouseClick(single->maskImageView(), Qt::LeftButton);
        // Empties the row while it is still marked. Without an entry there is nothing to report,
        // and the block reads the entry's id, so it must not be called with null.
        single->setContent(entries(0), 4, taps.block());
        QTest::mouseClick(single->maskImageView(), Qt::LeftButton);
        // Both clicks made with an entry count, even the second on the marked row, unlike the grid
        // and text buttons that a mark switches off.
        QCOMPARE(taps.calls, (QStringList{"100@3,0", "100@3,0"}));
    }
};

VYRO_TEST_MAIN(TestAssembleCells)
#include "tst_assemblecells.moc"
