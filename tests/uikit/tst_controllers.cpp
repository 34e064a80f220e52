/*
 * Drives the view and window controller bases through small recording subclasses, along with the
 * reply check, the modal runner and the main window access they work with. JSON bodies are mapped
 * to models, wrapped in a QVariant and handed to both jsonProcess functions, which must agree.
 * Delayed calls go through the shared DefaultModeScheduler, so tests spin the event loop and
 * compare what a controller recorded. The scheduler and the modal runner are shared by all tests,
 * so each one has to leave them idle. Released controllers die through deferred deletion, so a
 * test flushes those events before it checks that an object is gone.
 */
#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "support/TempHome.h"
#include "uikit/CocoaBaseViewController.h"
#include "uikit/CocoaBaseWindowController.h"
#include "uikit/DefaultModeScheduler.h"
#include "uikit/JsonReplyCheck.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ModalRunner.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <thread>

// Answers as the mapping delivers them: an endpoint envelope and a model that is not one.
class HotWords : public MacJsonData {
    // Adds no field of its own, so the row that uses it tests just one thing: a subclass of
    // MacJsonData counts as an envelope too.
    VYRO_MODEL(HotWords, MacJsonData)
};
VYRO_MODEL_IMPL(HotWords)

class Poster : public MacRestAutoMappingObject {
    // Carries its own err_code but does not derive from MacJsonData. A body of {"err_code": 200}
    // therefore maps without error and must still fail the check, because the class decides and
    // not the field name.
    VYRO_MODEL(Poster, MacRestAutoMappingObject)
    VYRO_NUMBER(err_code, setErr_code)
};
VYRO_MODEL_IMPL(Poster)

namespace {

class Page : public CocoaBaseViewController {
    Q_OBJECT
public:
    QStringList calls;
    int loads = 0;
    // Thread that ran the last process() call; the worker test compares it with the main thread's
    // id.
    Qt::HANDLE processedOn = nullptr;
    void process(QString value) {
        calls << value;
        processedOn = QThread::currentThreadId();
    }

protected:
    // Counts the loads, so a second load of the same view would show up as 2.
    void viewDidLoad() override {
        CocoaBaseViewController::viewDidLoad();
        ++loads;
    }
};

// Is a Page as well, so a lookup for Page may return it, while Popover below is no Page and must
// be passed over.
class SearchPage : public Page {
    Q_OBJECT
};
class Popover : public CocoaBaseViewController {
    Q_OBJECT
};

class LoginWindow : public CocoaBaseWindowController {
    Q_OBJECT
public:
    QStringList calls;
    void process(QString value) { calls << value; }
};
// Derives from LoginWindow so that a lookup for LoginWindow matches it too.
class UpdateWindow : public LoginWindow {
    Q_OBJECT
};

// Turns a JSON body into the variant a reply handler receives. The variant holds an ArchivablePtr
// whatever T is, so the check under test cannot tell the model's class from the variant's type. A
// body that does not map stops the whole run, since its row would otherwise fail or pass for the
// wrong reason.
template <class T> QVariant mapped(const QByteArray &body) {
    const MappingResult r = T::restObjectMapping()->mapData(body);
    if (r.failed())
        qFatal("fixture does not map: %s", qPrintable(r.error));
    return QVariant::fromValue(ArchivablePtr(r.object));
}

// Delivers the pending deleteLater() events of all objects at once, so a test can place the moment
// of destruction exactly between two checks.
void flushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestControllers : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function and each data row. The order matters: a pending task keeps its
    // controller alive, so the tasks must have run before the flush can free the controllers they
    // held.
    void cleanup() {
        QTRY_COMPARE(DefaultModeScheduler::shared().pendingCount(), 0);
        flushDeferredDeletes();
    }

