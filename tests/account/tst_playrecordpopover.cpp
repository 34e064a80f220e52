// The play-record popover: its layout table, what it shows of the store, delete and
// clear, and when it closes.
#include "AccountAccess.h"

#include "account/PlayRecordCell.h"
#include "account/PlayRecordLayout.h"
#include "account/PlayRecordViewController.h"
#include "account/VyroTVPlayRecords.h"
#include "uikit/DesignGeometry.h"

#include "support/PointerEvents.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "support/TempHome.h"

namespace {
using Kind = PlayRecordLayout::Kind;
// Size passed to forRecords as the picture. The tests expect a panel 230 wide whatever the record
// count.
const QSizeF kPicture(230, 232);

// Refills the shared process store with ids 1 to count, oldest first, so the record whose id
// equals count is the newest. Clearing first matters because the store outlives each test. Play
// times are ten seconds per id, so record 1 has played for 10 seconds.
void fillStore(int count) {
    VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
    store.clear();
    for (int i = 1; i <= count; ++i) {
        auto r = UserPlayRecordVideo::create();
        r->setVideoId(qint64(i));
        r->setTitle(QStringLiteral("视频 %1").arg(i));
        r->setPlayTime(QString::number(i * 10));
        store.addRecord(r);
    }
    store.save();
}

// Keys of the records the panel currently offers, in display order, newest first.
QStringList shownKeys(const PlayRecordViewController &panel) {
    QStringList keys;
    for (const auto &r : panel.showPlayRecordArr())
        keys << r->key();
    return keys;
}

// Answers the clear-all confirmation with the button of `role` once it is up, noting
// whether the panel counted it as up.
void answerAlert(PlayRecordViewController *panel, QMessageBox::ButtonRole role, bool *wasUp) {
    // The clear-all call returns only after the alert is answered, so this must be armed before
    // that call. The zero timer then fires inside the alert's own event loop, when the box is
    // already up. The pointed-to flag has to live until then.
    QTimer::singleShot(0, [panel, role, wasUp] {
        QMessageBox *alert = panel->trashAlert();
        *wasUp = panel->isShowAlert() && alert && alert->isVisible();
        // The button is found by role rather than by caption, so the helper does not depend on the
        // alert's wording.
        for (QAbstractButton *b : alert->buttons())
            if (alert->buttonRole(b) == role)
                b->click();
    });
}
} // namespace

class TestPlayRecordPopover : public QObject {
    Q_OBJECT
    AccountAccess m_access;

    // Creates the panel and puts it up through handlerClick. The result is null when create gives
    // no panel.
    PlayRecordViewController *open() {
        PlayRecordViewController *panel = PlayRecordViewController::create();
        if (panel)
            panel->handlerClick();
        return panel;
    }
    // Asks the main controller for its popover child instead of keeping a pointer, so a null
    // answer is how the tests see that the panel has closed.
    PlayRecordViewController *current() const {
        return m_access.main->childVCByClass<PlayRecordViewController>();
    }
    // A left click at a point of the main view, as the window receives it.
    void clickAt(const QPoint &inMain) {
        // childAt gives the deepest child under the point, or null over bare background, in which
        // case the main view itself takes the click. The point is then mapped into the target's
        // own coordinates, because mouseClick expects them.
        QWidget *target = m_access.main->view()->childAt(inMain);
        if (!target)
            target = m_access.main->view();
        QTest::mouseClick(target, Qt::LeftButton, {},
                          target->mapFrom(m_access.main->view(), inMain));
    }

private slots:
    // The main view must really be shown: isVisible is true for a child only when all its
    // ancestors are visible, and the alert and play button checks use it.
    void initTestCase() {
        MainWindowAccess::setShared(&m_access);
        m_access.main->view()->show();
    }
    // Runs after each test function and each data row, also after a failed one, so the next starts
    // with no panel open.
    void cleanup() {
        if (PlayRecordViewController *panel = current())
            panel->close();
        QApplication::processEvents();
    }

