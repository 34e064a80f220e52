// Screenshots of both control bars over a picture, each with a popup open, under Xvfb.
#include "ControlBarRig.h"
#include "platform/SystemVolume.h"
#include "player/LiveControlView.h"
#include "player/VideoControlView.h"
#include "support/Screenshot.h"
#include "support/SoundServer.h"
#include "support/TempHome.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTest>

namespace {

// Stands in for the video under the bar: a dim landscape of colours.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The gradient runs from corner to corner of the current size and fills the whole widget, so
    // no bare background shows around the bar.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QLinearGradient sky(0, 0, width(), height());
        sky.setColorAt(0, QColor(40, 70, 110));
        sky.setColorAt(0.6, QColor(120, 90, 70));
        sky.setColorAt(1, QColor(30, 40, 30));
        painter.fillRect(rect(), sky);
    }
};

// The backdrop window holding the bar over its whole area.
std::unique_ptr<QWidget> hostFor(PlayerControlView *bar) {
    auto host = std::make_unique<Backdrop>(nullptr);
    host->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    host->resize(800, 450);
    // The host becomes the bar's parent and deletes it, so a test keeps only the returned pointer.
    // Setting a parent also hides the bar's own window state, so this comes before the host is
    // shown.
    bar->setParent(host.get());
    bar->setGeometry(host->rect());
    return host;
}

// True at the first pixel that differs. The area must lie inside both images and is counted in
// their pixels; a popup's geometry fits because the bar starts at the host's top-left corner.
// QRect's bottom and right are inclusive, hence the <=.
bool differs(const QImage &a, const QImage &b, const QRect &area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return true;
    return false;
}

} // namespace

class TestControlBarShot : public QObject {
    Q_OBJECT
private slots:
    // The server has to run before the volume is set; the live test later expects its popup to
    // show this 0.6.
    void initTestCase() {
        QVERIFY2(m_server.start(), "the sound server did not start");
        QVERIFY(SystemVolume::setOutputVolume(0.6f));
    }

    void vodBarWithItsDefinitionPopup() {
        auto *bar = new VideoControlView;
        std::unique_ptr<QWidget> host = hostFor(bar);
        bar->setVideoTitle(QStringLiteral("山海之间 第12集"));
        bar->setDefineButton(definitionList({"标清", "高清", "超清"}), 2);
        bar->setNextEnabled(true);
        bar->setAssembleEnabled(false);
        bar->setPlayStatus(true);
        // Reads 25:25 of 62:05, with the knob at about 40.9 percent and the buffer at about 56.4,
        // so all parts of the slider can be told apart.
        bar->setPlayTime(1525, 2100, 3725);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // Taken before the popup opens, as the reference that proves the popup was really painted.
        const QImage closed = host->grab().toImage();
        bar->definitionAction();
        QVERIFY(bar->definitionView());
        const QImage open = host->grab().toImage();
        QVERIFY(differs(closed, open, bar->definitionView()->geometry()));
        QVERIFY(!Screenshot::save(host.get(), "player-vod-bar-definition").isEmpty());
    }

    void liveBarWithItsVolumePopup() {
        auto *bar = new LiveControlView;
        std::unique_ptr<QWidget> host = hostFor(bar);
        bar->setVideoTitle(QStringLiteral("城市夜景 机位 2"));
        bar->setDefineButton(definitionList({"流畅", "高清"}), 2);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        const QImage closed = host->grab().toImage();
        bar->volumeAction();
        QVERIFY(bar->volumeView());
        // 0.6f is not exactly 0.6 as a double, hence the tolerance.
        QVERIFY(qAbs(bar->volumeView()->slider()->doubleValue() - 0.6) < 0.001);
        const QImage open = host->grab().toImage();
        QVERIFY(differs(closed, open, bar->volumeView()->geometry()));
        QVERIFY(!Screenshot::save(host.get(), "player-live-bar-volume").isEmpty());
        // The popup has not been closed, and only the bar is told of full screen here; the host is
        // not resized by the test.
        bar->setFullScreenStatus(true);
        QVERIFY(!Screenshot::save(host.get(), "player-live-bar-full-screen").isEmpty());
    }

private:
    SoundServer m_server;
};

VYRO_TEST_MAIN(TestControlBarShot)
#include "tst_controlbarshot.moc"