    void replyCheck_data() {
        QTest::addColumn<QVariant>("object");
        QTest::addColumn<QString>("errorDomain"); // empty: no error
        QTest::addColumn<bool>("passes");

        const QVariant ok = mapped<MacJsonData>(R"({"err_code": 200, "data": [1, 2]})");
        QTest::newRow("200 with data") << ok << QString() << true;
        // The data field is not part of the verdict: missing, null and filled data all pass as
        // long as the code is 200.
        QTest::newRow("200 without data")
            << mapped<MacJsonData>(R"({"err_code": 200, "err_msg": "ok"})") << QString() << true;
        QTest::newRow("200 with null data")
            << mapped<MacJsonData>(R"({"err_code": 200, "data": null})") << QString() << true;
        // The code may arrive as text; "200" counts like the number, while "ok" further down does
        // not.
        QTest::newRow("text 200") << mapped<MacJsonData>(R"({"err_code": "200", "data": {}})")
                                  << QString() << true;
        QTest::newRow("endpoint envelope")
            << mapped<HotWords>(R"({"err_code": 200, "data": ["a"]})") << QString() << true;

        // An error outweighs the envelope: the same object that passes in the first row fails
        // here.
        QTest::newRow("error beside a 200 envelope") << ok << "zelk.json.mapping" << false;
        QTest::newRow("error, nothing delivered") << QVariant() << "NSURLErrorDomain" << false;
        QTest::newRow("raw bytes with a parse error")
            << QVariant(QByteArray("<html>")) << "NSCocoaErrorDomain" << false;
        // The bytes spell a valid envelope, yet they fail because the check wants a mapped model
        // and does not parse the body itself.
        QTest::newRow("raw bytes without error (status 201)")
            << QVariant(QByteArray(R"({"err_code": 200, "data": []})")) << QString() << false;
        QTest::newRow("nothing") << QVariant() << QString() << false;
        QTest::newRow("a model that is not an envelope")
            << mapped<Poster>(R"({"err_code": 200})") << QString() << false;
        QTest::newRow("no code") << mapped<MacJsonData>(R"({"data": [1]})") << QString() << false;
        QTest::newRow("code 10007")
            << mapped<MacJsonData>(R"({"err_code": 10007, "err_msg": "x", "data": [1]})")
            << QString() << false;
        QTest::newRow("code 201 (not a range)")
            << mapped<MacJsonData>(R"({"err_code": 201, "data": [1]})") << QString() << false;
        QTest::newRow("text that is not a number")
            << mapped<MacJsonData>(R"({"err_code": "ok", "data": [1]})") << QString() << false;
    }

    // Both controller bases get the same input and must give the same verdict. The first argument
    // is null throughout, so the result rests on the object and the error alone.
    void replyCheck() {
        QFETCH(QVariant, object);
        QFETCH(QString, errorDomain);
        QFETCH(bool, passes);
        HttpError error;
        // Rows without a domain keep the default-constructed HttpError, which has to count as no
        // error, or the passing rows could not pass.
        if (!errorDomain.isEmpty())
            error = HttpError{-1, errorDomain, QStringLiteral("failed"), 0};
        QCOMPARE(CocoaBaseViewController::jsonProcess(nullptr, object, error), passes);
        QCOMPARE(CocoaBaseWindowController::jsonProcess(nullptr, object, error), passes);
    }

