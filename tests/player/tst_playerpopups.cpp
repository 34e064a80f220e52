// The definition popup (rows, looks, one report per double click) and the volume popup
// against a real sound server (read at opening, set only on release) and without one.
#include "ControlBarRig.h"
#include "platform/SystemVolume.h"
#include "player/PlayerDefinitionView.h"
#include "player/PlayerVolumeView.h"
#include "player/VideoSource.h"
#include "support/PointerEvents.h"
#include "support/SoundServer.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QTest>

namespace {

// Collects the names of the reported entries in order, so a comparison with the whole list shows a
// missing report as well as a doubled one.
struct Picks : QObject, PlayerDefinitionViewDelegate {
    QStringList names;
    void playerDefinitionView(PlayerDefinitionView *,
                              const std::shared_ptr<VideoSource> &item) override {
        names << item->name();
    }
};

// Asks the cell for the title it would draw, in the button's present enabled state, instead of
// reading pixels. A title without a foreground colour gives an invalid QColor, which matches no
// expected colour. Hover is switched off again so that the next call starts from the plain look.
QColor titleColour(BaseButton *button, bool hover) {
    button->cell()->setHover(hover);
    const QColor colour =
        button->cell()->titleToDraw(false, button->isEnabled()).foregroundColor.value_or(QColor());
    button->cell()->setHover(false);
    return colour;
}

} // namespace

class TestPlayerPopups : public QObject {
    Q_OBJECT
private slots:
    // A failure here makes Qt Test skip the test functions, so none of them runs without its
    // server.
    void initTestCase() { QVERIFY2(m_server.start(), "the sound server did not start"); }
    // Runs before each test function and data row. The test without a server points the process at
    // a dead address, and this brings it back even if that test stopped early.
    void init() { m_server.useThis(); }

