// Clicks on template items reach the other screens through the main window controller:
// videos and live channels the player tab, libraries the home page's catalogue slot; the
// player screens' way back reaches the home page.
#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/TopViewController.h"
#include "browse/TemplateData.h"
#include "browse/TemplateViewController.h"
#include "player/LiveViewController.h"
#include "player/PlayerViewController.h"
#include "player/VideoViewController.h"

#include "support/TempHome.h"
#include "uikit/MainWindowAccess.h"

#include <QApplication>
#include <QTest>

// Builds template items by hand, passes them to jumpHandle of a page that the test itself never
// shows, and reads the outcome from the shared window controller. One window serves the whole
// walk, so each jump starts on the screen the previous one left. Library jumps are seen through a
// recording callback, player jumps through the ids that the video and live controllers report.
class TestTemplateJumps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void jumpsReachThePlayerTabAndTheCatalogue() {
        QList<int> libraries;
        // A bare view controller takes the catalogue's slot, and the second function records the
        // library id, so the jump's argument can be compared without a catalogue loading. The
        // callback holds a reference to the local list.
        HomeViewController::setLibraryPage(
            {[] { return CocoaBaseViewController::create<CocoaBaseViewController>(); },
             [&libraries](CocoaBaseViewController *, int id) { libraries << id; }});
        MainWindowController *mwc = MainWindowController::singleton();
        mwc->mainWindow()->makeKeyAndOrderFront();
        QVERIFY(QTest::qWaitForWindowExposed(mwc->mainWindow()));

        TemplateViewController page;
        const auto tap = [&page](const char *jumpType, qint64 id) {
            auto item = TemplateData::create();
            item->setJumpType(QString::fromLatin1(jumpType));
            item->setCommonId(id);
            page.jumpHandle(QVariant::fromValue(ArchivablePtr(item)), {});
        };

        tap("videolibrary", 5);
        // Comparing the whole list also proves that the callback ran just once. The page index
        // stays 0 because a library opens inside the home tab.
        QCOMPARE(libraries, QList<int>{5});
        QCOMPARE(mwc->contentViewController()->currentViewController(), 0);
        QVERIFY(MainWindowAccess::shared()->isHomePageCurrent());

        tap("VideoPlayer", 123);
        QCOMPARE(mwc->contentViewController()->currentViewController(), 1);
        QVERIFY(!MainWindowAccess::shared()->isHomePageCurrent());
        QCOMPARE(mwc->videoViewController()->videoId(), QStringLiteral("123"));

        // Back to index 0 first, so that the 1 expected below comes from the live jump and is not
        // left over from the video.
        mwc->contentViewController()->switchHomeViewController();
        tap("liveplayer", 7);
        QCOMPARE(mwc->contentViewController()->currentViewController(), 1);
        QVERIFY(mwc->liveViewController());
        QCOMPARE(mwc->liveViewController()->liveId(), 7);
        // The item names no camera, which arrives as camera 0.
        QCOMPARE(mwc->liveViewController()->cameraId(), 0);

        // The way back that the player screens take: the home page, browse marked.
        MainWindowAccess::shared()->showHome();
        QCOMPARE(mwc->contentViewController()->currentViewController(), 0);
        // The switch disables the selected button: 0 is browse, 1 the player.
        QVERIFY(!mwc->topViewController()->topSwitchView()->buttonByType(0)->isEnabled());
        QVERIFY(mwc->topViewController()->topSwitchView()->buttonByType(1)->isEnabled());
    }
};

VYRO_TEST_MAIN(TestTemplateJumps)
#include "tst_templatejumps.moc"