    // The service's named result codes with their texts; an envelope with any of them but
    // 200 fails the check.
    void namedResultCodes() {
        const QList<QPair<qint64, QString>> named{{200, "正常"},
                                                  {10001, "系统错误"},
                                                  {10002, "SSO请求错误"},
                                                  {10003, "缺少身份验证TICKET"},
                                                  {10004, "参数错误"},
                                                  {10005, "参数值非法"},
                                                  {10006, "第三方资源调用错误"},
                                                  {10007, "用户未登录"},
                                                  {10008, "请求资源不存在"},
                                                  {10009, "第三方帐号登录绑定失败"},
                                                  {10010, "二维码扫描登录微信轮询未成功登录"}};
        // The sizes are compared first because the loop indexes resultCodes() by position; a
        // mismatch leaves the test here. The loop also makes the order of the table part of what
        // is checked.
        QCOMPARE(JsonReplyCheck::resultCodes().size(), named.size());
        for (qsizetype i = 0; i < named.size(); ++i) {
            const auto &[code, text] = named[i];
            QCOMPARE(JsonReplyCheck::resultCodes()[i].code, code);
            QCOMPARE(JsonReplyCheck::descriptionForResultCode(code), std::optional<QString>(text));
            const QVariant envelope = mapped<MacJsonData>(
                QByteArray(R"({"err_code": )") + QByteArray::number(code) + R"(, "data": 1})");
            QCOMPARE(CocoaBaseViewController::jsonProcess(nullptr, envelope, {}), code == 200);
        }
        // 10000 and 10011 lie directly outside the named run 10001 to 10010, and -200 shows that
        // the sign counts.
        for (qint64 other : {qint64(0), qint64(10000), qint64(10011), qint64(-200)})
            QVERIFY(!JsonReplyCheck::descriptionForResultCode(other));
    }

    void viewLoadsOnceAndDidLoadRunsOnce() {
        auto page = CocoaBaseViewController::create<Page>();
        QVERIFY(!page->isViewLoaded());
        QWidget *view = page->view();
        QVERIFY(view);
        QCOMPARE(page->view(), view);
        QCOMPARE(page->loads, 1);
    }

    void completeNeverRunsInsideTheCall() {
        auto page = CocoaBaseViewController::create<Page>();
        // Even a delay of 0 only queues the call: calls is still empty when complete() returns,
        // and the event loop fills it later.
        page->complete(&Page::process, QStringLiteral("a"), 0);
        QVERIFY(page->calls.isEmpty());
        QTRY_COMPARE(page->calls, QStringList{"a"});
    }

    void completeRunsInOrderAfterItsDelay() {
        auto page = CocoaBaseViewController::create<Page>();
        QElapsedTimer clock;
        clock.start();
        // Queued first but due last, so the expected order "soon", "late" follows the due times
        // and not the order of the calls.
        page->complete(&Page::process, QStringLiteral("late"), 0.2);
        page->complete(&Page::process, QStringLiteral("soon"), 0);
        QTRY_COMPARE(page->calls.size(), 2);
        QCOMPARE(page->calls, (QStringList{"soon", "late"}));
        // The clock started before the call was queued, so about 200 ms must have passed; 190
        // leaves 10 ms for a timer that fires slightly early.
        QVERIFY(clock.elapsed() >= 190);
    }

    void completeFromAWorkerRunsOnTheMainThread() {
        auto page = CocoaBaseViewController::create<Page>();
        // The join blocks the main thread until the worker is done, so the captured page outlives
        // the thread. The queued call can run only afterwards, once QTRY_COMPARE spins the loop.
        std::thread worker([&] { page->complete(&Page::process, QStringLiteral("w"), 0); });
        worker.join();
        QTRY_COMPARE(page->calls, QStringList{"w"});
        QCOMPARE(page->processedOn, QThread::currentThreadId());
    }

    void completeKeepsTheControllerAliveUntilItRuns() {
        auto page = CocoaBaseViewController::create<Page>();
        QPointer<Page> watch = page.get();
        bool ran = false;
        page->completeCall([&] { ran = true; }, 0);
        // Drops the test's own reference. If the queued task held none, the flush on the next line
        // would destroy the page and clear watch.
        page.reset();
        flushDeferredDeletes();
        QVERIFY(watch);
        QTRY_VERIFY(ran);
        // The task gave up its reference after running, but the page goes by deferred deletion, so
        // it needs this flush before watch is null.
        flushDeferredDeletes();
        QVERIFY(!watch);
    }

