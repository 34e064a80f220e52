// The update window (notice, downloading) and the play-record popover (loose rows,
// table) drawn under Xvfb and kept as screenshots.
#include "AccountAccess.h"

#include "account/PlayRecordViewController.h"
#include "account/UpdateVersionInfo.h"
#include "account/UpdateVersionWindowController.h"
#include "account/VyroTVPlayRecords.h"

#include <QApplication>
#include <QJsonArray>
#include <QTest>

#include "support/Screenshot.h"
#include "support/TempHome.h"

namespace {
// Clearing first makes the store hold just this call's records, whatever an earlier test left.
// Titles repeat after ten, so with 12 records rows 10 and 11 carry the first two titles again,
// while their ids (110 and 111) stay distinct.
void fillRecordStore(int count) {
    VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
    store.clear();
    const QStringList titles{"山河故人", "海上钢琴师", "流浪地球", "大明宫词", "舌尖上的中国",
                             "围城",     "琅琊榜",     "繁花",     "觉醒年代", "人世间"};
    for (int i = 0; i < count; ++i) {
        auto r = UserPlayRecordVideo::create();
        r->setVideoId(qint64(100 + i));
        r->setTitle(titles.at(i % titles.size()));
        // Play times spread from seconds to hours: record 0 gets "37", record 1 "650" and record
        // 11 "6780".
        r->setPlayTime(QString::number(37 + i * 613));
        // Indices 3, 7 and 11 count as finished, so the five-record shot has one finished row and
        // the twelve-record shot has three.
        r->setIsEnd(qint64(i % 4 == 3));
        store.addRecord(r);
    }
}
} // namespace

class TestUpdateRecordShot : public QObject {
    Q_OBJECT
    AccountAccess m_access;

    // A failing QVERIFY returns from this helper alone. Both slots call it as their last
    // statement, so nothing runs on after a failure.
    void shootPopover(int records, const QString &name) {
        fillRecordStore(records);
        PlayRecordViewController *panel = PlayRecordViewController::create();
        QVERIFY(panel);
        panel->handlerClick();
        QWidget *main = m_access.main->view();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QApplication::processEvents();
        // The page under it and the panel over it, as the window shows them.
        QVERIFY(!Screenshot::save(main, name).isEmpty());
        const QImage shot = main->grab().toImage();
        // geometry() is in the parent's coordinates and is used here directly as a pixel of the
        // main view's grab, which needs a panel placed straight in that view and a pixel ratio of
        // 1. For a panel at (0, 0) sized 300 x 400, bottomLeft() is (0, 399) and the sampled point
        // is (12, 391).
        const QPoint inside = panel->view()->geometry().bottomLeft() + QPoint(12, -8);
        // The page behind is painted with lightness 60, so a value above 200 can only come from
        // the panel drawn over it.
        QCOMPARE(shot.pixelColor(inside).lightness() > 200, true);
        panel->close();
    }

private slots:
    void initTestCase() {
        // The shared access has to be in place before a test creates the panel and clicks it open.
        MainWindowAccess::setShared(&m_access);
        QWidget *main = m_access.main->view();
        main->setAutoFillBackground(true);
        QPalette p = main->palette();
        p.setColor(QPalette::Window, QColor(60, 60, 60));
        main->setPalette(p);
        main->show();
    }

    void popoverWithLooseRows() { shootPopover(5, QStringLiteral("playrecord-rows")); }
    void popoverWithTable() { shootPopover(12, QStringLiteral("playrecord-table")); }

    void updateWindowNoticeAndDownloading() {
        auto info = UpdateVersionInfo::create();
        info->setNeedUpdate(qint64(1));
        info->setForceUpdate(qint64(1));
        info->setUpdateVersion(QStringLiteral("2.0.0"));
        info->setUpdateUrl(QStringLiteral("http://127.0.0.1:9/VyroTV-2.0.0.deb"));
        info->setMessage(QStringLiteral("发现新版本 2.0.0"));
        info->setUpdateDetails(
            QVariant(QJsonArray{"全新的播放记录面板", "帮助信息窗口", "修复若干已知问题"}));
        auto c = CocoaBaseWindowController::create<UpdateVersionWindowController>();
        QWidget *w = c->window();
        c->setUpdateVersionInfo(info);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Rounded by a mask: the corner pixel is outside the window.
        QVERIFY(!w->mask().isEmpty());
        QVERIFY(!w->mask().contains(QPoint(0, 0)));
        QVERIFY(!Screenshot::save(w, QStringLiteral("update-force")).isEmpty());

        // The same info object and window are reused: changing the flag does nothing to the window
        // until setUpdateVersionInfo() is called again.
        info->setForceUpdate(qint64(0));
        c->setUpdateVersionInfo(info);
        QApplication::processEvents();
        QVERIFY(!Screenshot::save(w, QStringLiteral("update-notice")).isEmpty());

        // The downloading panel as a mandatory download shows it at 45 %.
        c->updateVersionDownloadingView()->setPercentage(0.457f);
        // The notice panel is taken out of the window first, so that currentPanel() finds the
        // downloading panel below.
        c->updateVersionNoticeView()->hide();
        c->updateVersionNoticeView()->setParent(nullptr);
        c->updateVersionDownloadingView()->setParent(w);
        // QWidget::setParent() hides the widget it moves, so the panel has to be shown again
        // explicitly.
        c->updateVersionDownloadingView()->show();
        QApplication::processEvents();
        QCOMPARE(c->currentPanel(), c->updateVersionDownloadingView());
        QVERIFY(!Screenshot::save(w, QStringLiteral("update-downloading")).isEmpty());
        w->hide();
    }
};

VYRO_TEST_MAIN(TestUpdateRecordShot)
#include "tst_updaterecordshot.moc"
