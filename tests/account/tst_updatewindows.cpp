// The update window's panels, layouts and ways out, the installer download it drives
// against the fake service, and the update check window.
#include "AccountAccess.h"

#include "BaseKit/utils/Encoding.h"
#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperationConfig.h"
#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "NetworkModel/DownloadManager.h"
#include "account/UpdateCheckWindowController.h"
#include "account/UpdateVersionInfo.h"
#include "account/UpdateVersionInfoOperation.h"
#include "account/UpdateVersionTextLayout.h"
#include "account/UpdateVersionWindowController.h"
#include "platform/DrivenReachabilitySource.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/SystemOpener.h"
#include "uikit/RoundedWindow.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "support/FakeDirectory.h"
#include "support/FakeService.h"
#include "support/TempHome.h"

#include <atomic>

namespace {
using Layout = UpdateVersionTextLayout::Layout;
using Panel = UpdateVersionTextLayout::Panel;
// The last part of this path is also the name of the file in the download folder, so the tests
// look for m_folder + "VyroTV-2.0.deb".
const char *const kInstaller = "/dl/VyroTV-2.0.deb";

// The alphabet repeated up to the size: byte 0 is 'a', byte 25 is 'z', byte 26 is 'a' again. The
// content depends on the size alone, so its checksum is the same at each call. The buffer may
// start uninitialized because the loop writes every byte; a size of 0 gives an empty array.
QByteArray payload(int size) {
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + i % 26);
    return data;
}

// An answer that offers version 2.0. The force flag and the address together decide the first
// panel: force 1 with an address gives the force panel, force 1 with an empty address or force 0
// gives the notice panel. The checksum is empty unless a test passes one.
std::shared_ptr<UpdateVersionInfo> info(int force, const QString &url,
                                        const QStringList &lines = {"新功能"},
                                        const QString &md5 = {}) {
    auto i = UpdateVersionInfo::create();
    i->setNeedUpdate(qint64(1));
    i->setForceUpdate(qint64(force));
    i->setUpdateVersion(QStringLiteral("2.0"));
    i->setMessage(QStringLiteral("发现新版本 2.0"));
    i->setUpdateUrl(url);
    i->setMd5(md5);
    i->setUpdateDetails(QVariant(QJsonArray::fromStringList(lines)));
    return i;
}

// Turns the current panel into text the state tables can compare. The downloading panel adds its
// percentage text, and the retry panel adds the installer's path when that field is not hidden. A
// panel that is none of the three compared here is reported as "notice", so a new kind of panel
// needs its own branch.
QString panelName(const UpdateVersionWindowController &c) {
    QWidget *panel = c.currentPanel();
    if (!panel)
        return QStringLiteral("none");
    if (panel == c.updateVersionDownloadingView())
        return QStringLiteral("downloading ") +
               c.updateVersionDownloadingView()->downloadingText()->text();
    if (panel == c.updateVersionForceView())
        return QStringLiteral("force");
    if (panel == c.updateVersionRetryView()) {
        const QTextEdit *path = c.updateVersionRetryView()->installerPathText();
        return path->isHidden() ? QStringLiteral("retry")
                                : QStringLiteral("retry naming ") + path->toPlainText();
    }
    return QStringLiteral("notice");
}
} // namespace

// The service, the account access, the download folder and the singletons are shared by all tests
// here. init() and cleanup() bring them back to a known state, but m_answers is left as it was, so
// a test that downloads through the scripted route has to set it first.
class TestUpdateWindows : public QObject {
    Q_OBJECT
    FakeService m_service;
    // Its counters are what the tests read: stops goes up when a window closes itself, purges when
    // the application is to end.
    AccountAccess m_access;
    // Not owned: the reachability monitor holds the source, and this pointer is kept to switch the
    // network on and off.
    DrivenReachabilitySource *m_network = nullptr;
    QString m_folder;
    QByteArray m_data = payload(150000);
    // What the installer's address answers, one entry per request (the last repeats).
    QStringList m_answers;
    // Index of the next entry of m_answers. The route handler raises it and init() resets it;
    // being atomic, it gives each request its own number whichever thread the handler runs on.
    std::atomic<int> m_served{0};
    // Holds the script named xdg-open and the file "given" that the script writes to.
    QTemporaryDir m_failingOpener;
    // Taken when the test object is constructed, before a row replaces PATH, so that cleanup() can
    // put the original back.
    const QByteArray m_path = qgetenv("PATH");

