/*
 * Tests the helpers that other tests lean on: running a program with a chosen home and
 * environment, serving canned answers over HTTP, saving widget pictures and producing a short
 * video clip. The process tests use small helper programs, and this program itself, and compare
 * their exact output. The service test follows one request from a file on disk through the reply
 * to the log line and a clean shutdown.
 */
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "support/MediaFixtures.h"
#include "support/ProcessRunner.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"

class TestTestSupport : public QObject {
    Q_OBJECT

private slots:
    void runsAHelperTwiceWithTheSameHome() {
        QTemporaryDir home;
        ProcessRunner runner(ProcessRunner::helperPath("platform_helper_launch"));
        runner.setHome(home.path());
        runner.setEnv("VYRO_EXTRA", "42");

        // Each --env makes the helper print that variable, which shows both the folder derived
        // from the home and the extra value reaching the child.
        const ProcessResult first = runner.run({"--env", "XDG_CONFIG_HOME", "--env", "VYRO_EXTRA"});
        QVERIFY2(first.ok(), first.err.constData());
        QCOMPARE(first.out,
                 "launch 1\nXDG_CONFIG_HOME=" + home.path().toUtf8() + "/.config\nVYRO_EXTRA=42\n");
        // The count goes on at 2 because the home is the same folder; the new folder further down
        // begins at 1 again.
        const ProcessResult next = runner.run();
        QCOMPARE(next.out, QByteArray("launch 2\n"));

        // Our own HOME is untouched, and another HOME starts afresh.
        QVERIFY(qgetenv("HOME") != home.path().toUtf8());
        QTemporaryDir other;
        ProcessRunner fresh(ProcessRunner::helperPath("platform_helper_launch"));
        fresh.setHome(other.path());
        QCOMPARE(fresh.run().out, QByteArray("launch 1\n"));
    }

    // A folder's tests share one program: the first argument picks the test and QTest's
    // options follow it; a test that starts its own program again reaches itself.
    void folderProgramRunsTheNamedTest() {
        const ProcessRunner self(QCoreApplication::applicationFilePath());
        const ProcessResult named = self.run({"tst_testsupport", "-functions"});
        QVERIFY2(named.ok(), named.err.constData());
        QVERIFY(named.out.contains("folderProgramRunsTheNamedTest()\n"));
        // No test is named this time, yet the output must equal that of the named run: the child
        // learns from its environment which test it belongs to.
        const ProcessResult again = self.run({"-functions"});
        QVERIFY2(again.ok(), again.err.constData());
        QCOMPARE(again.out, named.out);

        ProcessRunner fromOutside(QCoreApplication::applicationFilePath());
        // Without this variable the child is like one started from a shell, so its first argument
        // is looked up as a test name.
        fromOutside.unsetEnv("VYRO_RUNNING_TEST");
        const ProcessResult unknown = fromOutside.run({"tst_nosuchtest"});
        QCOMPARE(unknown.exitCode, 2);
        QVERIFY(unknown.err.contains("no test named tst_nosuchtest"));
        QVERIFY(unknown.err.contains("\n  tst_testsupport\n"));
    }

    void reportsHowAProcessEnded() {
        QTemporaryDir home;
        ProcessRunner runner(ProcessRunner::helperPath("platform_helper_launch"));
        runner.setHome(home.path());

        // Ending with status 3 is an ordinary end: started, not timed out and not crashed, with
        // only the code telling of the failure.
        const ProcessResult failed = runner.run({"--exit", "3"});
        QVERIFY(failed.started && !failed.timedOut && !failed.crashed);
        QCOMPARE(failed.exitCode, 3);
        QCOMPARE(failed.err, QByteArray("leaving with 3\n"));

        // The helper would sleep for 20 seconds; the limit of 300 ms cuts it short.
        const ProcessResult slow = runner.run({"--sleep", "20000"}, 300);
        QVERIFY(slow.timedOut);
        QVERIFY(!slow.ok());

        QVERIFY(runner.run({"--crash"}).crashed);

        // A program that never started still has to leave a text in err, so that a failed check
        // can print a reason.
        const ProcessResult missing = ProcessRunner("/nonexistent/program").run();
        QVERIFY(!missing.started);
        QVERIFY(!missing.err.isEmpty());
    }

