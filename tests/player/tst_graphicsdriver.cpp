// The OpenGL driver is readied aside once the pointer comes onto a poster, as the media
// library is: the window that then turns to OpenGL for the video finds it loaded, and draws
// as before. Under X11 (Xvfb), with the system's own driver.
#include "platform/GraphicsDriver.h"
#include "player/MpvPlayer.h"
#include "uikit/MaskImageView.h"

#include <QFile>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTest>
#include <QWidget>

namespace {
// A Mesa driver is mapped into this process.
bool driverMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = maps.readAll();
    return all.contains("_dri.so") || all.contains("libgallium");
}

class Green : public QOpenGLWidget {
public:
    using QOpenGLWidget::QOpenGLWidget;

protected:
    void paintGL() override {
        QOpenGLFunctions *f = context()->functions();
        f->glClearColor(0, 1, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
};
} // namespace

class tst_GraphicsDriver : public QObject {
    Q_OBJECT

private slots:
    void pointerOnAPosterReadiesTheDriverAside() {
        QVERIFY2(!GraphicsDriver::isLoadStarted() && !driverMapped(),
                 "no OpenGL driver may be loaded before the test");
        QWidget window;
        window.resize(400, 300);
        MpvPlayer::loadLibraryWhenPostersArePointedAt(&window);
        auto *poster = new MaskImageView(&window);
        poster->setGeometry(200, 0, 200, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Shown, the pointer elsewhere: nothing is readied.
        QTest::mouseMove(window.windowHandle(), QPoint(100, 150));
        QCoreApplication::processEvents();
        QVERIFY(!GraphicsDriver::isLoadStarted());

        QTest::mouseMove(window.windowHandle(), QPoint(290, 150));
        QTest::mouseMove(window.windowHandle(), QPoint(300, 150));
        QTRY_VERIFY_WITH_TIMEOUT(GraphicsDriver::isSettled(), 60000);
        QVERIFY(driverMapped());

        // The window then turns to OpenGL for a view of its own and draws with it.
        auto *view = new Green(&window);
        view->setGeometry(0, 0, 200, 300);
        view->show();
        QTRY_VERIFY_WITH_TIMEOUT(view->isValid(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(view->grabFramebuffer().pixelColor(100, 150),
                                  QColor(Qt::green), 30000);
    }
};

QTEST_MAIN(tst_GraphicsDriver)
#include "tst_graphicsdriver.moc"