    void completeWaitsForAModalRunThenRuns() {
        auto page = CocoaBaseViewController::create<Page>();
        QWidget dialog;
        dialog.resize(100, 80);
        bool heldDuringRun = false;
        long code = 0;
        // Posted before the run starts, so it fires inside the run's own event loop, which is
        // where the call has to be queued.
        QTimer::singleShot(0, [&] {
            page->complete(&Page::process, QStringLiteral("after"), 0);
            // Well past the task's due time, still inside the run.
            QTimer::singleShot(150, [&] {
                // An empty list alone could also mean that the task was lost; the pending count of
                // 1 shows that it is being held.
                heldDuringRun =
                    page->calls.isEmpty() && DefaultModeScheduler::shared().pendingCount() == 1;
                ModalRunner::shared().stopModalWithCode(7);
            });
        });
        code = ModalRunner::shared().runModalForWindow(&dialog);
        QCOMPARE(code, 7L);
        QVERIFY(heldDuringRun);
        QVERIFY(page->calls.isEmpty()); // not inside the caller that ran the window
        QTRY_COMPARE(page->calls, QStringList{"after"});
        // The window stays on screen after its run ended and holds nothing.
        QVERIFY(dialog.isVisible());
        page->complete(&Page::process, QStringLiteral("again"), 0);
        QTRY_COMPARE(page->calls.size(), 2);
    }

