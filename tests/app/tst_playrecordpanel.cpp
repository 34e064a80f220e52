// The play-record popover in the real main window: the record button opens it under
// itself, and playing a row closes it and hands the decimal id to the player tab.
#include "account/PlayRecordCell.h"
#include "account/PlayRecordViewController.h"
#include "account/VyroTVPlayRecords.h"
#include "app/ContentViewController.h"
#include "app/MainViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/TopViewController.h"
#include "player/PlayerViewController.h"
#include "player/VideoViewController.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QTest>

class TestPlayRecordPanel : public QObject {
    Q_OBJECT
private slots:
    void playingARowOpensThePlayerTab() {
        QApplication::setQuitOnLastWindowClosed(false);
        VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
        for (qint64 id : {qint64(7), qint64(2147483649LL)}) {
            auto r = UserPlayRecordVideo::create();
            r->setVideoId(id);
            r->setTitle(QStringLiteral("视频"));
            store.addRecord(r);
        }
        MainWindowController *mwc = MainWindowController::singleton();
        mwc->mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mwc->mainWindow()));
        QWidget *button = mwc->topViewController()->playRecordBtn();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        auto *panel = mwc->mainViewController()->childVCByClass<PlayRecordViewController>();
        QVERIFY(panel);
        QWidget *main = mwc->mainViewController()->view();
        const QPoint buttonInMain = button->mapTo(main, QPoint(0, 0));
        QCOMPARE(panel->view()->x(), buttonInMain.x() - 170);
        QCOMPARE(panel->view()->y(), buttonInMain.y() + button->height() + 3);
        QCOMPARE(panel->cellArr().size(), 2);

        PlayRecordCell *newest = panel->cellArr().first();
        newest->mouseEntered();
        QTest::mouseClick(newest->playBtn(), Qt::LeftButton);
        QVERIFY(!mwc->mainViewController()->childVCByClass<PlayRecordViewController>());
        QCOMPARE(mwc->contentViewController()->currentViewController(),
                 ContentViewController::Player);
        QTRY_VERIFY(mwc->videoViewController());
        QCOMPARE(mwc->videoViewController()->videoId(), QString("2147483649"));
    }
};

VYRO_TEST_MAIN(TestPlayRecordPanel)
#include "tst_playrecordpanel.moc"
