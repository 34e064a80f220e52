// The VOD and live control bars: codes, popups, times, slider and keys, the mouse in the
// bar, stay-on-top and the spinner on leaving full screen (the full screen itself is
// tst_controlbarfullscreen, on a display).
#include "ControlBarRig.h"
#include "player/LiveControlView.h"
#include "player/VideoControlView.h"
#include "support/PointerEvents.h"
#include "support/TempHome.h"
#include "uikit/DVOSpinningProgressIndicator.h"
#include "uikit/ImageRegistry.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// A null pos stands for the widget's centre. QPoint(0, 0) is null as well, so the top-left pixel
// cannot be clicked through this helper.
void click(QWidget *w, QPoint pos = {}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, pos.isNull() ? w->rect().center() : pos);
}

// Compares pixels with the registry's picture of that name. The null check comes first because two
// null images compare equal, so a picture absent on both sides would otherwise pass.
bool shows(const QPixmap &image, const char *name) {
    return !image.isNull() &&
           image.toImage() ==
               ImageRegistry::shared().imageNamed(QString::fromLatin1(name)).toImage();
}

// A bar in its host window, with a recording delegate.
template <class Bar> struct Rig {
    // Must stay declared before host, whose initialiser takes the pointer, since members are built
    // in declaration order. The rig does not delete the bar itself.
    Bar *bar = new Bar;
    std::unique_ptr<QWidget> host{makeHost(bar)};
    ControlRecorder recorder;
    Rig() {
        bar->setDelegate(&recorder);
        // A fixed moment, so that nothing the bar reads from its clock varies between runs.
        bar->setClock([] { return QDateTime(QDate(2026, 3, 1), QTime(9, 5)); });
    }
};

} // namespace

