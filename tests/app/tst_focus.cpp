// Where the keyboard focus goes in the main window, driven as a user drives it: clicks and
// keys go to the window (so activation and Qt's click-to-focus run) on the demo catalogue,
// under a real display. The window itself keeps the focus unless a click puts it into a
// text field: so the player's space key works and nothing types into the search box.
#include "SearchBoxRig.h"

#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainWindow.h"
#include "browse/MultiAssembleCell.h"
#include "browse/TemplateViewController.h"
#include "browse/VideoAssembleViewController.h"
#include "platform/HttpTask.h"
#include "platform/KeyEventInfo.h"
#include "platform/NotificationBus.h"
#include "player/PlayerViewController.h"
#include "player/VideoControlView.h"
#include "player/VideoPlayerView.h"
#include "player/VideoView.h"
#include "player/VideoViewController.h"
#include "search/SearchViewController.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/HomePosters.h"
#include "support/TempHome.h"
#include "uikit/MaskImageView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace searchboxrig;

namespace {
MainWindow *window() {
    return mwc()->mainWindow();
}

void key(Qt::Key k) {
    QTest::keyClick(window()->windowHandle(), k);
}
void type(const char *text) {
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window()->windowHandle(), *c);
}

// The window itself is the first responder: no view of it has the focus.
bool windowHoldsTheFocus() {
    const QWidget *focus = window()->focusWidget();
    return !focus || focus == window();
}

bool activate(QWidget *w) {
    w->activateWindow();
    return QTest::qWaitForWindowActive(w, 15000);
}

// The key presses the window hands on as "NSKeyDownNotification".
struct KeyDowns {
    QObject owner;
    QList<int> keys;
    KeyDowns() {
        NotificationBus::shared().subscribe(
            MainWindowController::kKeyDownNotification, &owner,
            [this](const Notification &n) { keys << n.object.value<KeyEventInfo>().key; });
    }
};
} // namespace

class TestFocus : public QObject {
    Q_OBJECT
    FakeService m_service;
    QPointer<QLineEdit> m_pageField; // a text field of a page, like the search page's own bar

