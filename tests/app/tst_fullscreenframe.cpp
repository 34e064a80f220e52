// The main window's full screen from the player's bar, on a real display (Xvfb): the bar
// keeps the frame from before and puts it back on leaving. With no window manager on the
// test display nothing else moves the window: the test gives it the screen's frame as a
// window manager would, so only the bar brings the old frame back.
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "platform/HttpTask.h"
#include "player/VideoControlView.h"
#include "support/FakeService.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

class TestFullScreenFrame : public QObject {
    Q_OBJECT
    // The pages behind the window ask here (and get 404s).
    FakeService m_service;

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_service.start());
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void cleanupTestCase() {
        m_service.stop();
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
    }

    void theBarsButtonLeavesFullScreenOnTheFrameFromBefore() {
        MainWindow *w = MainWindowController::singleton()->mainWindow();
        w->makeKeyAndOrderFront();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect frame(120, 90, 1000, 640);
        w->setGeometry(frame);
        QTRY_COMPARE(w->geometry(), frame);
        auto bar = std::make_unique<VideoControlView>(w->contentView());
        bar->setGeometry(w->contentView()->rect());
        bar->show();
        const auto pressFull = [&] {
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {},
                              bar->full()->mapTo(w, bar->full()->rect().center()));
        };

        pressFull();
        QVERIFY(w->isInFullScreen());
        QCOMPARE(bar->beforeRect(), frame);
        QVERIFY(bar->back()->isHidden() && !bar->systemTimeText()->isHidden());
        w->setGeometry(w->screen()->geometry());
        QTRY_COMPARE(w->geometry(), w->screen()->geometry());

        pressFull();
        QVERIFY(!w->isInFullScreen());
        QTRY_COMPARE(w->geometry(), frame);
        QVERIFY(!bar->back()->isHidden() && bar->systemTimeText()->isHidden());
    }
};

VYRO_TEST_MAIN(TestFullScreenFrame)
#include "tst_fullscreenframe.moc"