    void layoutByRecords_data() {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("height"); // the panel's
        QTest::addColumn<double>("topRow"); // the newest row's y, -1 for none
        QTest::newRow("none") << 0 << int(Kind::Empty) << 234.0 << -1.0;
        // Loose panels are 66 plus 24 per record high, and the newest row sits at 45 plus 24 for
        // each older one. Two records give 66 + 48 = 114 and 45 + 24 = 69.
        QTest::newRow("one") << 1 << int(Kind::Loose) << 90.0 << 45.0;
        QTest::newRow("two") << 2 << int(Kind::Loose) << 114.0 << 69.0;
        // Seven is the last count laid out as loose rows: 66 + 7 * 24 = 234. From eight on the
        // table takes over at that same height, so the panel stops growing.
        QTest::newRow("seven") << 7 << int(Kind::Loose) << 234.0 << 189.0;
        QTest::newRow("eight") << 8 << int(Kind::Table) << 234.0 << -1.0;
        QTest::newRow("twenty") << 20 << int(Kind::Table) << 234.0 << -1.0;
    }
    void layoutByRecords() {
        QFETCH(int, shown);
        QFETCH(int, kind);
        QFETCH(double, height);
        QFETCH(double, topRow);
        const auto layout = PlayRecordLayout::forRecords(shown, kPicture);
        QCOMPARE(int(layout.kind), kind);
        QCOMPARE(layout.panel, QSizeF(230, height));
        // Only the loose layout places rows itself; for the empty and table kinds the list of
        // origins must be empty.
        QCOMPARE(layout.rowOrigins.size(), kind == int(Kind::Loose) ? shown : 0);
        if (topRow >= 0) {
            // The y axis points up here, so the newest record, first in the list, has the largest
            // y and the oldest rests at 45. With one record both are the same row.
            QCOMPARE(layout.rowOrigins.first(), QPointF(0, topRow));
            QCOMPARE(layout.rowOrigins.last(), QPointF(0, 45));
        }
        // 170 left of the button, its top 3 below the button's bottom.
        const QRectF button(900, 680, 32, 32);
        // With y pointing up, the button's bottom edge is its y of 680, so the panel's top lies at
        // 677 and its origin one panel height lower. A height of 90 gives y = 587, and x is 900 -
        // 170 = 730.
        QCOMPARE(PlayRecordLayout::panelFrame(button, layout.panel),
                 QRectF(730, 677 - height, 230, height));
    }

    void statusText_data() {
        QTest::addColumn<QString>("playTime");
        QTest::addColumn<int>("isEnd");
        QTest::addColumn<QString>("text");
        QTest::newRow("65 s") << "65" << 0 << "1分05秒";
        QTest::newRow("0 s") << "0" << 0 << "0分00秒";
        // 7503 seconds is 125 * 60 + 3. Minutes run past 59 without turning into hours, while
        // seconds are padded to two digits.
        QTest::newRow("minutes not capped") << "7503" << 0 << "125分03秒";
        // The end flag wins over the play time: the same 65 seconds no longer show as a time.
        QTest::newRow("played to the end") << "65" << 1 << "已看完";
    }
    void statusText() {
        QFETCH(QString, playTime);
        QFETCH(int, isEnd);
        QFETCH(QString, text);
        auto r = UserPlayRecordVideo::create();
        r->setPlayTime(playTime);
        r->setIsEnd(qint64(isEnd));
        QCOMPARE(PlayRecordCell::statusText(*r), text);
    }

    void showsTheNewestTwentyNewestFirst() {
        fillStore(25);
        PlayRecordViewController *panel = open();
        QVERIFY(panel);
        QCOMPARE(panel->layoutKind(), Kind::Table);
        QCOMPARE(panel->showPlayRecordArr().size(), 20);
        QCOMPARE(shownKeys(*panel).first(), QString("25"));
        // Of ids 1 to 25 the twenty newest are 25 down to 6.
        QCOMPARE(shownKeys(*panel).last(), QString("6"));
        RowListView *table = panel->recordTVC()->tableView();
        QCOMPARE(table->numberOfRows(), 20);
        QCOMPARE(table->scrollY(), 0.0);
        QCOMPARE(DesignGeometry::frame(panel->recordTVC()->view()).topLeft(), QPointF(0, 47));
        // Anchored under the record button.
        const QRect view = panel->view()->geometry();
        QCOMPARE(view.left(), AccountAccess::kButtonFrame.left() - 170);
        // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1 to reach the
        // edge before the gap of 3. Widget geometry has y pointing down, unlike the layout table.
        QCOMPARE(view.top(), AccountAccess::kButtonFrame.bottom() + 1 + 3);

        // Deleting one brings the 21st newest into view.
        panel->deleteCell(panel->showPlayRecordArr().first());
        QCOMPARE(shownKeys(*panel).first(), QString("24"));
        QCOMPARE(shownKeys(*panel).last(), QString("5"));
        // Compared with an absolute count, so it holds only while nothing earlier in the run has
        // caused a refresh. The delete accounts for the single one.
        QCOMPARE(m_access.refreshes, 1);
    }

