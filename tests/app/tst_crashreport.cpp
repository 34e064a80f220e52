// Fatal crashes: the handler writes a report file that the next start sends to the
// crash-collection address and deletes once it was taken.
#include "platform/CrashReporter.h"
#include "support/FakeService.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Checks both halves of crash reporting: writing in a helper process that really crashes, and
// sending or trimming with files made by hand. The writing test runs the helper once for each data
// row and reads the single report it leaves. The other two use the one shared reporter of this
// process, so each must configure it with its own temporary folder and set the upload address
// before uploading.
QString crashHelper() {
    return ProcessRunner::helperPath(QStringLiteral("app_helper_crash"));
}
} // namespace

class TestCrashReport : public QObject {
    Q_OBJECT
private slots:
    // "how" is passed to the helper as its second argument, and "signal" is the line the report
    // must hold; 11 and 6 are the Linux numbers of SIGSEGV and SIGABRT.
    void fatalSignalsLeaveAReport_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("signal");
        QTest::newRow("segmentation fault") << "segv"
                                            << "signal: 11";
        QTest::newRow("abort") << "abort"
                               << "signal: 6";
    }
    void fatalSignalsLeaveAReport() {
        QFETCH(QString, how);
        QFETCH(QString, signal);
        QTemporaryDir folder;
        ProcessRunner runner(crashHelper());
        // The sanitizer's own handlers stay out of the way of the reporter's.
        runner.setEnv("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:handle_sigbus=0:"
                                      "handle_sigill=0:handle_sigfpe=0:detect_leaks=0");
        const ProcessResult result = runner.run({folder.path(), how}, 20000);
        QVERIFY(result.started);
        // The process must still die of the crash after the report is written; a handler that
        // swallowed the signal would fail here.
        QVERIFY2(result.crashed, result.err.constData());
        const QStringList reports =
            QDir(folder.path()).entryList({QStringLiteral("*.crash")}, QDir::Files);
        QCOMPARE(reports.size(), 1);
        QFile report(QDir(folder.path()).filePath(reports.first()));
        // Keeps just the two foreign read bits: mode 0600 leaves nothing and passes, 0644 leaves
        // both and fails.
        QCOMPARE(report.permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        // The newline ends the number, so "signal: 6" can't match a line such as "signal: 64".
        QVERIFY2(text.contains(signal + '\n'), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("identifier: 0123456789abcdef0123456789abcdef")));
        // Frames name their module with a module-relative offset.
        QVERIFY2(text.contains(QStringLiteral("app_helper_crash(")), qPrintable(text));
    }

    void reportsAreSentAndDeletedOnlyWhenTaken() {
        QTemporaryDir folder;
        for (const char *name : {"1-1.crash", "2-2.crash"}) {
            QFile f(QDir(folder.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The body ends with the file's own name, which tells the two uploads apart later.
            f.write(QByteArray("signal: 11\nreport ") + name);
        }
        FakeService service;
        QVERIFY(service.start());
        service.route("POST", "/crash/report", FakeResponse::withStatus(500));
        CrashReporter &reporter = CrashReporter::shared();
        reporter.configure(QStringLiteral("id"), folder.path());
        reporter.setUploadUrl(service.url(QStringLiteral("/crash/report")));
        QSignalSpy uploaded(&reporter, &CrashReporter::reportUploaded);

        // The service fails: the reports stay for the next start.
        reporter.uploadPendingReports();
        // The signal comes for a refused report too, so two signals mean both attempts are over,
        // not that they succeeded.
        QTRY_COMPARE(uploaded.size(), 2);
        QCOMPARE(reporter.pendingReports().size(), 2);

        service.route("POST", "/crash/report", FakeResponse::withStatus(200));
        // Without these two resets the old signals would end the next wait at once, and the log
        // would still hold the refused bodies.
        service.clearLog();
        uploaded.clear();
        reporter.uploadPendingReports();
        QTRY_COMPARE(uploaded.size(), 2);
        QVERIFY(reporter.pendingReports().isEmpty());
        QStringList bodies;
        for (const FakeRequest &r : service.requests(QStringLiteral("/crash/report")))
            bodies << QString::fromUtf8(r.body);
        // Sorted because the order in which uploads arrive is not part of the check.
        bodies.sort();
        QCOMPARE(bodies,
                 (QStringList{"signal: 11\nreport 1-1.crash", "signal: 11\nreport 2-2.crash"}));
    }

    void aCrashLoopKeepsOnlyTheNewestReports() {
        QTemporaryDir folder;
        for (int i = 0; i < CrashReporter::kMaxReports + 3; ++i) {
            QFile f(QDir(folder.path()).filePath(QStringLiteral("%1.crash").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        CrashReporter &reporter = CrashReporter::shared();
        reporter.configure(QStringLiteral("id"), folder.path());
        reporter.setUploadUrl(QUrl());
        reporter.uploadPendingReports();
        // Read straight after the call with no wait, so the three surplus files must already be
        // gone by then.
        QCOMPARE(reporter.pendingReports().size(), CrashReporter::kMaxReports);
    }
};

VYRO_TEST_MAIN_CORE(TestCrashReport)
#include "tst_crashreport.moc"
