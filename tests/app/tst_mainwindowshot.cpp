// The main window as it first appears, drawn under Xvfb and saved as a screenshot.
#include "app/ContentViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/TopViewController.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QTest>

class TestMainWindowShot : public QObject {
    Q_OBJECT
private slots:
    void mainWindowAppearsWithTopBarAndHomePage() {
        MainWindowController *mwc = MainWindowController::singleton();
        MainWindow *window = mwc->mainWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("VyroTV"));
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(mwc->contentViewController()->currentViewController(),
                 ContentViewController::Home);

        const QImage shot = window->grab().toImage();
        // The bar is white across the top, the line under it grey, the page below it.
        const int barY = TopViewController::kHeight / 2;
        QCOMPARE(shot.pixelColor(window->width() / 2 + 100, barY), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(window->width() / 2, TopViewController::kHeight - 1),
                 QColor(172, 172, 172));
        QCOMPARE(shot.pixelColor(window->width() / 3, window->height() - 40),
                 QColor(245, 245, 245));
        QVERIFY(!Screenshot::save(window, QStringLiteral("mainwindow")).isEmpty());
    }
};

VYRO_TEST_MAIN(TestMainWindowShot)
#include "tst_mainwindowshot.moc"