    void nestedModalRunsStopInnermostFirst() {
        QWidget outer, inner;
        long innerCode = 0;
        // Fires inside the outer run. The inner run blocks this lambda until the timer set just
        // above it stops with 2; that ends the inner run only, so runCount() is back to 1.
        // Stopping with 1 then ends the outer run.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] { ModalRunner::shared().stopModalWithCode(2); });
            innerCode = ModalRunner::shared().runModalForWindow(&inner);
            QCOMPARE(ModalRunner::shared().runCount(), 1);
            ModalRunner::shared().stopModalWithCode(1);
        });
        QCOMPARE(ModalRunner::shared().runModalForWindow(&outer), 1L);
        QCOMPARE(innerCode, 2L);
        QCOMPARE(ModalRunner::shared().runCount(), 0);
        ModalRunner::shared().stopModalWithCode(5); // without a run: nothing
    }

    void destroyedWindowEndsItsRun() {
        // On the heap because the timer deletes it during its own run. The run must then return
        // kAborted by itself, as nothing calls stopModalWithCode() here.
        auto *window = new QWidget;
        QTimer::singleShot(0, [window] { delete window; });
        QCOMPARE(ModalRunner::shared().runModalForWindow(window), ModalRunner::kAborted);
    }

    void completeWaitsWhileAPopupIsOpen() {
        auto page = CocoaBaseViewController::create<Page>();
        QWidget host;
        host.show();
        QMenu menu(&host);
        menu.addAction(QStringLiteral("item"));
        // popup() returns at once, unlike exec(), so the test goes on while the menu is open.
        menu.popup(QPoint(10, 10));
        QTRY_VERIFY(QApplication::activePopupWidget());
        page->complete(&Page::process, QStringLiteral("p"), 0);
        // The loop spins for 100 ms although the call was due at once, so an empty list means it
        // was held and not merely unprocessed.
        QTest::qWait(100);
        QVERIFY(page->calls.isEmpty());
        menu.close();
        QTRY_COMPARE(page->calls, QStringList{"p"});
    }

    void completeWaitsWhileAScrollBarIsHeld() {
        auto page = CocoaBaseViewController::create<Page>();
        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 100);
        bar.resize(16, 200);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The press has no release yet, so the bar counts as held until mouseRelease() below, and
        // the call has to wait that long.
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(8, 100));
        page->complete(&Page::process, QStringLiteral("drag"), 0);
        QTest::qWait(100);
        QVERIFY(page->calls.isEmpty());
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(8, 100));
        QTRY_COMPARE(page->calls, QStringList{"drag"});
    }

    void childrenAreFoundByClassInListOrder() {
        auto root = CocoaBaseViewController::create<Page>();
        auto popover = CocoaBaseViewController::create<Popover>();
        auto search = CocoaBaseViewController::create<SearchPage>();
        auto plain = CocoaBaseViewController::create<Page>();
        // Before the first child is added there is no list at all, and a lookup must cope with
        // that by returning null.
        QVERIFY(!root->childs());
        QVERIFY(!root->childVCByClass<Page>());
        root->addChildVC(popover);
        root->addChildVC(search);
        root->addChildVC(plain);
        // The list is popover, search, plain. The popover is no Page, so search at index 1 wins
        // over plain at index 2, although plain is exactly a Page.
        QCOMPARE(root->childVCByClass<Page>(), search.get()); // a subclass, first in order
        QCOMPARE(root->childVCByClass<SearchPage>(), search.get());
        QCOMPARE(root->childVCByClass<Popover>(), popover.get());
        QCOMPARE(root->childVCByIndex(2), plain.get());
        // With three children the valid indexes are 0 to 2; one past the end and a negative index
        // both give null.
        QCOMPARE(root->childVCByIndex(3), nullptr);
        QCOMPARE(root->childVCByIndex(-1), nullptr);
        QCOMPARE(search->parentVC(), root.get());
    }

    void addedTwiceIsListedTwiceAndRemovedAtOnce() {
        auto root = CocoaBaseViewController::create<Page>();
        auto child = CocoaBaseViewController::create<Popover>();
        root->addChildVC(child);
        root->addChildVC(child);
        QCOMPARE(root->childs()->size(), 2);
        // One removal takes out both entries, from 2 to 0, and leaves an empty list rather than a
        // null one.
        root->removeChildVC(child.get());
        QCOMPARE(root->childs()->size(), 0);
        root->removeChildVC(child.get()); // not listed: nothing
        QCOMPARE(child->parentVC(), root.get());
    }

    void removedChildIsFreedLaterFromTheEventLoop() {
        auto root = CocoaBaseViewController::create<Page>();
        QPointer<Popover> watch;
        {
            // This scope ends the test's own reference, so root is the sole owner when the child
            // removes itself.
            auto child = CocoaBaseViewController::create<Popover>();
            watch = child.get();
            root->addChildVC(child);
        }
        Popover *child = watch;
        // Gives up the last reference while the child's own method is running. Deletion waits for
        // the event loop, so the raw pointer stays usable until the flush.
        child->removeFromParentVC();
        // The caller goes on using it within its own steps.
        QVERIFY(watch);
        QVERIFY(child->view());
        QCOMPARE(child->parentVC(), root.get()); // the weak parent stays set
        QVERIFY(!root->childVCByClass<Popover>());
        flushDeferredDeletes();
        QVERIFY(!watch);
    }

    void childParentReferenceIsWeak() {
        auto root = CocoaBaseViewController::create<Page>();
        auto child = CocoaBaseViewController::create<Popover>();
        root->addChildVC(child);
        child->removeFromParentVC();
        // The child still remembers root after its removal, but does not own it: root is destroyed
        // and parentVC() turns null instead of dangling.
        root.reset();
        flushDeferredDeletes();
        QCOMPARE(child->parentVC(), nullptr);
        child->removeFromParentVC(); // no parent: nothing
    }

    void parentDestructionReleasesItsChildren() {
        QPointer<Popover> watch;
        std::shared_ptr<Popover> keep = CocoaBaseViewController::create<Popover>();
        {
            auto root = CocoaBaseViewController::create<Page>();
            auto child = CocoaBaseViewController::create<Popover>();
            watch = child.get();
            root->addChildVC(child);
            root->addChildVC(keep);
        }
        // The first flush destroys root, which then releases its children. Their own deletion may
        // be queued only at that point, and the second flush covers it.
        flushDeferredDeletes();
        flushDeferredDeletes();
        QVERIFY(!watch);
        QVERIFY(keep); // another holder keeps its child
    }

    void windowControllersKeepChildrenAlike() {
        auto main = CocoaBaseWindowController::create<LoginWindow>();
        auto login = CocoaBaseWindowController::create<LoginWindow>();
        auto update = CocoaBaseWindowController::create<UpdateWindow>();
        main->addChildWC(update);
        main->addChildWC(login);
        // update was added before login and is a LoginWindow by inheritance, so it is found first
        // for both classes. Once it is removed, the same lookup moves on to login.
        QCOMPARE(main->childWCByClass<LoginWindow>(), update.get());
        QCOMPARE(main->childWCByClass<UpdateWindow>(), update.get());
        QPointer<UpdateWindow> watch = update.get();
        UpdateWindow *raw = update.get();
        // Leaves main as the only owner, so the removal through raw gives up the last reference,
        // as in the view controller test.
        update.reset();
        raw->removeFromParentWC();
        QVERIFY(watch);
        QCOMPARE(raw->parentWC(), main.get());
        QCOMPARE(main->childWCByClass<UpdateWindow>(), nullptr);
        QCOMPARE(main->childWCByClass<LoginWindow>(), login.get());
        flushDeferredDeletes();
        QVERIFY(!watch);

        QVERIFY(main->window()->isWindow());
        main->complete(&LoginWindow::process, QStringLiteral("w"), 0);
        QVERIFY(main->calls.isEmpty());
        QTRY_COMPARE(main->calls, QStringList{"w"});
    }

    // Screens below the application reach the main window only through the installed
    // access; before it is installed (or after it is taken away) they get nothing and
    // nothing runs, in particular no modal run that nobody could end.
    void mainWindowAccessDoesNothingUntilInstalled() {
        // Overrides just the main view controller and playVideo(); everything else called below
        // runs the defaults of the base class.
        struct Installed : MainWindowAccess {
            QStringList calls;
            std::shared_ptr<Page> root = CocoaBaseViewController::create<Page>();
            CocoaBaseViewController *mainViewController() const override { return root.get(); }
            void playVideo(const QString &id) override { calls << id; }
        } installed;
        auto login = CocoaBaseWindowController::create<LoginWindow>();
        // The first pass has nothing installed, yet shared() must still return an object to call.
        // The second pass uses installed, where the members it does not override have to behave
        // just the same.
        for (MainWindowAccess *access : QList<MainWindowAccess *>{nullptr, &installed}) {
            MainWindowAccess::setShared(access);
            MainWindowAccess *shared = MainWindowAccess::shared();
            QVERIFY(shared);
            QCOMPARE(shared->mainViewController(), access ? installed.root.get() : nullptr);
            QCOMPARE(shared->searchTextField(), nullptr);
            QCOMPARE(shared->playRecordBtn(), nullptr);
            QCOMPARE(shared->userCenterBtn(), nullptr);
            QCOMPARE(shared->runModalChildWindow(login), qint64(0));
            shared->stopModalWithUserCode();
            QCOMPARE(shared->userWindowModalCode(), qint64(0));
            // Called in both passes but recorded only in the second, so "42" appears once in the
            // final list.
            shared->playVideo(QStringLiteral("42"));
            shared->playLive(1, 2);
            shared->showLibrary(3);
            shared->showHome();
        }
        // installed is a local, so it is taken out again before it goes out of scope. The call
        // with "43" then reaches nobody, and the list stays at "42".
        MainWindowAccess::setShared(nullptr);
        MainWindowAccess::shared()->playVideo(QStringLiteral("43"));
        QCOMPARE(installed.calls, QStringList{"42"});
        // The request to run login as a modal window did not even create its window, and no run
        // was left open.
        QVERIFY(!login->isWindowLoaded());
        QCOMPARE(ModalRunner::shared().runCount(), 0);
    }
};

VYRO_TEST_MAIN(TestControllers)
#include "tst_controllers.moc"
