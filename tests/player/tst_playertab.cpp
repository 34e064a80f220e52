// The player tab and its idle page: one screen at a time (a VOD screen reused for the next
// video, replaced by a live screen, the idle page again), the newest four records newest
// first, playing and deleting from a tile, clearing all behind the confirmation, the
// back control, and the refresh the record popover asks for.
#include "player/LiveViewController.h"
#include "player/PlayerDefaultViewController.h"
#include "player/PlayerRecordView.h"
#include "player/PlayerViewController.h"
#include "player/VideoViewController.h"

#include "account/UserPlayRecordVideo.h"
#include "account/VyroTVPlayRecords.h"
#include "browse/PosterPictureView.h"
#include "support/TempHome.h"
#include "uikit/Alert.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/MaskImageView.h"
#include "uikit/MaskPanelView.h"
#include "uikit/ModalRunner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Stands in for the main window and writes each request down as text, "video:3" or "home". Both
// kinds share one list, so a comparison also catches an unwanted extra call.
class TabAccess : public MainWindowAccess {
public:
    QStringList calls;
    void playVideo(const QString &id) override { calls << "video:" + id; }
    void showHome() override { calls << "home"; }
};

// Records 1..n, added oldest first; record i has the picture text "p<i>" unless `bare`.
void fillStore(int n, bool bare = false) {
    // The store is a singleton shared by all the tests, so it is emptied before filling. With n =
    // 0 the loop adds nothing and an empty store is saved.
    VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
    store.clear();
    for (int i = 1; i <= n; ++i) {
        auto record = std::make_shared<UserPlayRecordVideo>();
        record->setVideoId(qint64(i));
        record->setTitle(QStringLiteral("片%1").arg(i));
        if (!bare)
            record->setImage(QStringLiteral("http://127.0.0.1:9/p%1.png").arg(i));
        store.addRecord(record);
    }
    // Writes the records to the file too; the clear-all test later reads that file through a
    // second store.
    store.save();
}

// Titles in tile order, leaving out hidden tiles. The view's tile list can be longer than the
// number of records shown, so the hidden ones must not count.
QStringList shownTitles(const PlayerDefaultViewController &page) {
    QStringList titles;
    for (const auto &tile : page.playerRecordView()->tiles())
        if (!tile.view->isHidden())
            titles << tile.name->text();
    return titles;
}

// Answers the next modal alert with its button `index`.
void answerNextAlert(int index, QStringList *seen) {
    // The handler has to disconnect itself, but the connection exists only once connect() has
    // returned. The shared pointer is captured by value and filled in afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&ModalRunner::shared(), &ModalRunner::runStarted, [=] {
        // One call answers one alert; a later alert needs a new call.
        QObject::disconnect(*connection);
        // The click waits for the event loop, which by then is the alert's own, because the code
        // that opened the alert is held until it is answered. `seen` must live until then.
        QTimer::singleShot(0, [=] {
            auto *alert = qobject_cast<Alert *>(ModalRunner::shared().modalWindow());
            if (!alert)
                return;
            *seen << alert->messageText() << alert->informativeText() << alert->iconName();
            // The button titles follow the three texts in the order of buttons(), the same order
            // `index` counts in: 0 is "确定", 1 is "取消".
            for (QPushButton *button : alert->buttons())
                *seen << button->text();
            alert->buttons()[index]->click();
        });
    });
}

} // namespace

class TestPlayerTab : public QObject {
    Q_OBJECT
    TabAccess m_access;

    // Builds the tab with a real size, which the child screens are measured against. The caller
    // must hold the returned pointer for as long as it uses the raw controller pointers taken from
    // the tab.
    std::shared_ptr<PlayerViewController> openTab() {
        auto tab = CocoaBaseViewController::create<PlayerViewController>();
        tab->view()->resize(1280, 640);
        tab->view()->show();
        return tab;
    }

private slots:
    // Only the address is registered; the object is a member and so outlives the single tests.
    void initTestCase() { MainWindowAccess::setShared(&m_access); }
    void init() { m_access.calls.clear(); }

    void oneScreenAtATimeAndAShownVodScreenIsReused() {
        fillStore(0);
        auto tab = openTab();
        QVERIFY(tab->playerDefaultViewController());
        QVERIFY(!tab->videoViewController() && !tab->liveViewController());
        // A QPointer turns null when its widget is deleted, which shows below that the idle page
        // is destroyed and not just hidden.
        QPointer<QWidget> idleView = tab->playerDefaultViewController()->view();

        tab->switchVideoViewController("12");
        VideoViewController *vod = tab->videoViewController();
        QVERIFY(vod);
        QCOMPARE(vod->videoId(), QStringLiteral("12"));
        QVERIFY(!tab->playerDefaultViewController());
        QCOMPARE(vod->view()->parentWidget(), tab->view());
        QCOMPARE(vod->view()->size(), tab->view()->size());
        // The controller is gone at once, but its view may go later from the event loop, hence the
        // retrying check.
        QTRY_VERIFY(!idleView);

        tab->switchVideoViewController("13");
        // The same pointer with a new id: a second video is loaded into the existing screen and
        // adds no child.
        QCOMPARE(tab->videoViewController(), vod);
        QCOMPARE(vod->videoId(), QStringLiteral("13"));
        QCOMPARE(tab->childs()->size(), 1);

        // A weak reference does not keep the screen alive, so its expiry proves that nobody else
        // still holds the VOD screen after the switch.
        std::weak_ptr<CocoaBaseViewController> oldVod = vod->sharedRef();
        tab->switchLiveViewController(7, 3);
        QVERIFY(!tab->videoViewController());
        LiveViewController *live = tab->liveViewController();
        QVERIFY(live);
        QCOMPARE(live->liveId(), 7);
        QCOMPARE(live->cameraId(), 3);
        QTRY_VERIFY(oldVod.expired());
        // The same live id with another camera reuses the live screen, just as a second video
        // reuses the VOD screen.
        tab->switchLiveViewController(7, 4);
        QCOMPARE(tab->liveViewController(), live);
        QCOMPARE(live->cameraId(), 4);

        tab->switchDefaultViewController();
        QVERIFY(tab->playerDefaultViewController());
        QCOMPARE(tab->childs()->size(), 1);
        // The screen follows the tab's size.
        tab->view()->resize(1000, 500);
        QTRY_COMPARE(tab->playerDefaultViewController()->view()->size(), QSize(1000, 500));
    }