// Each test of a bar builds its own Rig, so bars, popups and recorded codes do not carry over.
// What the tests share is m_access, which stands in for the main window: full-screen toggles and
// the search box's focus go through it, while button codes, chosen definitions and slider targets
// reach the rig's recorder.
class TestControlBars : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The volume popup must never reach a sound server of the machine.
        qputenv("PULSE_SERVER", "unix:/nonexistent/vyro-no-sound-server");
        // The shared pointer refers to a member of this object, so cleanupTestCase takes it back
        // before the object goes.
        MainWindowAccess::setShared(&m_access);
    }
    void cleanupTestCase() { MainWindowAccess::setShared(nullptr); }
    // Runs before every test function and data row. Assigning a fresh value resets the counts and
    // the search box flag but keeps the address, so the pointer given to setShared stays valid.
    void init() { m_access = RecordingAccess(); }

    // Minutes are not folded into hours: 3725 s is 62 * 60 + 5, shown as 62:05. Two digits are a
    // minimum width for the minutes, not a limit, as 6000 s shows.
    void timeText_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00:00";
        QTest::newRow("59 s") << 59 << "00:59";
        QTest::newRow("an hour stays minutes") << 3600 << "60:00";
        QTest::newRow("3725 s") << 3725 << "62:05";
        QTest::newRow("the last two-digit minute") << 5999 << "99:59";
        QTest::newRow("three minute digits") << 6000 << "100:00";
    }
    void timeText() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(VideoControlView::timeformatFromSeconds(seconds), text);
    }

    // The fraction is dropped, not rounded, so 62.9 gives 62. NaN becomes 0 and 1e12 stops at the
    // largest qint32; a plain cast of either to an integer is undefined in C++.
    void secondsAreTruncatedWithinRange() {
        QCOMPARE(VideoControlView::truncatedSeconds(62.9), 62);
        QCOMPARE(VideoControlView::truncatedSeconds(std::nan("")), 0);
        QCOMPARE(VideoControlView::truncatedSeconds(1e12), std::numeric_limits<qint32>::max());
    }

    void buttonsSendTheirCodes() {
        Rig<VideoControlView> rig;
        VideoControlView *bar = rig.bar;
        click(bar->play());
        click(bar->next());
        click(bar->assemble());
        click(bar->back());
        // The codes arrive in click order: 3 for play, 4 for next, 17 for assemble, 0 for back.
        QCOMPARE(rig.recorder.codes, (QList<qint64>{3, 4, 17, 0}));
        rig.recorder.clear();
        // Opening sends the popup's code, closing sends nothing; both may be open.
        click(bar->definition());
        click(bar->volume());
        QVERIFY(bar->definitionView() && bar->volumeView());
        click(bar->definition());
        QVERIFY(!bar->definitionView() && bar->volumeView());
        click(bar->definition());
        click(bar->volume());
        QVERIFY(bar->definitionView() && !bar->volumeView());
        // Five clicks but three codes: definition opens (5), volume opens (15), definition closes,
        // definition opens again (5), volume closes.
        QCOMPARE(rig.recorder.codes, (QList<qint64>{5, 15, 5}));
        // Full screen goes to the main window access instead of the delegate. The count of three
        // codes at the end of this test also proves that this click sent none.
        click(bar->full());
        QCOMPARE(m_access.fullScreenToggles, 1);
        // Without a delegate nothing is sent and nothing breaks.
        bar->setDelegate(nullptr);
        click(bar->play());
        click(bar->volume());
        QCOMPARE(rig.recorder.codes.size(), 3);
    }

    void popupsOpenCentredTenPointsAboveTheirButtons() {
        Rig<VideoControlView> rig;
        rig.bar->setDefineButton(definitionList({"SD", "HD", "FHD"}), 2);
        rig.bar->loadDefinitionView();
        rig.bar->loadVolumeView();
        const QList<QPair<QWidget *, QWidget *>> pairs{
            {rig.bar->definitionView(), rig.bar->definition()},
            {rig.bar->volumeView(), rig.bar->volume()}};
        for (const auto &[popup, button] : pairs) {
            // The parent is checked first because the positions compared below are relative to it.
            // isVisibleTo asks whether the popup would show along with the bar, so the host need
            // not be on screen.
            QVERIFY(popup && popup->parentWidget() == rig.bar && popup->isVisibleTo(rig.bar));
            QCOMPARE(popup->y() + popup->height(), button->y() - 10);
            // One pixel of slack, as centring in whole pixels can be off by one when the two
            // widths differ in parity.
            QVERIFY(qAbs(popup->geometry().center().x() - button->geometry().center().x()) <= 1);
        }
        QCOMPARE(rig.bar->definitionView()->height(), 86);
    }

    void choosingADefinitionClosesRetitlesAndSends() {
        Rig<VideoControlView> rig;
        VideoControlView *bar = rig.bar;
        // The 2 selects HD, the second name, and the third item later sends 3: the number handed
        // over and sent back is one more than the item's index in the popup.
        bar->setDefineButton(definitionList({"SD", "HD", "FHD"}), 2);
        QCOMPARE(bar->definition()->title(), QStringLiteral("HD"));
        QCOMPARE(bar->definition()->cell()->attributedTitle.foregroundColor, QColor(Qt::white));
        QCOMPARE(bar->definition()->cell()->hoverTitle().foregroundColor, QColor(248, 142, 27));
        click(bar->definition());
        PlayerDefinitionView *popup = bar->definitionView();
        // The item of the definition now playing is disabled, so it cannot be chosen again.
        QVERIFY(!popup->itemArr()[1]->isEnabled());
        click(popup->itemArr()[2]);
        QVERIFY(!bar->definitionView());
        QCOMPARE(bar->definition()->title(), QStringLiteral("FHD"));
        QCOMPARE(rig.recorder.defines, QList<qint32>{3});
        // The current name follows the next list the player gives, not the choice.
        QCOMPARE(bar->defaultItem(), QStringLiteral("HD"));
        // No entry matches 9. The current name stays HD, and the button's title returns to it from
        // the FHD chosen above.
        bar->setDefineButton(definitionList({"SD", "HD", "FHD"}), 9);
        QCOMPARE(bar->defaultItem(), QStringLiteral("HD"));
        QCOMPARE(bar->definition()->title(), QStringLiteral("HD"));
    }

    void playTimesNeedADuration() {
        Rig<VideoControlView> rig;
        VideoControlView *bar = rig.bar;
        bar->setPlayTime(125, 300, 3725);
        QCOMPARE(bar->timeText()->text(), QStringLiteral("02:05"));
        QCOMPARE(bar->totalTimeText()->text(), QStringLiteral("62:05"));
        // The slider runs from 0 to 100, so both values are percentages of the duration: 125 of
        // 3725 s is about 3.36, and the 300 s buffered are about 8.05.
        QCOMPARE(bar->slider()->doubleValue(), 100 * 125 / 3725.0);
        QCOMPARE(bar->slider()->bufferValue(), 100 * 300 / 3725.0);
        // A call without a positive duration is ignored as a whole: the 9 s position is not shown
        // either, and the earlier total stays. NaN has its own case because it fails every ordered
        // comparison, so a test for duration <= 0 alone would let it through.
        for (double duration : {0.0, -5.0, std::nan("")}) {
            bar->setPlayTime(9, 9, duration);
            QCOMPARE(bar->timeText()->text(), QStringLiteral("02:05"));
            QCOMPARE(bar->totalTimeText()->text(), QStringLiteral("62:05"));
            QCOMPARE(bar->totalTime(), 3725.0);
        }
    }

    void draggingShowsTheTimeAndReleaseSendsTheTarget() {
        Rig<VideoControlView> rig;
        VideoControlView *bar = rig.bar;
        bar->setPlayTime(30, 0, 200);
        KWBSlider *slider = bar->slider();
        const double w = slider->width();
        // The position along the width maps to the 200 s duration: the middle is 100 s, shown as
        // 01:40, and a quarter is 50 s, shown as 00:50.
        PointerEvents::send(slider, QEvent::MouseButtonPress, QPointF(w / 2, 8), Qt::LeftButton);
        QCOMPARE(bar->timeText()->text(), QStringLiteral("01:40"));
        PointerEvents::send(slider, QEvent::MouseMove, QPointF(w / 4, 8), Qt::LeftButton);
        QCOMPARE(bar->timeText()->text(), QStringLiteral("00:50"));
        // The press and the move each send 101, but a drag only previews the time: currentTime
        // keeps the 30 s of playback, and the target is reported once, on release.
        QCOMPARE(rig.recorder.codes, (QList<qint64>{101, 101}));
        QVERIFY(rig.recorder.finished.isEmpty());
        QCOMPARE(bar->currentTime(), 30.0);
        PointerEvents::send(slider, QEvent::MouseButtonRelease, QPointF(w / 4, 8), Qt::NoButton);
        QCOMPARE(rig.recorder.finished, QList<double>{50.0});
    }

    void arrowKeysStepTenSecondsWithinTheDuration() {
        Rig<VideoControlView> rig;
        VideoControlView *bar = rig.bar;
        // A step is ten seconds, cut off at either end: 4 - 10 gives 0 here, and 97 + 10 gives 100
        // below. A step that is cut short still sends its 101.
        bar->setPlayTime(4, 0, 100);
        bar->setControlViewHidden(true); // keys act on a hidden bar too
        pressKey(Qt::Key_Left);
        QCOMPARE(bar->currentTime(), 0.0);
        QCOMPARE(bar->timeText()->text(), QStringLiteral("00:00"));
        QCOMPARE(bar->slider()->doubleValue(), 0.0);
        bar->setPlayTime(97, 0, 100);
        pressKey(Qt::Key_Right);
        QCOMPARE(bar->currentTime(), 100.0);
        QCOMPARE(bar->slider()->doubleValue(), 100.0);
        QCOMPARE(rig.recorder.codes, (QList<qint64>{101, 101}));
        rig.recorder.clear();
        // Held down: a step per repeat; the releases before each repeat are no releases.
        bar->setPlayTime(20, 0, 100);
        pressKey(Qt::Key_Right);
        releaseKey(Qt::Key_Right, true);
        pressKey(Qt::Key_Right, true);
        releaseKey(Qt::Key_Right, true);
        pressKey(Qt::Key_Right, true);
        QCOMPARE(bar->timeText()->text(), QStringLiteral("00:50"));
        QCOMPARE(rig.recorder.codes, (QList<qint64>{101, 101, 101}));
        QVERIFY(rig.recorder.finished.isEmpty());
        releaseKey(Qt::Key_Right);
        QCOMPARE(rig.recorder.finished, QList<double>{50.0});
        // Other keys do nothing.
        pressKey(Qt::Key_Up);
        releaseKey(Qt::Key_Down);
        QCOMPARE(rig.recorder.codes.size(), 3);
        QCOMPARE(rig.recorder.finished.size(), 1);
    }

    // The bar has had no setPlayTime call, so there is no duration to step within. The release
    // must stay silent too, as no step came before it.
    void arrowKeysWaitForADuration() {
        Rig<VideoControlView> rig;
        pressKey(Qt::Key_Left);
        pressKey(Qt::Key_Right);
        releaseKey(Qt::Key_Right);
        QVERIFY(rig.recorder.codes.isEmpty());
        QVERIFY(rig.recorder.finished.isEmpty());
        QCOMPARE(rig.bar->timeText()->text(), QStringLiteral("00:00"));
    }

    void spaceOnItsReleaseUnlessTheSearchBoxTypes() {
        Rig<VideoControlView> rig;
        pressKey(Qt::Key_Space);
        releaseKey(Qt::Key_Space, true);
        QVERIFY(rig.recorder.codes.isEmpty());
        releaseKey(Qt::Key_Space);
        // The same code as the play button's. It is sent on the real release, so holding the key
        // down does not send it again and again.
        QCOMPARE(rig.recorder.codes, QList<qint64>{3});
        // While the search box has the focus, a space belongs to the text being typed, so the list
        // of codes stays as it was.
        m_access.searchBoxFocused = true;
        releaseKey(Qt::Key_Space);
        QCOMPARE(rig.recorder.codes, QList<qint64>{3});
    }

    void hidingWaitsForTheEndOfADrag() {
        Rig<VideoControlView> rig;
        VideoControlView *bar = rig.bar;
        // isVisible is true only when every ancestor is shown too, so the host must be up for the
        // checks below to mean anything.
        rig.host->show();
        KWBSlider *progress = bar->slider();
        // The press alone starts the drag: sliderWork turns true without a move, and a request to
        // hide has no effect until the release. The test then asks again instead of relying on the
        // earlier request.
        PointerEvents::send(progress, QEvent::MouseButtonPress, QPointF(10, 8), Qt::LeftButton);
        QVERIFY(bar->sliderWork());
        bar->setControlViewHidden(true);
        QVERIFY(bar->isVisible());
        PointerEvents::send(progress, QEvent::MouseButtonRelease, QPointF(10, 8), Qt::NoButton);
        bar->setControlViewHidden(true);
        QVERIFY(!bar->isVisible());
        bar->setControlViewHidden(false);
        QVERIFY(bar->isVisible());
        // The volume knob counts too.
        bar->loadVolumeView();
        KWBSlider *volume = bar->volumeView()->slider();
        PointerEvents::send(volume, QEvent::MouseButtonPress, QPointF(6, 10), Qt::LeftButton);
        bar->setControlViewHidden(true);
        QVERIFY(bar->isVisible());
        PointerEvents::send(volume, QEvent::MouseButtonRelease, QPointF(6, 10), Qt::NoButton);
        bar->setControlViewHidden(true);
        QVERIFY(!bar->isVisible());
    }

    void mouseInTheBar() {
        Rig<LiveControlView> rig;
        LiveControlView *bar = rig.bar;
        rig.host->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.host.get()));
        // The middle of the bar serves as a spot with no button under it.
        const QPoint empty(bar->width() / 2, bar->height() / 2);
        bar->loadDefinitionView();
        bar->loadVolumeView();
        // Inside the open volume popup (off its knob) neither click nor double click acts.
        PlayerVolumeView *volume = bar->volumeView();
        PointerEvents::doubleClick(volume, QPoint(2, 2));
        QVERIFY(bar->definitionView() && bar->volumeView());
        QCOMPARE(m_access.fullScreenToggles, 0);
        // A single click on the bare bar closes both popups at once. The double click that follows
        // toggles full screen, which the one inside the popup did not.
        click(bar, empty);
        QVERIFY(!bar->definitionView() && !bar->volumeView());
        PointerEvents::doubleClick(bar, empty);
        QCOMPARE(m_access.fullScreenToggles, 1);
    }

    void stayOnTopTogglesTheWindowsHint() {
        Rig<VideoControlView> rig;
        VideoControlView *bar = rig.bar;
        QWidget *host = rig.host.get();
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        click(bar->stick());
        QVERIFY(host->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Qt replaces a window's flags as a whole and hides the window when they change. Hence the
        // checks that the frameless hint survives and that the window is visible again, and the
        // wait for exposure before each later click.
        QVERIFY(host->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(host->isVisible());
        QVERIFY(bar->isStick());
        QVERIFY(shows(bar->stick()->cell()->image, "PlayerStickSelectNor"));
        QVERIFY(shows(bar->stick()->cell()->hoverImage(), "PlayerStickSelectHov"));
        // Back lowers the window first and keeps the choice.
        QVERIFY(QTest::qWaitForWindowExposed(host));
        click(bar->back());
        QVERIFY(!host->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // From here the remembered choice and the window's real level differ: isStick is true
        // while the hint is off. The next click goes by the level, so it raises the window instead
        // of clearing the choice.
        QVERIFY(bar->isStick());
        QCOMPARE(rig.recorder.codes, QList<qint64>{0});
        // From the normal level the button raises again; from the status level it lowers.
        QVERIFY(QTest::qWaitForWindowExposed(host));
        click(bar->stick());
        QVERIFY(host->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(QTest::qWaitForWindowExposed(host));
        click(bar->stick());
        QVERIFY(!host->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(host->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!bar->isStick());
        QVERIFY(shows(bar->stick()->cell()->image, "PlayerStickNor"));
        QVERIFY(host->isVisible());
    }

    void leavingFullScreenRecentresTheSpinner() {
        Rig<LiveControlView> rig;
        ProgressIndicatorViews::showDVOProgressIndicator(rig.bar, QRectF(0, 0, 40, 40), Qt::white,
                                                         false);
        auto *spinner = ProgressIndicatorViews::isExistDVOProgressIndicator(rig.bar);
        QVERIFY(spinner);
        // Moved off centre first, so the check cannot pass merely because the spinner was already
        // in place. The comparison follows at once, so the recentring has to happen within post,
        // not later from the event loop.
        spinner->move(0, 0);
        NotificationBus::shared().post(MainWindowAccess::kWillExitFullScreen);
        QCOMPARE(spinner->geometry().center(), rig.bar->rect().center());
    }

    void resetClosesThePopups() {
        Rig<VideoControlView> vod;
        // Both buttons are switched on first so that reset has something to undo.
        vod.bar->setNextEnabled(true);
        vod.bar->setAssembleEnabled(true);
        vod.bar->loadDefinitionView();
        vod.bar->loadVolumeView();
        vod.bar->reset();
        QVERIFY(!vod.bar->next()->isEnabled() && !vod.bar->assemble()->isEnabled());
        QVERIFY(!vod.bar->definitionView() && !vod.bar->volumeView());
        vod.bar->removeDefinitionView(); // safe when closed
        vod.bar->removeVolumeView();

        Rig<LiveControlView> live;
        live.bar->loadDefinitionView();
        live.bar->loadVolumeView();
        live.bar->reset();
        // Unlike the VOD bar, the live bar has its assemble button enabled after a reset.
        QVERIFY(live.bar->assemble()->isEnabled());
        QVERIFY(!live.bar->definitionView() && !live.bar->volumeView());
    }

    void livePlayAndStopTakeTurns() {
        Rig<LiveControlView> rig;
        LiveControlView *bar = rig.bar;
        // A live bar starts out as if playing, with stop showing. Both buttons sit at the same
        // position, so exactly one may be visible at a time. isHidden reads each button's own
        // state and works without showing the host.
        QVERIFY(bar->play()->isHidden() && !bar->stop()->isHidden());
        QCOMPARE(bar->stop()->pos(), bar->play()->pos());
        click(bar->stop());
        QVERIFY(!bar->play()->isHidden() && bar->stop()->isHidden());
        click(bar->play());
        QVERIFY(bar->play()->isHidden() && !bar->stop()->isHidden());
        // Stop sends 16, and play sends 3 as on the VOD bar. The two still stand alone after the
        // keys below.
        QCOMPARE(rig.recorder.codes, (QList<qint64>{16, 3}));
        QVERIFY(shows(bar->stop()->cell()->hoverImage(), "StopHov"));
        // No keys for a live stream.
        pressKey(Qt::Key_Left);
        releaseKey(Qt::Key_Left);
        releaseKey(Qt::Key_Space);
        QCOMPARE(rig.recorder.codes.size(), 2);
        QVERIFY(rig.recorder.finished.isEmpty());
        QVERIFY(!bar->sliderWork());
    }

private:
    RecordingAccess m_access;
};

VYRO_TEST_MAIN(TestControlBars)
#include "tst_controlbars.moc"