    void deletingTheEighthSwitchesToLooseRows() {
        fillStore(8);
        PlayRecordViewController *panel = open();
        QCOMPARE(panel->layoutKind(), Kind::Table);
        // The list runs 8, 7, 6, 5 and so on, so position 3 is the record with key 5. Removing it
        // takes the count from eight to seven, across the border between table and loose rows.
        panel->deleteCell(panel->showPlayRecordArr().at(3));
        QCOMPARE(current(), panel); // still open
        QCOMPARE(panel->layoutKind(), Kind::Loose);
        QCOMPARE(panel->cellArr().size(), 7);
        QVERIFY(!VyroTVPlayRecords::singleton().isRecorded("5"));
        // Newest at the top, rows 24 points apart from (0, 45).
        const QList<PlayRecordCell *> cells = panel->cellArr();
        QCOMPARE(cells.first()->data()->key(), QString("8"));
        // Seven rows put the newest at 45 + 6 * 24 = 189.
        QCOMPARE(DesignGeometry::frame(cells.first()).topLeft(), QPointF(0, 189));
        QCOMPARE(DesignGeometry::frame(cells.last()).topLeft(), QPointF(0, 45));
        QCOMPARE(panel->view()->height(), 234);
        // Re-anchored under the button.
        QCOMPARE(panel->view()->y(), AccountAccess::kButtonFrame.bottom() + 1 + 3);
    }

    void rowsShowTheirButtonsOnlyUnderThePointer() {
        fillStore(1);
        PlayRecordViewController *panel = open();
        PlayRecordCell *row = panel->cellArr().first();
        QCOMPARE(panel->view()->height(), 90);
        // isHidden looks at the widget's own flag, not at its ancestors, so these checks speak
        // about the row alone.
        QVERIFY(row->playBtn()->isHidden() && row->deleteBtn()->isHidden());
        QCOMPARE(row->videoStatusDes()->text(), QString("0分10秒"));
        // Plain text keeps a title that contains markup from being rendered as rich text.
        QCOMPARE(row->videoTitle()->textFormat(), Qt::PlainText);
        // The hover handlers are called directly, so the result does not depend on where the real
        // pointer is. Buttons and status text swap places: one is shown while the other is hidden.
        row->mouseEntered();
        QVERIFY(!row->playBtn()->isHidden() && !row->deleteBtn()->isHidden());
        QVERIFY(row->videoStatusDes()->isHidden());
        row->mouseExited();
        QVERIFY(row->playBtn()->isHidden() && !row->videoStatusDes()->isHidden());
    }