    // Worked out at each call, because the service is started in initTestCase(), after this
    // object's members are set up.
    QString url() const { return m_service.url(kInstaller).toString(); }
    // The checksum of the full 150000 bytes. The "bad" answer sends 1000 bytes instead, so it
    // cannot match.
    QString md5() const { return Encoding::MD5EncodedString(m_data); }

    // Builds the window before handing over the answer, since setUpdateVersionInfo() chooses and
    // fills panels inside it. The window is not shown, and the returned pointer keeps the
    // controller alive while the test clicks its buttons.
    std::shared_ptr<UpdateVersionWindowController>
    window(const std::shared_ptr<UpdateVersionInfo> &i) {
        auto c = CocoaBaseWindowController::create<UpdateVersionWindowController>();
        c->window();
        c->setUpdateVersionInfo(i);
        return c;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        MainWindowAccess::setShared(&m_access);
        // While recording is on, files to be opened are noted in recordedCalls() and the tests
        // compare that list.
        SystemOpener::setRecording(true);
        auto source = std::make_unique<DrivenReachabilitySource>();
        // The raw pointer has to be taken before the move below, which leaves the unique_ptr
        // empty.
        m_network = source.get();
        ReachabilityMonitor::shared().setSource(std::move(source));
        ReachabilityMonitor::shared().startMonitoring();
        // The folder's path ends with a separator: the tests append file names to it directly, and
        // the state table replaces it with "<folder>/".
        m_folder = DownloadManager::privateDownloadFolder();
        QVERIFY(!m_folder.isEmpty());
        // Registered once here; the handler reads m_answers when a request comes, so a test can
        // set its answers afterwards.
        initTestCase_routes();
        // An opener that writes down what it was given and takes nothing (status 3).
        QFile opener(m_failingOpener.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The script appends its arguments as one line to "given" and exits with 3. Its
        // interpreter has an absolute path and printf is built into the usual shells, so it still
        // runs when PATH holds nothing but this folder.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" +
                     QFile::encodeName(m_failingOpener.path()) + "/given'\nexit 3\n");
        opener.close();
        // Without the execute permission the script could not be started by name and would leave
        // no line in "given".
        QVERIFY(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
    }
    // Besides running before each test, this is called inside a test that repeats its scenario.
    // The network goes back online because some rows end offline, and the remembered version is
    // dropped so that a ticked box does not carry over.
    void init() {
        m_network->goOnline();
        SystemOpener::clearRecordedCalls();
        m_service.clearLog();
        m_served = 0;
        m_access.purges = m_access.stops = 0;
        UserDefaults::standardUserDefaults().removeObjectForKey(
            UpdateVersionWindowController::kNoShowNoticeVersion);
    }
    // Undoes what the failing opener row changes: recording is switched on again, PATH is
    // restored, and "given" is removed so that a later run reads just its own lines. Downloads are
    // cancelled before the folder is emptied; a running one could otherwise write its file again.
    // An installer left behind would make the next download test find it already there.
    void cleanup() {
        SystemOpener::setRecording(true);
        qputenv("PATH", m_path);
        QFile::remove(m_failingOpener.filePath("given"));
        DownloadManager::singleton().cancelAllDownloadTask();
        QDir dir(m_folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(name);
    }

    void textLayoutByLines_data() {
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("height"); // -1: the built height stays
        QTest::addColumn<bool>("headline");
        QTest::addColumn<bool>("scrolls");
        // The two panels differ in their offsets: one, two and three lines start at 30, 20 and 10
        // in the notice panel, and at 36, 24 and 12 in the force panel. The height is 18 per line,
        // so 3 lines give 54. From the fourth line on, top and height stay at the three-line
        // values and the text scrolls.
        const int n = int(Panel::Notice), f = int(Panel::Force);
        QTest::newRow("notice none") << n << 0 << 30 << -1 << true << false;
        QTest::newRow("force none") << f << 0 << 30 << -1 << true << false;
        QTest::newRow("notice 1") << n << 1 << 30 << 18 << false << false;
        QTest::newRow("notice 2") << n << 2 << 20 << 36 << false << false;
        QTest::newRow("notice 3") << n << 3 << 10 << 54 << false << false;
        QTest::newRow("force 1") << f << 1 << 36 << 18 << false << false;
        QTest::newRow("force 2") << f << 2 << 24 << 36 << false << false;
        QTest::newRow("force 3") << f << 3 << 12 << 54 << false << false;
        QTest::newRow("notice 9") << n << 9 << 10 << 54 << false << true;
        QTest::newRow("force 4") << f << 4 << 12 << 54 << false << true;
    }
    void textLayoutByLines() {
        QFETCH(int, panel);
        QFETCH(int, lines);
        QFETCH(int, top);
        QFETCH(int, height);
        QFETCH(bool, headline);
        QFETCH(bool, scrolls);
        const Layout l = UpdateVersionTextLayout::forLines(Panel(panel), lines);
        QCOMPARE(l.top, top);
        // An unset height means the built one is kept; -1 stands for it in the table, as no row
        // expects a negative height.
        QCOMPARE(l.height.value_or(-1), height);
        QCOMPARE(l.headlineAsNotice, headline);
        QCOMPARE(l.scrolls, scrolls);
    }

    void percentageDropsTheFraction_data() {
        QTest::addColumn<float>("fraction");
        QTest::addColumn<QString>("text");
        // The percentage is cut, not rounded: 0.457 gives 45 and 0.999 gives 99, so 100% appears
        // at a full 1.0 and not shortly before it.
        QTest::newRow("0") << 0.0f << "升级中0%";
        QTest::newRow("0.457") << 0.457f << "升级中45%";
        QTest::newRow("0.999") << 0.999f << "升级中99%";
        QTest::newRow("1") << 1.0f << "升级中100%";
    }
    void percentageDropsTheFraction() {
        QFETCH(float, fraction);
        QFETCH(QString, text);
        QCOMPARE(UpdateVersionDownloadingView::percentageText(fraction), text);
        auto c = window(info(1, url()));
        c->updateVersionDownloadingView()->setPercentage(fraction);
        UpdateVersionProgressView *bar = c->updateVersionDownloadingView()->progressIndicator();
        // isHidden() is used because the window is not shown here; isVisible() would be false for
        // its children whatever their own state.
        QVERIFY(!bar->curPercentageView()->isHidden());
        // The filled part is cut to whole pixels as well: on a bar 200 wide, 0.457 gives 91.4 and
        // so a width of 91.
        QCOMPARE(bar->curPercentageView()->width(), int(fraction * float(bar->width())));
        QCOMPARE(bar->curPercentageView()->height(), bar->height());
    }

    // The panel an answer gets, with its texts placed by the number of lines.
    void panelsShowTheAnswer() {
        auto force = window(info(1, url(), {"一", "二", "三"}));
        QCOMPARE(panelName(*force), QString("force"));
        UpdateVersionForceView *f = force->updateVersionForceView();
        QCOMPARE(f->noticeText()->toPlainText(), QString("一\n二\n三"));
        QCOMPARE(f->titleText()->text(), QString("发现新版本 2.0"));
        QCOMPARE(f->topConstraint(), 12);
        QCOMPARE(f->heightConstraint(), 54);
        // The layout's top is relative to the text area, so the widget's own y is the area's start
        // plus 12.
        QCOMPARE(f->noticeText()->y(), UpdateVersionTextPanel::kTextAreaTop + 12);

        // Server texts stay plain text.
        auto notice = window(info(0, url(), {"<b>粗</b>"}));
        QCOMPARE(panelName(*notice), QString("notice"));
        UpdateVersionNoticeView *n = notice->updateVersionNoticeView();
        // Had the text been read as HTML, toPlainText() would return the word without its tags.
        QCOMPARE(n->noticeText()->toPlainText(), QString("<b>粗</b>"));
        QCOMPARE(n->topConstraint(), 30);
        QCOMPARE(n->heightConstraint(), 18);
        QCOMPARE(n->titleText()->textFormat(), Qt::PlainText);

        // No lines: the headline stands in the text block at 30; the title is the built one.
        auto bare = window(info(0, url(), {}));
        UpdateVersionNoticeView *b = bare->updateVersionNoticeView();
        QCOMPARE(b->noticeText()->toPlainText(), QString("发现新版本 2.0"));
        QCOMPARE(b->topConstraint(), 30);
        // With no lines the layout sets no height, so the text block keeps the one it was built
        // with.
        QCOMPARE(b->heightConstraint(), UpdateVersionTextPanel::kNibHeight);
        QCOMPARE(b->titleText()->text(), QString::fromUtf8(UpdateVersionTextPanel::kNibTitle));
    }

    // A mandatory answer without an installer shows the notice panel; both its buttons
    // end the application, and the box is not honoured.
    void mandatoryWithoutAddressQuitsFromTheNotice() {
        for (const char *button : {"later", "update"}) {
            // Resets the counters, so each button is checked against exactly one stop and one
            // purge, and removes the stored version before the box is ticked.
            init();
            auto c = window(info(1, QString()));
            QCOMPARE(panelName(*c), QString("notice"));
            // Ticked on purpose: the missing key checked below then shows that the tick was
            // ignored, not that it was absent.
            c->updateVersionNoticeView()->checkBtn()->setChecked(true);
            QPushButton *b = QByteArray(button) == "later"
                                 ? c->updateVersionNoticeView()->jumpBtn()
                                 : c->updateVersionNoticeView()->updateBtn();
            b->click();
            QCOMPARE(m_access.stops, 1);
            QCOMPARE(m_access.purges, 1);
            QVERIFY(UserDefaults::standardUserDefaults()
                        .objectForKey(UpdateVersionWindowController::kNoShowNoticeVersion)
                        .isNull());
        }
        // An empty address leaves nothing to fetch. The log was last cleared by init() at the
        // start of the "update" round, so this count covers that button.
        QCOMPARE(m_service.requestCount(kInstaller), 0);
    }

    void optionalUpdateClosesAndRemembersTheBox() {
        m_answers = {"good"};
        // Later with the box ticked: the version is skipped from now on.
        auto later = window(info(0, url()));
        later->updateVersionNoticeView()->checkBtn()->setChecked(true);
        later->updateVersionNoticeView()->jumpBtn()->click();
        QCOMPARE(m_access.stops, 1);
        QCOMPARE(UserDefaults::standardUserDefaults()
                     .objectForKey(UpdateVersionWindowController::kNoShowNoticeVersion)
                     .toString(),
                 QString("2.0"));
        // The first half stored "2.0"; it is removed here so that the isNull() check below speaks
        // for the second window alone.
        UserDefaults::standardUserDefaults().removeObjectForKey(
            UpdateVersionWindowController::kNoShowNoticeVersion);

        // Update without the box: the download goes on in the background after the close,
        // nothing is stored, the application keeps running.
        auto update = window(info(0, url(), {"x"}, md5()));
        update->updateVersionNoticeView()->updateBtn()->click();
        // The counter runs on from the first window, so 2 means one further stop. It is checked
        // right after the click, before the event loop has had time to finish the download.
        QCOMPARE(m_access.stops, 2);
        QVERIFY(UserDefaults::standardUserDefaults()
                    .objectForKey(UpdateVersionWindowController::kNoShowNoticeVersion)
                    .isNull());
        // The hand-over comes when the download is complete, so the comparison is retried while
        // events run. Matching the whole list also rules out a second hand-over.
        QTRY_COMPARE(SystemOpener::recordedCalls(),
                     (QList<SystemOpener::Call>{
                         {SystemOpener::Call::Kind::File, m_folder + "VyroTV-2.0.deb"}}));
        QCOMPARE(m_access.purges, 0);
    }

    // Every way through a mandatory update, panel by panel.
    void mandatoryUpdateStates_data() {
        // The answers are used up one per request to the installer's address. Steps and panels run
        // in parallel: entry i of panels is what shows after step i, or "closed" once the window
        // has stopped. The last column says whether a hand-over was recorded.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("panels");
        QTest::addColumn<bool>("opened");
        const QString at0 = QStringLiteral("downloading 升级中0%");
        QTest::newRow("close") << QStringList{"good"} << QStringList{"close"}
                               << QStringList{"closed"} << false;
        QTest::newRow("update, success") << QStringList{"good"} << QStringList{"update", "finish"}
                                         << QStringList{at0, "closed"} << true;
        // The first request gets 1000 bytes whose checksum differs, which leads to the retry
        // panel. The second gets the full data, which passes and closes the window.
        QTest::newRow("checksum mismatch, retry, success")
            << QStringList{"bad", "good"} << QStringList{"update", "finish", "retry", "finish"}
            << QStringList{at0, "retry", at0, "closed"} << true;
        // "missing" has no branch of its own in the route, so it falls through to the not found
        // answer.
        QTest::newRow("transport failure, cancel")
            << QStringList{"missing"} << QStringList{"update", "finish", "cancel"}
            << QStringList{at0, "retry", "closed"} << false;
        QTest::newRow("downloading, cancel")
            << QStringList{"hang"} << QStringList{"update", "cancel"} << QStringList{at0, "closed"}
            << false;
        // Going offline by itself leaves the force panel up. The click on update is then refused
        // and closes the window without passing through the downloading panel.
        QTest::newRow("refused offline") << QStringList{"good"} << QStringList{"offline", "update"}
                                         << QStringList{"force", "closed"} << false;
        QTest::newRow("retry refused")
            << QStringList{"missing"} << QStringList{"update", "finish", "offline", "retry"}
            << QStringList{at0, "retry", "retry", "closed"} << false;
        // A file with the right checksum is already in the folder, so the panel stands at 100% at
        // once instead of starting from 0%.
        QTest::newRow("installer already there")
            << QStringList{"good"} << QStringList{"present", "update", "finish"}
            << QStringList{"force", "downloading 升级中100%", "closed"} << true;
        // Left while the installer is handed over: its verdict comes to nothing.
        QTest::newRow("installer already there, cancel while handed over")
            << QStringList{"good"} << QStringList{"present", "update", "cancel", "settle"}
            << QStringList{"force", "downloading 升级中100%", "closed", "closed"} << true;
        // The desktop's opener takes nothing: the verified installer stays and is named; a
        // retry finds it there and hands it over again.
        const QString named = QStringLiteral("retry naming <folder>/VyroTV-2.0.deb");
        // The first update downloads from 0%, the retry starts at 100% because the file was kept.
        // Nothing is recorded as opened since recording is off in this row; the script's own file
        // is checked instead.
        QTest::newRow("opener fails, retry, fails again, cancel")
            << QStringList{"good"}
            << QStringList{"failing opener", "update", "finish", "retry", "finish", "cancel"}
            << QStringList{"force", at0, named, "downloading 升级中100%", named, "closed"} << false;
    }
    void mandatoryUpdateStates() {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, panels);
        QFETCH(bool, opened);
        m_answers = answers;
        auto c = window(info(1, url(), {"必须升级"}, md5()));
        QStringList seen;
        // The state is noted after every step, so a wrong turn in the middle shows even if the
        // final state is right.
        for (const QString &step : steps) {
            if (step == "close")
                c->updateVersionForceView()->closeBtn()->click();
            else if (step == "update")
                c->updateVersionForceView()->updateBtn()->click();
            else if (step == "retry")
                c->updateVersionRetryView()->retryBtn()->click();
            else if (step == "cancel")
                (c->currentPanel() == c->updateVersionRetryView()
                     ? c->updateVersionRetryView()->cancelBtn()
                     : c->updateVersionDownloadingView()->cancelBtn())
                    ->click();
            else if (step == "finish")
                QTRY_VERIFY_WITH_TIMEOUT(c->currentPanel() != c->updateVersionDownloadingView() ||
                                             m_access.stops,
                                         10000);
            else if (step == "settle")
                QCoreApplication::sendPostedEvents(); // the opener's verdict
            else if (step == "offline")
                m_network->goOffline();
            else if (step == "failing opener") {
                // With recording off the opener is really started, and PATH holds just the test's
                // folder, so xdg-open resolves to the script that fails.
                SystemOpener::setRecording(false);
                qputenv("PATH", QFile::encodeName(m_failingOpener.path()));
            } else if (step == "present") {
                // The file is closed when it goes out of scope at the end of this branch, so its
                // data is written out before the update step reads it.
                QFile file(m_folder + "VyroTV-2.0.deb");
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(m_data);
            }
            // The stop counter is looked at first: once the window has stopped, the panel still in
            // it no longer matters. The temporary folder's path differs from run to run and is
            // replaced so that the table can name it.
            seen << (m_access.stops ? QStringLiteral("closed")
                                    : panelName(*c).replace(m_folder, "<folder>/"));
        }
        QCOMPARE(seen, panels);
        if (steps.contains("failing opener")) {
            QFile given(m_failingOpener.filePath("given"));
            QVERIFY(given.open(QIODevice::ReadOnly));
            const QByteArray url = QUrl::fromLocalFile(m_folder + "VyroTV-2.0.deb").toEncoded();
            // Two identical lines, one for the first hand-over and one for the retry, each with
            // the file as an encoded URL. A third start or a changed argument would break the
            // comparison.
            QCOMPARE(given.readAll(), url + '\n' + url + '\n');
            // The failed hand-overs left the downloaded file whole.
            QCOMPARE(Encoding::MD5EncodedStringOfFile(m_folder + "VyroTV-2.0.deb"), md5());
        }
        // Every way out of a mandatory update ends the application, once.
        QCOMPARE(m_access.stops, 1);
        QCOMPARE(m_access.purges, 1);
        QCOMPARE(!SystemOpener::recordedCalls().isEmpty(), opened);
        // Nothing keeps downloading behind the closed window.
        if (const auto task = DownloadManager::singleton().getDownloadItemByUrl(url()))
            QVERIFY(task->downloadState() != DownloadFileInfo::Downloading);
    }

    // The panel's fraction stays within 0..1 when the server sends no length and when a
    // paused download resumes with the rest only.
    void progressStaysAFraction_data() {
        QTest::addColumn<bool>("resumed");
        QTest::newRow("no length") << false;
        QTest::newRow("resumed") << true;
    }
    void progressStaysAFraction() {
        QFETCH(bool, resumed);
        m_answers = {"good"};
        DownloadManager &manager = DownloadManager::singleton();
        if (resumed) {
            // Starts the download through the manager, without a window, and pauses it after a
            // quarter of a second. The partial file must hold something, or the later click would
            // begin anew and send no Range header.
            QVERIFY(manager.startDownload(url(), md5(), m_folder));
            QTest::qWait(250);
            manager.pauseDownload(url());
            QVERIFY(QFileInfo(m_folder + "VyroTV-2.0.deb.part").size() > 0);
        } else {
            // Replaces the scripted route for this case, so m_answers plays no part in it. The
            // scripted route is registered again at the end for the tests that follow.
            m_service.route("GET", kInstaller,
                            FakeResponse::bytes(m_data).withoutLength().throttle(100000));
        }
        auto c = window(info(1, url(), {"x"}, md5()));
        QList<double> fractions;
        // Declared after the list it fills, so it is destroyed first and its callback cannot
        // outlive the captured variables.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            // The manager may have no task for the address yet, or none any more; such ticks add
            // nothing to the list.
            if (const auto task = manager.getDownloadItemByUrl(url()))
                fractions << task->downloadPercentage();
        });
        poll.start(50);
        c->updateVersionForceView()->updateBtn()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_access.stops == 1, 15000);
        poll.stop();
        // The range check below would pass on an empty list, so at least one sample is required.
        QVERIFY(!fractions.isEmpty());
        for (double f : std::as_const(fractions))
            QVERIFY2(f >= 0 && f <= 1, qPrintable(QString::number(f)));
        // A Range header shows that the second request asked for the rest. Without a length the
        // total is unknown, so the fraction stays at 0 throughout instead of guessing.
        if (resumed)
            QVERIFY(m_service.lastRequest(kInstaller)->hasHeader("Range"));
        else
            QVERIFY(
                std::all_of(fractions.cbegin(), fractions.cend(), [](double f) { return f == 0; }));
        QCOMPARE(m_access.purges, 1);
        QCOMPARE(SystemOpener::recordedCalls().size(), 1);
        initTestCase_routes();
    }

    void checkWindowSaysUpToDateOrNoNetwork() {
        QStringList atRun;
        m_access.onModal = [&atRun](const CocoaBaseWindowController::Ptr &child) {
            // The hook also runs for windows of other classes; the cast leaves those out, so the
            // list is expected to hold two texts although three controllers are made.
            if (auto *check = dynamic_cast<UpdateCheckWindowController *>(child.get()))
                atRun << check->noticeText()->text();
        };
        const auto upToDate = UpdateCheckWindowController::create();
        const auto noNetwork = UpdateCheckWindowController::createNoNetwork();
        const auto offered = UpdateVersionWindowController::createWithInfo(info(0, url()));
        // The hook holds a reference to the local list, so it is removed before the test goes on.
        m_access.onModal = {};
        QCOMPARE(atRun, (QStringList{"当前已是最新版本", "当前网络不可用"}));
        // The callers hold the controllers they ran, also after deferred deletions ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(upToDate->noticeText()->text(), QString("当前已是最新版本"));
        QCOMPARE(noNetwork->noticeText()->text(), QString("当前网络不可用"));
        QCOMPARE(offered->currentPanel(), offered->updateVersionNoticeView());

        auto check = CocoaBaseWindowController::create<UpdateCheckWindowController>();
        check->window();
        check->closeBtn()->click();
        // Creating the three windows above added nothing to the counter, so this single stop
        // belongs to the close button.
        QCOMPARE(m_access.stops, 1);
    }

    // The demo service: no update at the first check of its run, then an optional update
    // whose installer downloads, matches its checksum and is handed to the desktop.
    void theDemoOffersAnUpdateFromTheSecondCheck() {
        FakeService demo;
        QVERIFY(demo.start());
        FakeDirectory(qEnvironmentVariable("VYRO_SOURCE_DIR") + "/demo").install(demo);
        // The update check builds its address from this base, which has to point at the demo
        // service before the operation is created.
        MacJsonHttpOperationConfig::singleton().setBase_url(demo.baseUrl().toString());
        QList<std::shared_ptr<UpdateVersionInfo>> answers;
        for (int i = 0; i < 2; ++i) {
            // A fresh recorder for each check, so that the wait cannot be satisfied by the
            // previous answer. It lives until its own answer has arrived.
            Recorder d;
            UpdateVersionInfoOperation::getUpdateVersionInfoWithDelegate(&d)->startOperation();
            QTRY_VERIFY(d.answer);
            answers << d.answer->data().object<UpdateVersionInfo>();
            QVERIFY(answers.last());
        }
        QCOMPARE(answers[0]->needUpdate().integer(), 0);
        QCOMPARE(answers[1]->needUpdate().integer(), 1);
        QCOMPARE(answers[1]->forceUpdate().integer(), 0);
        QVERIFY(answers[1]->updateUrl().startsWith(demo.baseUrl().toString() + "/"));

        auto c = window(answers[1]);
        QCOMPARE(panelName(*c), QString("notice"));
        c->updateVersionNoticeView()->updateBtn()->click();
        // The demo's answer carries the checksum along with the address, so a recorded hand-over
        // means the file was fetched and accepted.
        QTRY_COMPARE(SystemOpener::recordedCalls().size(), 1);
        QVERIFY(SystemOpener::recordedCalls().first().target.endsWith("/VyroTV-demo-update.txt"));
        QCOMPARE(m_access.purges, 0);
    }

    // The borderless windows follow the pointer while their background is dragged, stop
    // at the release, and never move in full screen (the steps of at least a point are
    // the drag helper's own table).
    void draggingMovesTheWindow() {
        auto check = CocoaBaseWindowController::create<UpdateCheckWindowController>();
        auto *w = qobject_cast<RoundedWindow *>(check->window());
        QVERIFY(w);
        w->move(200, 200);
        w->show();
        // Read back after show() instead of assuming (200, 200), because a window manager may
        // place the window elsewhere.
        const QPoint start = w->pos();
        const QPointF local(6, 80); // the background beside the text
        // Sends the event straight to the window. The local point stays the same throughout; the
        // global point alone tells how far the pointer went.
        const auto send = [w, &local](QEvent::Type type, const QPointF &global,
                                      Qt::MouseButtons buttons) {
            QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(w, &event);
        };
        send(QEvent::MouseButtonPress, {400, 400}, Qt::LeftButton);
        QVERIFY(w->isDragging());
        send(QEvent::MouseMove, {401, 400}, Qt::LeftButton);
        QCOMPARE(w->pos(), start + QPoint(1, 0));
        send(QEvent::MouseMove, {403, 398}, Qt::LeftButton);
        // Offsets count from the press, not from the previous move: (403, 398) minus (400, 400) is
        // (3, -2), so the window stands at start + (3, -2).
        QCOMPARE(w->pos(), start + QPoint(3, -2));
        send(QEvent::MouseButtonRelease, {403, 398}, Qt::NoButton);
        QVERIFY(!w->isDragging());
        // A move after the release has no effect: the window stays where the drag left it.
        send(QEvent::MouseMove, {420, 420}, Qt::NoButton);
        QCOMPARE(w->pos(), start + QPoint(3, -2));

        w->setWindowState(Qt::WindowFullScreen);
        const QPoint full = w->pos();
        // In full screen the press itself is refused, so the move that follows has no drag to
        // continue.
        send(QEvent::MouseButtonPress, {400, 400}, Qt::LeftButton);
        QVERIFY(!w->isDragging());
        send(QEvent::MouseMove, {450, 450}, Qt::LeftButton);
        QCOMPARE(w->pos(), full);
        send(QEvent::MouseButtonRelease, {450, 450}, Qt::NoButton);
        check->clickClose();
    }

private:
    // Keeps the latest answer. An object of another type, or none, makes the cast give null, and
    // the test's wait on the answer then runs out.
    struct Recorder : QObject, JsonHttpOperationDelegate {
        std::shared_ptr<MacJsonData> answer;
        void didDownloadedJsonData(JsonHttpOperation *, const QVariant &object,
                                   const HttpError &) override {
            answer = std::dynamic_pointer_cast<MacJsonData>(object.value<ArchivablePtr>());
        }
    };

    void initTestCase_routes() {
        m_service.route("GET", kInstaller, [this](const FakeRequest &) {
            const int n = m_served++;
            // The index is held at the last entry: with "bad", "good" the requests get bad, good,
            // good and so on. With an empty list the index is -1, for which value() gives an empty
            // string, and the request ends as not found.
            const QString a = m_answers.value(std::min<qsizetype>(n, m_answers.size() - 1));
            if (a == "good")
                return FakeResponse::bytes(m_data).throttle(300000);
            if (a == "bad")
                return FakeResponse::bytes(payload(1000));
            if (a == "hang")
                return FakeResponse::hanging();
            return FakeResponse::notFound();
        });
    }
};

VYRO_TEST_MAIN(TestUpdateWindows)
#include "tst_updatewindows.moc"