    void definitionPopupHeight_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("height");
        // One row is 28 high, so three rows take 84 and the two separators the remaining 2, one
        // each.
        QTest::newRow("three rows and two separators") << QStringList{"SD", "HD", "FHD"} << 86;
        QTest::newRow("one row") << QStringList{"HD"} << 28;
        QTest::newRow("none") << QStringList{} << 0;
    }
    void definitionPopupHeight() {
        QFETCH(QStringList, names);
        QFETCH(int, height);
        std::unique_ptr<PlayerDefinitionView> popup(PlayerDefinitionView::loadFromNib());
        QVERIFY(popup);
        // Moved away from the origin first, to show that filling the popup changes only its height
        // and leaves position and width alone.
        popup->move(5, 7);
        popup->setContent(definitionList(names), QStringLiteral("HD"));
        QCOMPARE(popup->geometry(), QRect(5, 7, PlayerDefinitionView::kWidth, height));
    }

    void rowsShowTheCurrentDefinitionDisabledInWhite() {
        std::unique_ptr<PlayerDefinitionView> popup(PlayerDefinitionView::loadFromNib());
        popup->setContent(definitionList({"SD", "HD", "FHD"}), QStringLiteral("HD"));
        const auto rows = popup->itemArr();
        // The row array has its full length however many entries are set; with three entries the
        // later rows are merely unused.
        QCOMPARE(rows.size(), PlayerDefinitionView::kRowCount);
        QCOMPARE(rows[0]->title(), QStringLiteral("SD"));
        QCOMPARE(rows[2]->title(), QStringLiteral("FHD"));
        QVERIFY(rows[0]->isEnabled() && !rows[1]->isEnabled() && rows[2]->isEnabled());
        QCOMPARE(titleColour(rows[0], false), QColor(187, 187, 187));
        QCOMPARE(titleColour(rows[0], true), QColor(248, 142, 27));
        // The current definition looks the same with and without hover, since its row cannot be
        // chosen.
        QCOMPARE(titleColour(rows[1], false), QColor(Qt::white));
        QCOMPARE(titleColour(rows[1], true), QColor(Qt::white));
        // The separators between the rows are white at 10 %.
        auto *separator = popup->findChild<QWidget *>(QStringLiteral("definitionSeparator0"));
        // A plain child widget paints its palette's window colour only with autoFillBackground on,
        // so the colour alone would prove nothing.
        QVERIFY(separator && separator->autoFillBackground());
        // Ten percent of 255 is 25.5, rounded up to an alpha of 26.
        QCOMPARE(separator->palette().color(QPalette::Window), QColor(255, 255, 255, 26));
    }

    void aDoubleClickOnARowReportsItOnceAndThePopupStays() {
        QWidget host;
        auto *popup = PlayerDefinitionView::loadFromNib();
        // The host owns the popup from here on, which is why this test keeps a raw pointer where
        // the others use unique_ptr.
        popup->setParent(&host);
        Picks picks;
        popup->setDelegate(&picks);
        popup->setContent(definitionList({"SD", "HD", "FHD"}), QStringLiteral("HD"));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        PointerEvents::doubleClick(popup->itemArr()[2]);
        QCOMPARE(picks.names, QStringList{"FHD"});
        QTest::mouseClick(popup->itemArr()[1], Qt::LeftButton); // the current one
        QTest::mouseClick(popup->itemArr()[4], Qt::LeftButton); // a row with no entry
        QCOMPARE(picks.names, QStringList{"FHD"});
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->parentWidget(), &host);
        // Row 0 is enabled and would report, so the click that follows shows that a popup without
        // a delegate takes it quietly.
        popup->setDelegate(nullptr);
        QTest::mouseClick(popup->itemArr()[0], Qt::LeftButton);
        QCOMPARE(picks.names, QStringList{"FHD"});
    }

    void volumePopupStartsAtTheOutputVolume() {
        // Must come before loadFromNib, because the popup reads the volume while it opens.
        QVERIFY(SystemVolume::setOutputVolume(0.35f));
        std::unique_ptr<PlayerVolumeView> popup(PlayerVolumeView::loadFromNib());
        QVERIFY(popup && popup->slider());
        KWBSlider *slider = popup->slider();
        QVERIFY(qAbs(slider->doubleValue() - 0.35) < 0.001);
        // The knob stands 35 % of its travel up from the bottom.
        const QRectF knob = slider->cell()->knobRectFlipped(false);
        // Moving the knob to both ends measures its travel, so the test needs no knob size or
        // margin. The rectangle at 35 % was copied beforehand.
        slider->setDoubleValue(0);
        const double atMinimum = slider->cell()->knobRectFlipped(false).center().y();
        slider->setDoubleValue(1);
        const double atMaximum = slider->cell()->knobRectFlipped(false).center().y();
        // With centres at y 90 for the minimum and 10 for the maximum, a knob at 62 gives (90 -
        // 62) / 80 = 0.35.
        QVERIFY(qAbs((atMinimum - knob.center().y()) / (atMinimum - atMaximum) - 0.35) < 0.01);
    }

    void volumeChangesOnlyOnRelease() {
        QVERIFY(SystemVolume::setOutputVolume(0.35f));
        std::unique_ptr<PlayerVolumeView> popup(PlayerVolumeView::loadFromNib());
        KWBSlider *slider = popup->slider();
        const double h = slider->height();
        PointerEvents::send(slider, QEvent::MouseButtonPress, QPointF(6, h * 0.25), Qt::LeftButton);
        PointerEvents::send(slider, QEvent::MouseMove, QPointF(6, h * 0.5), Qt::LeftButton);
        QCOMPARE(slider->doubleValue(), 0.5);
        // The slider already shows 0.5 while the server still has 0.35: dragging moves the knob
        // but sends nothing.
        QVERIFY(qAbs(SystemVolume::outputVolume() - 0.35f) < 0.001f);
        PointerEvents::send(slider, QEvent::MouseButtonRelease, QPointF(6, h * 0.5), Qt::NoButton);
        QVERIFY(qAbs(SystemVolume::outputVolume() - 0.5f) < 0.001f);
        // A new opening reads what another program set meanwhile.
        QVERIFY(SoundServer::pactl({"set-sink-volume", SoundServer::kSinkName, "20%"}));
        // The 20 % was set through pactl, past SystemVolume, so a value remembered inside this
        // process would show up here as 0.5.
        std::unique_ptr<PlayerVolumeView> again(PlayerVolumeView::loadFromNib());
        QVERIFY(qAbs(again->slider()->doubleValue() - 0.2) < 0.001);
    }

    void withoutServerTheKnobStartsAtZeroAndSetsNothing() {
        // Sets a known volume on the real server first, which the last check expects to find
        // untouched.
        QVERIFY(SystemVolume::setOutputVolume(0.6f));
        SoundServer::useServer("unix:" + m_server.folder() + "/no-such-server");
        std::unique_ptr<PlayerVolumeView> popup(PlayerVolumeView::loadFromNib());
        KWBSlider *slider = popup->slider();
        QCOMPARE(slider->doubleValue(), 0.0);
        // The press and release must neither fail nor reach the real server, which is still
        // running.
        PointerEvents::send(slider, QEvent::MouseButtonPress, QPointF(6, 10), Qt::LeftButton);
        PointerEvents::send(slider, QEvent::MouseButtonRelease, QPointF(6, 10), Qt::NoButton);
        // The real server has to be selected again before reading, or the check would ask the dead
        // address.
        m_server.useThis();
        QVERIFY(qAbs(SystemVolume::outputVolume() - 0.6f) < 0.001f);
    }

private:
    // One server serves all the tests and lives as long as the test object.
    SoundServer m_server;
};

VYRO_TEST_MAIN(TestPlayerPopups)
#include "tst_playerpopups.moc"