    void standaloneServiceServesAFolder() {
        QTemporaryDir root;
        QDir().mkpath(root.filePath("v1/channel"));
        // The service finds this file for a request without the .json ending and with a query, as
        // the request below shows.
        QFile answer(root.filePath("v1/channel/getMinorList.json"));
        QVERIFY(answer.open(QIODevice::WriteOnly));
        answer.write(R"({"err_code":200,"data":[]})");
        answer.close();
        const QString portFile = root.filePath("port");

        QProcess service;
        // Port 0 lets the system pick a free port, so parallel runs do not collide; the service
        // tells the choice in its banner and in the port file.
        service.start(ProcessRunner::fakeServicePath(),
                      {"--root", root.path(), "--port", "0", "--port-file", portFile});
        // The banner is the sign that the service is ready; the port file and the first request
        // rely on it.
        QVERIFY(QTest::qWaitFor([&] { return service.canReadLine(); }, 10000));
        const QByteArray banner = service.readLine().trimmed();
        QFile port(portFile);
        QVERIFY(port.open(QIODevice::ReadOnly));
        const QByteArray portText = port.readAll().trimmed();
        QCOMPARE(banner, "listening on 127.0.0.1:" + portText);

        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(
            QNetworkRequest(QUrl("http://127.0.0.1:" + portText + "/v1/channel/getMinorList?x=1")));
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
        QCOMPARE(reply->readAll(), QByteArray(R"({"err_code":200,"data":[]})"));
        QVERIFY(QTest::qWaitFor([&] { return service.canReadLine(); }, 5000));
        QCOMPARE(service.readLine(),
                 QByteArray("GET /v1/channel/getMinorList?x=1 HTTP/1.1 -> 200\n"));

        service.terminate();
        QVERIFY(service.waitForFinished(5000));
        // The service must handle the request to terminate and leave by itself; being killed by
        // the signal would count as a crash exit. Its port file goes with it.
        QCOMPARE(service.exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.exitCode(), 0);
        QVERIFY(!QFile::exists(portFile));

        QProcess bad;
        bad.start(ProcessRunner::fakeServicePath(), {"--root", root.filePath("missing")});
        QVERIFY(bad.waitForFinished(5000));
        QCOMPARE(bad.exitCode(), 2);
    }

    void savesScreenshots() {
        QWidget widget;
        widget.resize(40, 30);
        // Makes the widget paint its whole area in the palette's Window colour, which the pixel
        // check relies on.
        widget.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(248, 142, 27));
        widget.setPalette(palette);

        // The slash and the space both become underscores, so a name cannot create a subfolder.
        const QString path = Screenshot::save(&widget, "support/orange panel");
        QCOMPARE(QFileInfo(path).dir().absolutePath(), QDir(Screenshot::folder()).absolutePath());
        QCOMPARE(QFileInfo(path).fileName(), QString("support_orange_panel.png"));
        const QImage image(path);
        QCOMPARE(image.size(), QSize(40, 30));
        // Taken from the middle of the 40 by 30 picture, away from the edges.
        QCOMPARE(image.pixelColor(20, 15), QColor(248, 142, 27));
        // No widget means no picture, and an empty path says so.
        QVERIFY(Screenshot::save(nullptr, "none").isEmpty());
    }

    void makesAPlayableClipOnce() {
        const QString clip = MediaFixtures::clip(1.0, 160, 120);
        QVERIFY2(!clip.isEmpty(), qPrintable(MediaFixtures::lastError()));
        // Asking again with the same measures gives the same file.
        QCOMPARE(MediaFixtures::clip(1.0, 160, 120), clip);

        // The index must precede the media data so a player can start from a byte range.
        QFile file(clip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // An MP4 box starts with a four-byte size followed by its type, so the first type name
        // stands at offset 4.
        QCOMPARE(bytes.mid(4, 4), QByteArray("ftyp"));
        QVERIFY(bytes.indexOf("moov") >= 0);
        QVERIFY(bytes.indexOf("moov") < bytes.indexOf("mdat"));

        const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
        // The checks above need no tool; the closer look at streams and length is made only where
        // ffprobe is installed.
        if (ffprobe.isEmpty())
            return;
        const ProcessResult probe = ProcessRunner(ffprobe).run(
            {"-v", "error", "-show_entries", "stream=codec_name,width,height", "-show_entries",
             "format=duration", "-of", "default=noprint_wrappers=1", clip});
        QVERIFY2(probe.ok(), probe.err.constData());
        QVERIFY(probe.out.contains("codec_name=h264\nwidth=160\nheight=120"));
        QVERIFY(probe.out.contains("codec_name=aac"));
        // Skips the nine characters of "duration=" and reads the rest as the number; the format
        // entry comes last in the output, so nothing but a line end follows it.
        const double duration =
            probe.out.mid(probe.out.indexOf("duration=") + 9).trimmed().toDouble();
        // One second was asked for; the range allows for video and audio ending on whole frames.
        QVERIFY2(duration > 0.9 && duration < 1.2, probe.out.constData());
    }
};

VYRO_TEST_MAIN(TestTestSupport)
#include "tst_testsupport.moc"
