// The VOD bar around the window's full screen, on a real display (Xvfb): what it hides and
// shows, the clock, the stay-on-top level it lowers and raises again, and the window's
// frame from before, which the bar puts back itself on leaving. With no window manager
// on the test display nothing else moves the window: the test resizes it to the screen
// as a window manager would, so only the bar brings the old frame back.
#include "ControlBarRig.h"
#include "player/VideoControlView.h"
#include "support/TempHome.h"
#include "uikit/CursorVisibility.h"
#include "uikit/ImageRegistry.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

class TestControlBarFullScreen : public QObject {
    Q_OBJECT
    static bool shows(const QPixmap &image, const char *name) {
        return !image.isNull() &&
               image.toImage() ==
                   ImageRegistry::shared().imageNamed(QString::fromLatin1(name)).toImage();
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The volume popup must never reach a sound server of the machine.
        qputenv("PULSE_SERVER", "unix:/nonexistent/vyro-no-sound-server");
        MainWindowAccess::setShared(&m_access);
    }
    void cleanupTestCase() { MainWindowAccess::setShared(nullptr); }

    void fullScreenAroundTheWindowsChange() {
        auto *bar = new VideoControlView;
        std::unique_ptr<QWidget> host(makeHost(bar));
        ControlRecorder recorder;
        bar->setDelegate(&recorder);
        bar->setClock([] { return QDateTime(QDate(2026, 3, 1), QTime(9, 5)); });
        const QRect frame(100, 80, 800, 450);
        host->setGeometry(frame);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QTRY_COMPARE(host->geometry(), frame);
        QTest::mouseClick(bar->stick(), Qt::LeftButton, {}, bar->stick()->rect().center());
        QVERIFY(host->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        bar->loadVolumeView();
        bar->loadDefinitionView();
        CursorVisibility::hide(host.get());
        NotificationBus &bus = NotificationBus::shared();

        bus.post(MainWindowAccess::kWillEnterFullScreen);
        QCOMPARE(bar->beforeRect(), frame);
        host->setWindowState(Qt::WindowFullScreen);
        host->setGeometry(host->screen()->geometry());
        QTRY_COMPARE(host->geometry(), host->screen()->geometry());
        bus.post(MainWindowAccess::kDidEnterFullScreen);
        QVERIFY(!host->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(bar->isStick());
        QVERIFY(bar->back()->isHidden() && bar->stick()->isHidden());
        QVERIFY(!bar->systemTimeText()->isHidden());
        QCOMPARE(bar->systemTimeText()->text(), QStringLiteral("09:05"));
        QVERIFY(bar->timer() && bar->timer()->isActive());
        QCOMPARE(bar->timer()->interval(), 30000);
        QVERIFY(shows(bar->full()->cell()->image, "PlayerExitFullNor"));
        QVERIFY(shows(bar->full()->cell()->hoverImage(), "PlayerExitFullHov"));
        QVERIFY(!bar->definitionView() && !bar->volumeView());
        bar->setClock([] { return QDateTime(QDate(2026, 3, 1), QTime(21, 40)); });
        QVERIFY(QMetaObject::invokeMethod(bar->timer(), "timeout"));
        QCOMPARE(bar->systemTimeText()->text(), QStringLiteral("21:40"));

        bus.post(MainWindowAccess::kWillExitFullScreen);
        host->setWindowState(Qt::WindowNoState);
        bus.post(MainWindowAccess::kDidExitFullScreen);
        QTRY_COMPARE(host->geometry(), frame);
        QVERIFY(host->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!bar->back()->isHidden() && !bar->stick()->isHidden());
        QVERIFY(bar->systemTimeText()->isHidden());
        QVERIFY(!bar->timer());
        QVERIFY(shows(bar->full()->cell()->image, "PlayerFullNor"));
        QVERIFY(!CursorVisibility::isHidden(host.get()));
    }

private:
    RecordingAccess m_access;
};

VYRO_TEST_MAIN(TestControlBarFullScreen)
#include "tst_controlbarfullscreen.moc"
