/*
 * Checks what the system opener agrees to open and how it judges the outcome. Most tests run in
 * recording mode, where calls are listed instead of reaching the desktop. One test turns recording
 * off and puts a small shell script named xdg-open on an otherwise empty PATH, so the real launch
 * path runs without a desktop. File verdicts arrive later through a callback, so the tests first
 * check that none has come and then let the event loop deliver it.
 */
#include "platform/SystemOpener.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "support/TempHome.h"

#include <csignal>
#include <optional>

using Kind = SystemOpener::Call::Kind;

class TestSystemOpener : public QObject {
    Q_OBJECT
private slots:
    // Set before the first test, so that no row can open a browser on the machine running it.
    void initTestCase() { SystemOpener::setRecording(true); }
    // Runs before every data row as well, so the recorded list holds the calls of one row only.
    void init() { SystemOpener::clearRecordedCalls(); }

    void opensOnlyWebUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://vyro.example/account?x=1" << true;
        QTest::newRow("http, upper-case scheme") << "HTTP://vyro.example/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The scheme is accepted but the URL names no host, so the scheme alone is not enough.
        QTest::newRow("no host") << "http:///path" << false;
        QTest::newRow("empty") << "" << false;
    }
    void opensOnlyWebUrls() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QCOMPARE(SystemOpener::openURL(QUrl(url)), opened);
        QCOMPARE(SystemOpener::recordedCalls().size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(SystemOpener::recordedCalls().first().kind, Kind::Url);
    }

    // Recording lists only existing regular files; the verdict never comes inside the call.
    void recordsOnlyExistingFiles() {
        QTemporaryDir dir;
        const QString file = dir.filePath("Setup.deb");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // An empty optional means no answer yet, which a plain bool could not tell from a refusal.
        QList<std::optional<bool>> verdicts(4);
        const QStringList paths{dir.filePath("missing.deb"), dir.path(), QString(), file};
        // The index is captured by value: the callbacks run after the loop has ended, and each
        // must fill its own slot.
        for (qsizetype i = 0; i < paths.size(); ++i)
            SystemOpener::openFile(paths[i], nullptr,
                                   [&verdicts, i](bool opened) { verdicts[i] = opened; });
        // All four are still empty right after the calls, also for paths that could have been
        // refused at once.
        QCOMPARE(verdicts, QList<std::optional<bool>>(4));
        QTRY_VERIFY(std::all_of(verdicts.cbegin(), verdicts.cend(),
                                [](const std::optional<bool> &v) { return v.has_value(); }));
        QCOMPARE(verdicts, (QList<std::optional<bool>>{false, false, false, true}));
        QCOMPARE(SystemOpener::recordedCalls(),
                 QList<SystemOpener::Call>({{Kind::File, QFileInfo(file).absoluteFilePath()}}));
    }

    // The desktop's opener is the program xdg-open on the PATH, given the file's URL: it
    // took the file when it ended with status 0, or still runs once the wait is over (here
    // shortened); it failed when it ended otherwise or there is none.
    void opensAFileThroughTheOpenerOnThePath_data() {
        QTest::addColumn<QByteArray>("ending"); // the opener script's last line; empty: none
        QTest::addColumn<bool>("opened");
        QTest::newRow("status 0") << QByteArray("exit 0") << true;
        QTest::newRow("status 3, no application") << QByteArray("exit 3") << false;
        QTest::newRow("killed by a signal") << QByteArray("kill -9 $$") << false;
        // The sleep far outlasts the wait, shortened to 300 ms below, so the opener counts as
        // having taken the file.
        QTest::newRow("stays with its application") << QByteArray("exec /bin/sleep 600") << true;
        QTest::newRow("no opener") << QByteArray() << false;
    }
    void opensAFileThroughTheOpenerOnThePath() {
        QFETCH(QByteArray, ending);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        QTemporaryDir files;
        // The space in the name makes the check of the handed-over URL meaningful: it must arrive
        // percent-encoded.
        const QString file = files.filePath("Setup 1.deb");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        if (!ending.isEmpty()) {
            QFile opener(bin.filePath("xdg-open"));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            // Shell built-ins only: the PATH holds nothing else.
            const QByteArray at = QFile::encodeName(bin.path());
            // The script notes its process id and its arguments before the line that ends it. An
            // exec keeps the process id, so the noted one later names the sleep.
            opener.write("#!/bin/sh\necho $$ > '" + at + "/pid'\nprintf '%s\\n' \"$*\" > '" + at +
                         "/given'\n" + ending + "\n");
            opener.close();
            QVERIFY(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        // With only this folder on the PATH, either the script above is found or no opener at all;
        // one installed on the machine cannot step in.
        qputenv("PATH", QFile::encodeName(bin.path()));
        SystemOpener::setRecording(false);
        SystemOpener::setFileOpenerWaitMs(300);
        std::optional<bool> verdict;
        // The QPointer turns null when the object is deleted, which lets the test see the hand-off
        // clean up after itself.
        QPointer<QObject> handOff =
            SystemOpener::openFile(file, nullptr, [&](bool took) { verdict = took; });
        // Put back before the first check, since a failing check returns from the test at once.
        qputenv("PATH", path);
        QVERIFY(!verdict);
        QTRY_VERIFY_WITH_TIMEOUT(verdict.has_value(), 20000);
        // Recording and the normal wait are restored before the verdict is compared, so a wrong
        // verdict does not leave later rows opening real files.
        SystemOpener::setRecording(true);
        SystemOpener::setFileOpenerWaitMs(SystemOpener::kFileOpenerWaitMs);
        QCOMPARE(*verdict, opened);
        QTRY_VERIFY(!handOff); // gone once settled
        QVERIFY(SystemOpener::recordedCalls().isEmpty());
        // Without a script nobody wrote the files that the rest of the test reads.
        if (ending.isEmpty())
            return;
        QFile given(bin.filePath("given"));
        QVERIFY(given.open(QIODevice::ReadOnly));
        QCOMPARE(given.readAll().trimmed(), QUrl::fromLocalFile(file).toEncoded());
        if (ending.startsWith("exec ")) {
            // The opener left running (its own process, the sleep it became) ends here.
            QFile pid(bin.filePath("pid"));
            QVERIFY(pid.open(QIODevice::ReadOnly));
            QCOMPARE(::kill(pid_t(pid.readAll().trimmed().toLongLong()), SIGKILL), 0);
        }
    }
};

VYRO_TEST_MAIN_CORE(TestSystemOpener)
#include "tst_systemopener.moc"
