// What a click will need is readied only once the user shows an intent to play: the pointer
// moving onto a poster starts a core, whose thread loads the media library, while a client
// that only shows its posters, even under a still pointer, loads nothing. In a process of
// its own, so nothing loaded the library before.
#include "player/MpvLibrary.h"
#include "player/MpvPlayer.h"
#include "player/PlaybackPreparation.h"

#include "platform/NotificationBus.h"
#include "uikit/MaskImageView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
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
} // namespace

class tst_PosterPointer : public QObject {
    Q_OBJECT

private slots:
    void pointerOnAPosterLoadsTheLibraryAside() {
        QVERIFY2(!MpvLibrary::isLoadStarted() && !libraryMapped(),
                 "the library may not be loaded before the test");
        MpvPlayer::Options options;
        options.audioOutput = QStringLiteral("null");
        MpvPlayer::setDefaultOptions(options);
        QWidget window;
        window.resize(400, 300);
        auto *elsewhere = new QWidget(&window);
        elsewhere->setGeometry(0, 0, 200, 300);
        auto *poster = new MaskImageView(&window);
        poster->setGeometry(200, 0, 200, 300);
        PlaybackPreparation preparation(&window);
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

        // The pointer comes onto the poster and moves on it: the library loads with the
        // core's start, on its thread.
        QTest::mouseMove(window.windowHandle(), QPoint(290, 150));
        QTest::mouseMove(window.windowHandle(), QPoint(300, 150));
        QVERIFY(preparation.core());
        QTRY_VERIFY_WITH_TIMEOUT(preparation.core()->hasStarted(), 60000);
        QVERIFY2(MpvLibrary::instance(), qPrintable(MpvLibrary::errorString()));
        QVERIFY(libraryMapped());
        QVERIFY(preparation.core()->handle());

        // Pointing again starts nothing more.
        MpvPlayer *core = preparation.core();
        QTest::mouseMove(window.windowHandle(), QPoint(100, 150));
        QTest::mouseMove(window.windowHandle(), QPoint(290, 150));
        QTest::mouseMove(window.windowHandle(), QPoint(300, 150));
        QCOMPARE(preparation.core(), core);
        QCOMPARE(MpvPlayer::startsUnderWay(), 0);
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