    void idleShowsTheNewestFourNewestFirst() {
        fillStore(6);
        auto tab = openTab();
        PlayerDefaultViewController *idle = tab->playerDefaultViewController();
        QVERIFY(idle->noRecord()->isHidden());
        // Six records and four places: 6, 5, 4 and 3 are shown, 2 and 1 wait their turn.
        QCOMPARE(shownTitles(*idle), (QStringList{"片6", "片5", "片4", "片3"}));
        // Deleting one brings in the next older.
        idle->playerRecordView()->tiles()[1].maskImageView->closeAction(
            idle->playerRecordView()->tiles()[1].maskImageView->panel());
        // Tile 1 held record 5. With it gone the later ones move up and record 2 fills the last
        // place.
        QCOMPARE(shownTitles(*idle), (QStringList{"片6", "片4", "片3", "片2"}));
        QVERIFY(!VyroTVPlayRecords::singleton().isRecorded("5"));
        // A click on a picture plays its record.
        QTest::mouseClick(idle->playerRecordView()->tiles()[2].maskImageView, Qt::LeftButton);
        // Tile 2 now holds record 3. The list has just this one call, so the deletion before it
        // played nothing.
        QCOMPARE(m_access.calls, QStringList{"video:3"});

        fillStore(2, true);
        // The store was changed directly, and the page is told to read it again, as the record
        // popover does.
        idle->refreshLocalRecords();
        QCOMPARE(shownTitles(*idle), (QStringList{"片2", "片1"}));
        const QImage placeholder =
            ImageRegistry::shared().imageNamed(PlayerRecordView::kPlaceholder).toImage();
        QCOMPARE(idle->playerRecordView()->tiles()[0].pic->image().toImage(), placeholder);
        // The records now have no picture address, and none may linger from the records shown
        // earlier.
        QVERIFY(idle->playerRecordView()->tiles()[0].pic->imageURL().isEmpty());

        fillStore(0);
        idle->refreshLocalRecords();
        QVERIFY(!idle->noRecord()->isHidden());
        // With no records the tile view gives way to the "no record" notice; exactly one of the
        // two is hidden.
        QVERIFY(idle->playerRecordView()->isHidden());
    }

    void clearAllAsksFirstAndNeverOnAnEmptyStore() {
        fillStore(0);
        auto tab = openTab();
        PlayerDefaultViewController *idle = tab->playerDefaultViewController();
        int runs = 0;
        QObject counter;
        // The counter object is the connection's context, so the connection ends with this
        // function and never writes to a `runs` that is gone.
        connect(&ModalRunner::shared(), &ModalRunner::runStarted, &counter, [&runs] { ++runs; });
        QTest::mouseClick(idle->trashBtn(), Qt::LeftButton);
        QCOMPARE(runs, 0);

        fillStore(3);
        idle->refreshLocalRecords();
        QStringList seen;
        // Armed before the click, because the click does not return until the alert is answered.
        // Button 1 cancels.
        answerNextAlert(1, &seen);
        QTest::mouseClick(idle->trashBtn(), Qt::LeftButton);
        QCOMPARE(runs, 1);
        QCOMPARE(seen,
                 (QStringList{"清空播放记录", "您将删除所有播放记录，此操作无法恢复，确定清空吗？",
                              "AlertIcon", "确定", "取消"}));
        // After cancelling, both the store and the page still have all three records.
        QCOMPARE(VyroTVPlayRecords::singleton().count(), 3);
        QCOMPARE(shownTitles(*idle).size(), 3);

        // Button 0 confirms. The texts are appended to `seen` a second time, which is why it was
        // compared before this point.
        answerNextAlert(0, &seen);
        QTest::mouseClick(idle->trashBtn(), Qt::LeftButton);
        QCOMPARE(VyroTVPlayRecords::singleton().count(), 0);
        QVERIFY(!idle->noRecord()->isHidden());
        // The cleared store is what a new process reads.
        VyroTVPlayRecords reread(VyroTVPlayRecords::singleton().filePath());
        // fillStore had saved three records, so a count of zero means that clearing was written to
        // the file and not only done in memory.
        QCOMPARE(reread.count(), 0);
    }

    void backControlShowsTheHomePage() {
        auto tab = openTab();
        auto *back =
            qobject_cast<QAbstractButton *>(tab->playerDefaultViewController()->backControl());
        QVERIFY(back);
        // The control is clicked through QAbstractButton, so the test depends on its signal and
        // not on its concrete class.
        back->click();
        QCOMPARE(m_access.calls, QStringList{"home"});
    }
};

VYRO_TEST_MAIN(TestPlayerTab)
#include "tst_playertab.moc"