    // A poster of the first channel's page that plays a video.
    MaskImageView *videoPoster() {
        return playablePoster(
            qobject_cast<TemplateViewController *>(mwc()->templateViewController()));
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(m_service.start());
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(m_service);
        MacJsonHttpOperationConfig::singleton().setBase_url(m_service.baseUrl().toString());
        window()->makeKeyAndOrderFront();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        // The launch hot word is in the field, and the first channel's posters are shown.
        QTRY_VERIFY_WITH_TIMEOUT(field()->haveWords(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(videoPoster(), 10000);
    }

    // Requests still running when the test ends (pictures, the player's source and stream)
    // would outlive the event loop; leave the player and let them end.
    void cleanupTestCase() {
        mwc()->contentViewController()->switchHomeViewController();
        QTRY_COMPARE_WITH_TIMEOUT(HttpTask::tasksInFlight(), 0, 10000);
    }

    void init() {
        mwc()->contentViewController()->switchHomeViewController();
        mwc()->topViewController()->switchLibrary();
        QVERIFY(activate(window()));
    }

    void aNewUserFindsTheFocusWithTheWindow() {
        // Right after launch nothing holds the focus: no text is selected and the space key
        // reaches the window's key notifications.
        QVERIFY(windowHoldsTheFocus());
        QVERIFY(!box()->isFirstReponse());
        QTest::qWait(SearchViewTextField::kSelectDelayMs + 100);
        QVERIFY(field()->selectedText().isEmpty());
        KeyDowns downs;
        key(Qt::Key_Space);
        QCOMPARE(downs.keys, QList<int>{Qt::Key_Space});
        QVERIFY(field()->haveWords());
        QVERIFY(!field()->text().contains(' '));
    }

    void aPosterClickBringsThePlayerForwardWithTheWindowFocused() {
        const QString hotWord = field()->text();
        MaskImageView *poster = videoPoster();
        QVERIFY(poster);
        // The first click of a user coming from another application: the poster is
        // clicked, and the window system activates the window.
        QWidget elsewhere;
        elsewhere.setGeometry(50, 50, 200, 120);
        elsewhere.show();
        QVERIFY(activate(&elsewhere));
        clickAt(poster);
        QVERIFY(activate(window()));
        QCOMPARE(mwc()->contentViewController()->currentViewController(), 1);
        QVERIFY(mwc()->videoViewController() && !mwc()->videoViewController()->videoId().isEmpty());
        QTest::qWait(SearchViewTextField::kSelectDelayMs + 100);
        QVERIFY(!field()->hasFocus());
        QVERIFY(field()->selectedText().isEmpty());
        QVERIFY(windowHoldsTheFocus());
        KeyDowns downs;
        key(Qt::Key_Space);
        QCOMPARE(downs.keys, QList<int>{Qt::Key_Space});
        QCOMPARE(field()->text(), hotWord);
    }

    void clicksFocusTheFieldTheyHitAndNothingElse() {
        box()->setKeyWords(QString());
        clickAt(field());
        QTRY_VERIFY(field()->hasFocus());
        QVERIFY(box()->isFirstReponse());
        QVERIFY(dropDown()); // the empty field opened history and hot words

        // Another text field of the window takes the focus from a click like any other.
        m_pageField = new QLineEdit(mwc()->homeViewController()->view());
        m_pageField->setGeometry(400, 60, 200, 24);
        m_pageField->show();
        clickAt(m_pageField);
        QTRY_VERIFY(m_pageField->hasFocus());
        QVERIFY(!dropDown());
        QVERIFY(box()->isFirstReponse());
        type("ab");
        QCOMPARE(m_pageField->text(), QStringLiteral("ab"));

        // A click on a part that takes no focus: the window itself holds it.
        clickAt(mwc()->topViewController()->view(), QPoint(300, 5));
        QVERIFY(windowHoldsTheFocus());
        QVERIFY(!box()->isFirstReponse());

        // A click into the box beside the field focuses the field.
        clickAt(box(), QPoint(3, box()->height() / 2));
        QTRY_VERIFY(field()->hasFocus());
        clickAt(m_pageField);
        QTRY_VERIFY(m_pageField->hasFocus());
    }

    void leavingTheClientAndComingBackKeepsTheFirstResponder() {
        QWidget elsewhere;
        elsewhere.setGeometry(50, 50, 200, 120);
        elsewhere.show();

        clickAt(mwc()->topViewController()->view(), QPoint(300, 5));
        QVERIFY(windowHoldsTheFocus());
        QVERIFY(activate(&elsewhere));
        QVERIFY(activate(window()));
        QVERIFY(windowHoldsTheFocus());
        QVERIFY(!field()->hasFocus());

        // A field the user was typing in gets the focus back.
        clickAt(field());
        QVERIFY(activate(&elsewhere));
        QVERIFY(activate(window()));
        QTRY_VERIFY(field()->hasFocus());

        // A view that dropped the focus while the client was in the background leaves it
        // with the window.
        QVERIFY(activate(&elsewhere));
        field()->clearFocus();
        QVERIFY(activate(window()));
        QVERIFY(windowHoldsTheFocus());
    }

    void aPageSwitchGivesTheFocusBackToTheWindow() {
        QVERIFY(m_pageField);
        clickAt(m_pageField);
        QTRY_VERIFY(m_pageField->hasFocus());
        mwc()->contentViewController()->switchPlayerViewController();
        QVERIFY(windowHoldsTheFocus());
        QVERIFY(!field()->hasFocus());
        mwc()->contentViewController()->switchHomeViewController();
        QVERIFY(windowHoldsTheFocus());

        // The same for a view that is disabled under the user's hands.
        clickAt(m_pageField);
        m_pageField->setEnabled(false);
        QVERIFY(windowHoldsTheFocus());
        m_pageField->setEnabled(true);
    }

    // The related-video panel lies over the player: choosing in its list leaves the keys
    // with the window, so the arrows seek right after the choice.
    void theArrowsSeekRightAfterAChoiceInThePanel_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("an episode button") << 0;
        QTest::newRow("a single row beside its picture") << 2;
    }
    void theArrowsSeekRightAfterAChoiceInThePanel() {
        QFETCH(int, row);
        clickAt(videoPoster());
        VideoViewController *screen = mwc()->videoViewController();
        QVERIFY(screen);
        // A panel left open by an earlier video slides out first.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->videoAssembleVC(), 5000);
        VideoControlView *bar = screen->videoView()->playerView()->controlView();
        QTRY_VERIFY_WITH_TIMEOUT(bar->assemble()->isEnabled(), 10000);
        clickAt(bar->assemble());
        QTRY_VERIFY_WITH_TIMEOUT(screen->videoAssembleVC() && !screen->animating(), 5000);
        RowListView *list = screen->videoAssembleVC()->tableView();
        QTRY_VERIFY_WITH_TIMEOUT(list->numberOfRows() > 1, 10000);
        const QString before = screen->videoId();
        if (auto *episodes = qobject_cast<MultiAssembleCell *>(list->viewAtRow(row)))
            clickAt(episodes->buttons().at(1));
        else
            clickAt(list->viewport(),
                    QPoint(250, int(list->rectOfRow(row).center().y() - list->scrollY())));
        QVERIFY(screen->videoId() != before);
        QCOMPARE(screen->videoId(), screen->videoAssembleVC()->videoId());
        bar->setPlayTime(30, 0, 600);
        KeyDowns downs;
        key(Qt::Key_Right);
        QCOMPARE(downs.keys, QList<int>{Qt::Key_Right});
        QCOMPARE(bar->currentTime(), 40.0);
        QVERIFY(windowHoldsTheFocus());
    }

    void enterInTheBoxSearchesAndGoesNoFurther() {
        const QString path = QStringLiteral("/v1/search/getResult");
        box()->setKeyWords(QString());
        clickAt(field());
        type("abc");
        KeyDowns downs;
        SearchViewController *search = mwc()->searchViewController();
        const int before = m_service.requestCount(path);
        key(Qt::Key_Return);
        QVERIFY(m_service.waitForRequests(path, before + 1));
        QCOMPARE(m_service.lastRequest(path)->queryItem("keywords"), QStringLiteral("abc"));
        QVERIFY(downs.keys.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!search->getIsRequest(), 5000);

        // The length limit is for edits: a longer text that code put into the field is
        // searched whole, by either key.
        const QString longWord(60, QChar(u'长'));
        box()->setKeyWords(longWord);
        clickAt(field());
        key(Qt::Key_Enter);
        QVERIFY(m_service.waitForRequests(path, before + 2));
        QCOMPARE(m_service.lastRequest(path)->queryItem("keywords"), longWord);
        QVERIFY(downs.keys.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!search->getIsRequest(), 5000);
    }
};

VYRO_TEST_MAIN(TestFocus)
#include "tst_focus.moc"
