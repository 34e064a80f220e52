// What a click will need is readied only once the user shows an intent to play: the pointer
// moving onto a poster loads the media library and the OpenGL driver off the GUI thread,
// while a client that only shows its posters, even under a still pointer, loads neither.
// Under X11 (Xvfb), with the system's own driver, in a process of its own.
#include "player/MpvLibrary.h"
#include "player/MpvPlayer.h"
#include "player/PlaybackPreparation.h"

#include "platform/NotificationBus.h"
#include "uikit/MaskImageView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTest>
#include <QWidget>

#include <clocale>

namespace {
QByteArray maps() {
    QFile file(QStringLiteral("/proc/self/maps"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
bool libraryMapped() {
    return maps().contains(MpvLibrary::kLibraryName);
}
// A Mesa driver.
bool driverMapped() {
    const QByteArray all = maps();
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

class tst_PosterPointer : public QObject {
    Q_OBJECT

private slots:
    void pointerOnAPosterLoadsTheLibraryAndDriverAside() {
        QVERIFY2(!MpvLibrary::isLoadStarted() && !libraryMapped() && !driverMapped(),
                 "neither may be loaded before the test");
        MpvPlayer::Options options;
        options.audioOutput = QStringLiteral("null");
        MpvPlayer::setDefaultOptions(options);
        QWidget window;
        window.resize(400, 300);
        auto *elsewhere = new QWidget(&window);
        elsewhere->setGeometry(0, 0, 200, 300);
        auto *poster = new MaskImageView(&window);
        poster->setGeometry(200, 0, 200, 300);
        PlaybackPreparation preparation(&window, elsewhere);
        NotificationBus::shared().subscribe(
            QString::fromLatin1(MaskImageView::kPointerMovedOnto), &preparation,
            [&preparation](const Notification &) { preparation.prepare(); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Shown, and the pointer elsewhere: nothing is loaded. Nor when the poster appears
        // under a pointer that does not move (the window system only says it entered).
        QTest::mouseMove(window.windowHandle(), QPoint(100, 150));
        QEnterEvent still(QPointF(100, 150), QPointF(300, 150), QPointF(300, 150));
        QApplication::sendEvent(poster, &still);
        QCoreApplication::processEvents();
        QVERIFY(!MpvLibrary::isLoadStarted());
        QVERIFY(!preparation.core());

        // The pointer comes onto the poster and moves on it: library and driver load with
        // the core's start, on its thread.
        QTest::mouseMove(window.windowHandle(), QPoint(290, 150));
        QTest::mouseMove(window.windowHandle(), QPoint(300, 150));
        QVERIFY(preparation.core());
        QTRY_VERIFY_WITH_TIMEOUT(preparation.core()->hasStarted(), 60000);
        QVERIFY2(MpvLibrary::instance(), qPrintable(MpvLibrary::errorString()));
        QVERIFY(libraryMapped());
        QVERIFY(driverMapped());
        QVERIFY(preparation.core()->handle());

        // Pointing again starts nothing more.
        MpvPlayer *core = preparation.core();
        QTest::mouseMove(window.windowHandle(), QPoint(100, 150));
        QTest::mouseMove(window.windowHandle(), QPoint(290, 150));
        QTest::mouseMove(window.windowHandle(), QPoint(300, 150));
        QCOMPARE(preparation.core(), core);
        QCOMPARE(MpvPlayer::startsUnderWay(), 0);

        // A view of the window's own draws with the driver loaded.
        preparation.letGo();
        auto *view = new Green(&window);
        view->setGeometry(0, 0, 200, 300);
        view->show();
        QTRY_VERIFY_WITH_TIMEOUT(view->isValid(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(view->grabFramebuffer().pixelColor(100, 150), QColor(Qt::green),
                                  30000);
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // mpv needs "C" numbers, set before any thread of ours runs.
    std::setlocale(LC_NUMERIC, "C");
    tst_PosterPointer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_posterpointer.moc"
