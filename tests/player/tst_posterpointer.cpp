// The media library is loaded only once the user shows an intent to play: the pointer moving
// onto a poster starts loading it aside, while a client that only shows its posters, even
// under a still pointer, leaves it unloaded.
#include "player/MpvLibrary.h"
#include "player/MpvPlayer.h"
#include "uikit/MaskImageView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QTest>
#include <QWidget>

namespace {
// The library is mapped into this process.
bool libraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(MpvLibrary::kLibraryName);
}
} // namespace

class tst_PosterPointer : public QObject {
    Q_OBJECT

private slots:
    void pointerOnAPosterLoadsTheLibraryAside() {
        QVERIFY2(!MpvLibrary::isLoadStarted() && !libraryMapped(),
                 "the library must not be loaded before the test");
        QWidget window;
        window.resize(400, 300);
        MpvPlayer::loadLibraryWhenPostersArePointedAt(&window);
        auto *elsewhere = new QWidget(&window);
        elsewhere->setGeometry(0, 0, 200, 300);
        auto *poster = new MaskImageView(&window);
        poster->setGeometry(200, 0, 200, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Shown, and the pointer elsewhere: nothing is loaded. Nor when the poster appears
        // under a pointer that does not move (the window system only says it entered).
        QTest::mouseMove(window.windowHandle(), QPoint(100, 150));
        QEnterEvent still(QPointF(100, 150), QPointF(300, 150), QPointF(300, 150));
        QApplication::sendEvent(poster, &still);
        QCoreApplication::processEvents();
        QVERIFY(!MpvLibrary::isLoadStarted());

        // The pointer comes onto the poster and moves on it: the library loads without any
        // core asking.
        QTest::mouseMove(window.windowHandle(), QPoint(290, 150));
        QTest::mouseMove(window.windowHandle(), QPoint(300, 150));
        QTRY_VERIFY_WITH_TIMEOUT(MpvLibrary::isSettled(), 60000);
        QVERIFY2(MpvLibrary::instance(), qPrintable(MpvLibrary::errorString()));
        QVERIFY(libraryMapped());

        // Pointing again starts nothing more, and a core finds the library ready.
        QTest::mouseMove(window.windowHandle(), QPoint(100, 150));
        QTest::mouseMove(window.windowHandle(), QPoint(290, 150));
        QTest::mouseMove(window.windowHandle(), QPoint(300, 150));
        MpvPlayer::Options options;
        options.videoOutput = QStringLiteral("null");
        options.audioOutput = QStringLiteral("null");
        MpvPlayer core(options);
        QVERIFY(core.handle());
    }
};

QTEST_MAIN(tst_PosterPointer)
#include "tst_posterpointer.moc"