    // Loose rows, and the table's rows, which go with the table inside their own click.
    void playClosesThePanelAndPlaysTheDecimalId_data() {
        QTest::addColumn<int>("older");
        QTest::addColumn<int>("kind");
        QTest::newRow("loose rows") << 3 << int(Kind::Loose);
        QTest::newRow("table") << 8 << int(Kind::Table);
    }
    void playClosesThePanelAndPlaysTheDecimalId() {
        QFETCH(int, older);
        QFETCH(int, kind);
        // One more record is added below, so 3 gives four loose rows and 8 gives nine records in
        // the table.
        fillStore(older);
        auto big = UserPlayRecordVideo::create();
        // Seven digits reveal an id that went through default floating-point formatting, which
        // would read 1.23457e+06 instead of 1234567.
        big->setVideoId(qint64(1234567));
        VyroTVPlayRecords::singleton().addRecord(big);
        PlayRecordViewController *panel = open();
        QCOMPARE(int(panel->layoutKind()), kind);
        // A QPointer becomes null when the row is destroyed, which the last check on it relies on.
        // A plain pointer would dangle.
        QPointer<PlayRecordCell> row;
        for (PlayRecordCell *cell : panel->view()->findChildren<PlayRecordCell *>())
            if (cell->data() && cell->data()->key() == QLatin1String("1234567") &&
                cell->isVisibleTo(panel->view()))
                row = cell;
        QVERIFY(row);
        const int refreshes = m_access.refreshes;
        row->mouseEntered();
        QVERIFY(row->playBtn()->isVisible());
        PointerEvents::clickThroughWindow(row->playBtn());
        QVERIFY(!current());
        QCOMPARE(m_access.played, QStringList{"1234567"});
        QCOMPARE(m_access.refreshes, refreshes);
        // processEvents leaves deferred deletions alone, so they are delivered explicitly before
        // the row is expected to be gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QVERIFY(!row);
        m_access.played.clear();
        // After playing has closed one panel, another can still be opened.
        QVERIFY(open());
    }

    void clearAsksFirstAndStaysOpen() {
        fillStore(3);
        PlayRecordViewController *panel = open();
        bool wasUp = false;
        // First round: refusing must leave all three records in the store. The second round goes
        // through the trash button and accepts.
        answerAlert(panel, QMessageBox::RejectRole, &wasUp);
        panel->trashAllRecord();
        QVERIFY(wasUp);
        QCOMPARE(VyroTVPlayRecords::singleton().count(), 3);
        QCOMPARE(panel->trashAlert()->text(), QString("清空播放记录"));
        QCOMPARE(panel->trashAlert()->informativeText(),
                 QString("您将删除所有播放记录，此操作无法恢复，确定清空吗？"));

        const int refreshes = m_access.refreshes;
        answerAlert(panel, QMessageBox::AcceptRole, &wasUp);
        QTest::mouseClick(panel->trashBtn(), Qt::LeftButton);
        QVERIFY(wasUp);
        QVERIFY(!panel->isShowAlert());
        QCOMPARE(current(), panel);
        QCOMPARE(VyroTVPlayRecords::singleton().count(), 0);
        QCOMPARE(panel->layoutKind(), Kind::Empty);
        QCOMPARE(panel->emptyText()->text(), QString("无播放记录"));
        // Clearing three records refreshes once, not once per record.
        QCOMPARE(m_access.refreshes, refreshes + 1);

        // An empty store asks nothing.
        QTimer::singleShot(0, [&wasUp] { wasUp = QApplication::activeModalWidget() != nullptr; });
        wasUp = false;
        panel->trashAllRecord();
        QVERIFY(!panel->isShowAlert());
    }

    void clicksOutsideCloseExceptOnTheButtonAndDuringTheAlert() {
        fillStore(2);
        PlayRecordViewController *panel = open();
        // Inside the panel and on the button: nothing.
        clickAt(panel->view()->geometry().center());
        clickAt(AccountAccess::kButtonFrame.center());
        QCOMPARE(current(), panel);

        // While the confirmation is up a click outside leaves it open.
        bool wasUp = false;
        // Armed before the alert opens and run inside its event loop. It must end by rejecting the
        // alert, since trashAllRecord would otherwise not return.
        QTimer::singleShot(0, [this, panel, &wasUp] {
            wasUp = panel->isShowAlert();
            clickAt(QPoint(100, 600));
            for (QAbstractButton *b : panel->trashAlert()->buttons())
                if (panel->trashAlert()->buttonRole(b) == QMessageBox::RejectRole)
                    b->click();
        });
        panel->trashAllRecord();
        QVERIFY(wasUp);
        QCOMPARE(current(), panel);

        // The same point as during the alert now closes the panel, which shows that it was the
        // alert that kept it open before.
        clickAt(QPoint(100, 600));
        QVERIFY(!current());
    }
};

VYRO_TEST_MAIN(TestPlayRecordPopover)
#include "tst_playrecordpopover.moc"
