// The play-record popover in the real main window: the record button opens it under
// itself, playing a row closes it and hands the decimal id to the player tab, and clicks
// in the client's other windows (the clear-all alert, the help and update windows) are
// clicks outside it.
#include "ModalSteps.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "account/PlayRecordCell.h"
#include "account/PlayRecordViewController.h"
#include "account/UpdateVersionInfo.h"
#include "account/UpdateVersionWindowController.h"
#include "account/VyroTVPlayRecords.h"
#include "app/ContentViewController.h"
#include "app/MainViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/SuggestionWindowController.h"
#include "app/TopViewController.h"
#include "player/PlayerViewController.h"
#include "player/VideoViewController.h"
#include "support/FakeService.h"
#include "support/PointerEvents.h"
#include "support/TempHome.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {
MainWindowController *recordPanelHost() {
    return MainWindowController::singleton();
}
PlayRecordViewController *openPanel() {
    return recordPanelHost()->mainViewController()->childVCByClass<PlayRecordViewController>();
}
void addRecords(std::initializer_list<qint64> ids) {
    VyroTVPlayRecords &store = VyroTVPlayRecords::singleton();
    for (qint64 id : ids) {
        auto r = UserPlayRecordVideo::create();
        r->setVideoId(id);
        r->setTitle(QStringLiteral("视频"));
        store.addRecord(r);
    }
}
// Answers the clear-all alert, once it is on screen, by a click on the button of `role`
// in the alert's own window.
void answerAlertThroughItsWindow(PlayRecordViewController *panel, QMessageBox::ButtonRole role,
                                 QObject *context) {
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [panel, role, poll] {
        QMessageBox *alert = panel->trashAlert();
        if (!alert || !alert->isVisible() || !alert->windowHandle()->isExposed())
            return;
        poll->deleteLater();
        for (QAbstractButton *b : alert->buttons())
            if (alert->buttonRole(b) == role)
                PointerEvents::clickThroughWindow(b);
    });
    poll->start(20);
}
} // namespace

class TestPlayRecordPanel : public QObject {
    Q_OBJECT
    FakeService m_service;

    QWidget *recordButton() const {
        return recordPanelHost()->topViewController()->playRecordBtn();
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        m_service.route("GET", "/v1/helper/feedback",
                        FakeResponse::json(R"({"err_code":200,"data":{"messages":["帮助"]}})"));
        recordPanelHost()->mainWindow()->show();
        recordPanelHost()->mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(recordPanelHost()->mainWindow()));
    }

    // A press in another window of the client is outside the panel: it closes the panel,
    // unless it is the clear-all alert's, which leaves it open. The client keeps running.
    void cleanup() {
        if (PlayRecordViewController *panel = openPanel())
            panel->close();
    }

    void clicksInOtherWindowsAreOutsideThePanel() {
        addRecords({3, 4});
        PointerEvents::clickThroughWindow(recordButton());
        PlayRecordViewController *panel = openPanel();
        QVERIFY(panel);

        answerAlertThroughItsWindow(panel, QMessageBox::RejectRole, this);
        PointerEvents::clickThroughWindow(panel->trashBtn());
        QCOMPARE(openPanel(), panel);
        QVERIFY(VyroTVPlayRecords::singleton().count() > 0);
        answerAlertThroughItsWindow(panel, QMessageBox::AcceptRole, this);
        PointerEvents::clickThroughWindow(panel->trashBtn());
        QCOMPARE(openPanel(), panel);
        QCOMPARE(VyroTVPlayRecords::singleton().count(), 0);
        QCOMPARE(panel->emptyText()->text(), QString("无播放记录"));

        // F1 opens the help window over the panel.
        bool panelClosed = false;
        ModalSteps help({[&] {
            auto *window = recordPanelHost()->childWCByClass<SuggestionWindowController>();
            QVERIFY(window);
            PointerEvents::clickThroughWindow(window->textField());
            panelClosed = !openPanel();
            // The close button takes clicks once the messages are in.
            (void)QTest::qWaitFor(
                [window] {
                    return !ProgressIndicatorViews::isExistProgressIndicator(
                        window->suggestionView());
                },
                5000);
            PointerEvents::clickThroughWindow(window->okBtn());
        }});
        QWidget *main = recordPanelHost()->mainWindow();
        main->activateWindow(); // back from the alert, as the window manager does
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main->windowHandle(), Qt::Key_F1);
        QVERIFY(help.done());
        QVERIFY(panelClosed);
        QVERIFY(!recordPanelHost()->childWCByClass<SuggestionWindowController>());

        // The update window, as an update check's answer opens it over the panel.
        PointerEvents::clickThroughWindow(recordButton());
        QVERIFY(openPanel());
        ModalSteps update({[&] {
            auto *window = recordPanelHost()->childWCByClass<UpdateVersionWindowController>();
            QVERIFY(window);
            PointerEvents::clickThroughWindow(window->updateVersionNoticeView()->jumpBtn());
        }});
        auto offer = UpdateVersionInfo::create();
        offer->setNeedUpdate(qint64(1));
        offer->setForceUpdate(qint64(0));
        offer->setMessage(QStringLiteral("发现新版本"));
        UpdateVersionWindowController::createWithInfo(offer);
        QVERIFY(update.done());
        QVERIFY(!openPanel());
        QVERIFY(!recordPanelHost()->childWCByClass<UpdateVersionWindowController>());
    }

    void playingARowOpensThePlayerTab() {
        addRecords({7, 2147483649LL});
        QWidget *button = recordButton();
        PointerEvents::clickThroughWindow(button);
        PlayRecordViewController *panel = openPanel();
        QVERIFY(panel);
        QWidget *main = recordPanelHost()->mainViewController()->view();
        const QPoint buttonInMain = button->mapTo(main, QPoint(0, 0));
        QCOMPARE(panel->view()->x(), buttonInMain.x() - 170);
        QCOMPARE(panel->view()->y(), buttonInMain.y() + button->height() + 3);
        QCOMPARE(panel->cellArr().size(), 2);

        PlayRecordCell *newest = panel->cellArr().first();
        newest->mouseEntered();
        QTest::mouseClick(newest->playBtn(), Qt::LeftButton);
        QVERIFY(!openPanel());
        QCOMPARE(recordPanelHost()->contentViewController()->currentViewController(),
                 ContentViewController::Player);
        QTRY_VERIFY(recordPanelHost()->videoViewController());
        QCOMPARE(recordPanelHost()->videoViewController()->videoId(), QString("2147483649"));
    }
};

VYRO_TEST_MAIN(TestPlayRecordPanel)
#include "tst_playrecordpanel.moc"
