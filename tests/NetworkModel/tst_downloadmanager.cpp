#include "NetworkModel/DownloadManager.h"
#include "NetworkModel/ResumableFileDownload.h"

#include "BaseKit/utils/Encoding.h"
#include "BaseKit/utils/UserDefaults.h"
#include "platform/DrivenReachabilitySource.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/SystemOpener.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include "support/FakeService.h"
#include "support/ProcessRunner.h"
#include "support/TempHome.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray payload(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131) % 251);
    return bytes;
}

// What one queued download told its caller.
struct Outcome {
    int progress = 0;
    QList<bool> finished;
    QList<double> fractions;
    DownloadFileInfo::ProgressCB progressCB() {
        return [this](DownloadFileInfo *task) {
            ++progress;
            fractions << task->downloadPercentage();
        };
    }
    DownloadFileInfo::FinishCB finishCB() {
        return [this](DownloadFileInfo *, bool success) { finished << success; };
    }
};

using Kind = SystemOpener::Call::Kind;

// The file bound of the transfers below.
constexpr int kBound = 64 * 1024;

// What one transfer did: how it ended, and the most its files held at any report.
struct Transfer {
    bool succeeded = false;
    std::optional<HttpError> failure;
    qint64 largest = 0;
};

// Opening a pipe for writing waits for its reader.
void writePipe(const QString &path, const QByteArray &data) {
    QFile pipe(path);
    if (pipe.open(QIODevice::WriteOnly))
        pipe.write(data);
}

} // namespace

class TestDownloadManager : public QObject {
    Q_OBJECT

    FakeService service;
    DrivenReachabilitySource *network = nullptr;
    QString folder;
    DownloadManager &manager = DownloadManager::singleton();

    QString url(const QString &path) const { return service.url(path).toString(); }

    // One transfer of the service's `path` into the download folder, resuming a partial
    // file, with the file bound kBound.
    Transfer transfer(const QString &path) {
        HttpRequest request;
        request.url = service.url(path);
        request.deadline = 0;
        request.maxBodyBytes = kBound;
        request.setHeader("Accept-Encoding", "identity");
        ResumableFileDownload download(request, folder + QFileInfo(path).fileName(), true);
        Transfer t;
        const auto measure = [&] {
            t.largest = std::max({t.largest, QFileInfo(download.partialPath()).size(),
                                  QFileInfo(download.targetPath()).size()});
        };
        download.setHandlers(
            [&] {
                measure();
                t.succeeded = true;
            },
            [&](const HttpError &error) {
                measure();
                t.failure = error;
            },
            [&](qint64, qint64) { measure(); });
        download.start();
        if (!QTest::qWaitFor([&] { return t.succeeded || t.failure; }, 20000))
            t.failure = HttpError::urlError(HttpError::kTimedOut, QStringLiteral("no end"));
        return t;
    }

private slots:
    void initTestCase() {
        QVERIFY(service.start());
        SystemOpener::setRecording(true);
        auto source = std::make_unique<DrivenReachabilitySource>();
        network = source.get();
        ReachabilityMonitor::shared().setSource(std::move(source));
        ReachabilityMonitor::shared().startMonitoring();
        folder = DownloadManager::privateDownloadFolder();
        QVERIFY(!folder.isEmpty());
    }

    void init() {
        network->goOnline();
        SystemOpener::clearRecordedCalls();
        service.clearRoutes();
        service.clearLog();
        service.clearDrops();
    }

    void cleanup() {
        manager.cancelAllDownloadTask();
        QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(name);
    }

    // On disk, in the cache folder, not in the runtime folder (memory on most desktops),
    // where an earlier version's folder is cleared.
    void downloadFolderIsPrivateAndOnDisk() {
        QCOMPARE(folder, qEnvironmentVariable("XDG_CACHE_HOME") + "/VyroTV/Orvex-Download/");
        const QString old = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/VyroTV/Orvex-Download";
        QVERIFY(QDir().mkpath(old));
        QFile left(old + "/Setup.deb.part");
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        QCOMPARE(DownloadManager::privateDownloadFolder(), folder);
        QVERIFY(!QFileInfo::exists(old));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
    }

    void refusesWithoutAnyCallback_data() {
        QTest::addColumn<QString>("path"); // appended to the service's URL unless absolute
        QTest::addColumn<bool>("online");
        QTest::newRow("offline") << "/dl/a.deb" << false;
        QTest::newRow("empty url") << "" << true;
        QTest::newRow("file url") << "file:///etc/hostname" << true;
        QTest::newRow("data url") << "data:application/octet-stream,abc" << true;
        QTest::newRow("no file name") << "/dl/" << true;
        QTest::newRow("dot-dot name") << "/dl/%2E%2E" << true;
    }
    void refusesWithoutAnyCallback() {
        QFETCH(QString, path);
        QFETCH(bool, online);
        if (!online)
            network->goOffline();
        service.routePrefix("GET", "/dl/", FakeResponse::bytes("x"));
        const QString target = path.isEmpty() || !path.startsWith('/') ? path : url(path);
        Outcome outcome;
        QVERIFY(
            !manager.startDownload(target, "", folder, outcome.progressCB(), outcome.finishCB()));
        QTest::qWait(50);
        QCOMPARE(outcome.finished.size(), 0);
        QCOMPARE(service.requestCount(), 0);
        QVERIFY(QDir(folder).isEmpty());
    }

    void refusesBeforeTheMonitorStartedAndOutsideAPrivateFolder() {
        service.routePrefix("GET", "/dl/", FakeResponse::bytes("x"));
        ReachabilityMonitor::shared().stopMonitoring();
        QVERIFY(!manager.startDownload(url("/dl/a.deb"), "", folder));
        ReachabilityMonitor::shared().startMonitoring();

        const QString open = QDir::temp().filePath(QString("vyro-open-%1").arg(getpid()));
        QVERIFY(QDir().mkpath(open));
        QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                        QFileDevice::WriteOther | QFileDevice::ExeOther);
        QVERIFY(!manager.startDownload(url("/dl/a.deb"), "", open));
        QDir(open).removeRecursively();
        QCOMPARE(service.requestCount(), 0);
    }

    // The expected checksum matches in any letter case: the file is opened only then.
    void verifiedFileIsOpenedAndWrongOneDeleted_data() {
        QTest::addColumn<bool>("rightSum");
        QTest::newRow("right sum, lower case") << true;
        QTest::newRow("wrong sum") << false;
    }
    void verifiedFileIsOpenedAndWrongOneDeleted() {
        QFETCH(bool, rightSum);
        const QByteArray data = payload(20000);
        service.route("GET", "/dl/Setup.deb", FakeResponse::bytes(data));
        const QString md5 = rightSum ? Encoding::MD5EncodedString(data).toLower()
                                     : Encoding::MD5EncodedString(QByteArray("other"));
        Outcome outcome;
        QVERIFY(manager.startDownload(url("/dl/Setup.deb"), md5, folder, outcome.progressCB(),
                                      outcome.finishCB()));
        QVERIFY(manager.isExistInDowningQueue(url("/dl/Setup.deb")));
        QTRY_COMPARE(outcome.finished.size(), 1);
        QCOMPARE(outcome.finished.first(), rightSum);
        QVERIFY(
            UserDefaults::standardUserDefaults().objectForKey("InstallerMD5/Setup.deb").isNull());
        QVERIFY(!manager.getDownloadItemByUrl(url("/dl/Setup.deb")));
        QCOMPARE(QFileInfo::exists(folder + "Setup.deb"), rightSum);
        QVERIFY(!QFileInfo::exists(folder + "Setup.deb.part"));
        const auto expected = rightSum
                                  ? QList<SystemOpener::Call>{{Kind::File, folder + "Setup.deb"}}
                                  : QList<SystemOpener::Call>{};
        QCOMPARE(SystemOpener::recordedCalls(), expected);
        QTest::qWait(50);
        QCOMPARE(outcome.finished.size(), 1);
    }

    // The finished file's checksum is read on a worker thread: here the file is a pipe
    // whose bytes this thread writes only once the success handler has returned. The
    // verdict comes back on the main thread: the sum matches, and the pipe, no file to
    // install, is not handed over.
    void checksumIsReadOffTheMainThread() {
        const QString path = folder + "Setup-pipe.deb";
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const QByteArray data = payload(300000);
        auto task = std::make_shared<DownloadFileInfo>(url("/dl/Setup-pipe.deb"));
        task->setDownloadDestinationPath(path);
        task->setMd5Str(Encoding::MD5EncodedString(data));
        QList<bool> finished;
        bool onMainThread = false;
        task->setDownloadFinishCB([&](DownloadFileInfo *, bool success) {
            finished << success;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        // Were the pipe read inside the handler, this thread would wait for ever: another
        // thread then writes the bytes after a while, and the check below fails.
        QSemaphore returned;
        std::atomic<bool> rescued = false;
        std::unique_ptr<QThread> rescue(QThread::create([&] {
            if (returned.tryAcquire(1, 10000))
                return;
            rescued = true;
            writePipe(path, data);
        }));
        rescue->start();
        task->handlerDownloadSuccess();
        returned.release();
        QVERIFY(task->isVerifying());
        QVERIFY(finished.isEmpty());
        if (!rescued)
            writePipe(path, data);
        QVERIFY(rescue->wait(20000));
        QVERIFY(!rescued);
        QTRY_COMPARE(finished, QList<bool>{false});
        QVERIFY(task->handOffFailed());
        QVERIFY(onMainThread);
        QVERIFY(!task->isVerifying());
        QVERIFY(SystemOpener::recordedCalls().isEmpty());
        QFile::remove(path);
    }

    // A task paused while its file is verified ends there: no verdict, nothing opened.
    void pauseWhileVerifyingDropsTheVerdict() {
        const QString path = folder + "Setup-paused.deb";
        const QByteArray data = payload(20000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        auto task = std::make_shared<DownloadFileInfo>(url("/dl/Setup-paused.deb"));
        task->setDownloadDestinationPath(path);
        task->setMd5Str(Encoding::MD5EncodedString(data));
        int finished = 0;
        task->setDownloadFinishCB([&](DownloadFileInfo *, bool) { ++finished; });
        task->handlerDownloadSuccess();
        task->pauseDownload();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QCOMPARE(finished, 0);
        QVERIFY(SystemOpener::recordedCalls().isEmpty());
        QCOMPARE(task->downloadState(), int(DownloadFileInfo::Paused));
        QVERIFY(QFileInfo::exists(path));
    }

    void serverClosingEarlyIsAFailure() {
        const QByteArray data = payload(50000);
        service.route("GET", "/dl/cut.deb", FakeResponse::bytes(data).truncateAfter(20000));
        Outcome outcome;
        QVERIFY(manager.startDownload(url("/dl/cut.deb"), Encoding::MD5EncodedString(data), folder,
                                      {}, outcome.finishCB()));
        QTRY_COMPARE(outcome.finished, QList<bool>{false});
        QVERIFY(!QFileInfo::exists(folder + "cut.deb"));
        QVERIFY(SystemOpener::recordedCalls().isEmpty());
    }

    // An installer streams to disk, but an answer that announces no size and never ends
    // stops at the road's bound (here 1 MiB) as a failure, and leaves no partial file to
    // resume from.
    void anEndlessAnswerStopsAtItsBound() {
        service.route("GET", "/dl/endless.deb",
                      FakeResponse::bytes(payload(1000)).endless('x').throttle(8 << 20));
        HttpRequest request;
        request.url = service.url("/dl/endless.deb");
        request.deadline = 0;
        request.maxBodyBytes = 1 << 20;
        ResumableFileDownload download(request, folder + "endless.deb", true);
        std::optional<HttpError> failure;
        download.setHandlers([] { QFAIL("an endless answer succeeded"); },
                             [&](const HttpError &error) { failure = error; }, {});
        download.start();
        QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), 8000);
        QCOMPARE(failure->code, HttpError::kDataLengthExceedsMaximum);
        QVERIFY(!QFileInfo::exists(download.partialPath()));
        QVERIFY(!QFileInfo::exists(folder + "endless.deb"));
    }

    // An answer that would take the file past its bound (here 64 KiB) or past the size its
    // answer announced is cut off and fails, and a part answer is taken only as the rest of
    // the partial file up to the whole file's announced size: never as a whole file. The file
    // on disk holds at most that much at any report; what is left is a sound beginning or
    // nothing.
    void aFileNeverGrowsPastWhatWasAnnounced_data() {
        QTest::addColumn<int>("partial"); // bytes an earlier transfer left
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("body");
        QTest::addColumn<QString>("framing");
        QTest::addColumn<int>("most"); // the most the file may hold
        QTest::addColumn<int>("kept"); // the partial file afterwards; -1: none
        QTest::newRow("206 for a file past the bound")
            << 40000 << QByteArray("bytes 40000-99999/100000") << 60000 << "length" << kBound << -1;
        QTest::newRow("206 running past its file's size")
            << 40000 << QByteArray("bytes 40000-49999/50000") << 10000 << "endless" << 50000 << -1;
        QTest::newRow("206 longer than its range")
            << 40000 << QByteArray("bytes 40000-49999/50000") << 20000 << "length" << 50000 << -1;
        QTest::newRow("206 without the file's size")
            << 40000 << QByteArray("bytes 40000-59999/*") << 20000 << "length" << kBound << -1;
        QTest::newRow("206 ending short of the file's size, unannounced")
            << 20000 << QByteArray("bytes 20000-59999/60000") << 40000 << "cut at 10000" << 60000
            << 30000;
        QTest::newRow("206 not asked for")
            << 0 << QByteArray("bytes 0-999/2000") << 1000 << "length" << 2000 << -1;
    }
    void aFileNeverGrowsPastWhatWasAnnounced() {
        QFETCH(int, partial);
        QFETCH(QByteArray, range);
        QFETCH(int, body);
        QFETCH(QString, framing);
        QFETCH(int, most);
        QFETCH(int, kept);
        const QString partialPath = folder + "part.deb" + ResumableFileDownload::kPartialSuffix;
        if (partial > 0) {
            QFile f(partialPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(payload(partial));
        }
        FakeResponse answer = FakeResponse::withStatus(206, payload(body));
        answer.header("Content-Range", range);
        if (framing == "endless")
            answer.endless('x').throttle(200000);
        else if (framing == "cut at 10000")
            answer.withoutLength().truncateAfter(10000);
        service.route("GET", "/dl/part.deb", answer);
        const Transfer t = transfer("/dl/part.deb");
        QVERIFY(t.failure);
        QVERIFY2(t.largest <= most, qPrintable(QString::number(t.largest)));
        QVERIFY(!QFileInfo::exists(folder + "part.deb"));
        QCOMPARE(QFileInfo::exists(partialPath) ? QFileInfo(partialPath).size() : -1, kept);
        QCOMPARE(service.lastRequest("/dl/part.deb")->hasHeader("Range"), partial > 0);
    }

    // A server that answers every retry with more of a file it never finishes: however
    // often the download is tried again, its partial file stays within the bound.
    void retriesNeverGrowTheFilePastItsBound() {
        service.route("GET", "/dl/grow.deb", [](const FakeRequest &request) {
            const QByteArray asked = request.header("Range"); // "bytes=<from>-"
            if (asked.isEmpty())
                return FakeResponse::withStatus(200, payload(60000)).resetAfter(30000);
            const qint64 from = asked.mid(6, asked.indexOf('-') - 6).toLongLong();
            return FakeResponse::withStatus(206, payload(60000))
                .header("Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                             QByteArray::number(from + 59999) + '/' +
                                             QByteArray::number(from + 60000))
                .resetAfter(30000);
        });
        const QString partialPath = folder + "grow.deb" + ResumableFileDownload::kPartialSuffix;
        for (int attempt = 1; attempt <= 4; ++attempt) {
            const Transfer t = transfer("/dl/grow.deb");
            QVERIFY(t.failure);
            QVERIFY2(
                t.largest <= kBound && QFileInfo(partialPath).size() <= kBound,
                qPrintable(QStringLiteral("attempt %1: %2 bytes").arg(attempt).arg(t.largest)));
        }
    }

    // Queueing writes no setting: an installer named like one (the saved user name, the
    // skipped update) leaves it alone, and the expected-sum record an earlier version kept
    // for its name goes.
    void queueingWritesNoSetting() {
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        for (const QString name : {"MyUserInfoDataUserName", "NoShowNoticeVersion"}) {
            defaults.setObject("kept", name);
            defaults.setObject("0123456789abcdef", "InstallerMD5/" + name);
            service.route("GET", "/dl/" + name, FakeResponse::bytes(payload(100)));
            Outcome outcome;
            QVERIFY(manager.startDownload(url("/dl/" + name), "fedcba9876543210", folder, {},
                                          outcome.finishCB()));
            QTRY_COMPARE(outcome.finished.size(), 1);
            QCOMPARE(defaults.stringForKey(name), QString("kept"));
            QVERIFY(defaults.objectForKey("InstallerMD5/" + name).isNull());
        }
    }

    // An installer already there is opened again only when it matches this call's sum;
    // an older one of the same name is replaced.
    void existingFileIsComparedWithThisCallsSum() {
        const QByteArray old = payload(1000), fresh = payload(3000);
        QFile f(folder + "App.deb");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        UserDefaults::standardUserDefaults().setObject(Encoding::MD5EncodedString(old),
                                                       "InstallerMD5/App.deb");
        service.route("GET", "/dl/App.deb", FakeResponse::bytes(fresh));

        Outcome outcome;
        QVERIFY(!manager.startDownload(url("/dl/App.deb"),
                                       Encoding::MD5EncodedString(old).toLower(), folder, {},
                                       outcome.finishCB()));
        QCOMPARE(SystemOpener::recordedCalls(),
                 QList<SystemOpener::Call>({{Kind::File, folder + "App.deb"}}));
        QCOMPARE(service.requestCount(), 0);

        SystemOpener::clearRecordedCalls();
        QVERIFY(manager.startDownload(url("/dl/App.deb"), Encoding::MD5EncodedString(fresh), folder,
                                      {}, outcome.finishCB()));
        QTRY_COMPARE(outcome.finished, QList<bool>{true});
        QFile done(folder + "App.deb");
        QVERIFY(done.open(QIODevice::ReadOnly));
        QCOMPARE(done.readAll(), fresh);
    }

    // Progress comes about once a second, also while a nested (modal) loop runs; a
    // pause gives one last progress report and no finish; queueing again resumes with
    // Range from the partial file, starting at the paused fraction.
    void pausedDownloadResumesWithRange() {
        const QByteArray data = payload(120000);
        service.route("GET", "/dl/big.deb", FakeResponse::bytes(data).throttle(40000));
        const QString u = url("/dl/big.deb");
        const QString md5 = Encoding::MD5EncodedString(data);
        Outcome first;
        QVERIFY(manager.startDownload(u, md5, folder, first.progressCB(), first.finishCB()));
        QVERIFY(!manager.startDownload(u, md5, folder)); // already running

        QEventLoop modal;
        QTimer::singleShot(1600, &modal, &QEventLoop::quit);
        modal.exec();
        QVERIFY(first.progress >= 1);
        QVERIFY(first.fractions.last() > 0 && first.fractions.last() < 1);

        const int before = first.progress;
        manager.pauseDownload(u);
        QCOMPARE(first.progress, before + 1);
        const auto paused = manager.getDownloadItemByUrl(u);
        QVERIFY(paused && paused->downloadState() == DownloadFileInfo::Paused);
        const double fraction = paused->downloadPercentage();
        QVERIFY(fraction > 0);
        const qint64 partial = QFileInfo(folder + "big.deb.part").size();
        QVERIFY(partial > 0);

        service.route("GET", "/dl/big.deb", FakeResponse::bytes(data));
        Outcome second;
        QVERIFY(manager.startDownload(u, md5, folder, second.progressCB(), second.finishCB()));
        QCOMPARE(manager.getDownloadItemByUrl(u)->downloadPercentage(), fraction);
        QTRY_COMPARE(second.finished, QList<bool>{true});
        QCOMPARE(first.finished.size(), 0);
        QCOMPARE(service.requests("/dl/big.deb").size(), 2);
        QCOMPARE(service.lastRequest("/dl/big.deb")->header("Range"),
                 "bytes=" + QByteArray::number(partial) + "-");
    }

    // A server that refuses the rest of a dropped answer still serves the whole file.
    void refusedRangeStartsOver() {
        const QByteArray data = payload(60000);
        const QString md5 = Encoding::MD5EncodedString(data);
        service.route("GET", "/dl/r.deb",
                      FakeResponse::bytes(data).truncateAfter(10000).refusingRangeAfterDrop());
        Outcome first;
        QVERIFY(manager.startDownload(url("/dl/r.deb"), md5, folder, {}, first.finishCB()));
        QTRY_COMPARE(first.finished, QList<bool>{false});
        const qint64 partial = QFileInfo(folder + "r.deb.part").size();
        QVERIFY(partial > 0);

        // Qt itself sends a GET again when its connection closes before the answer's head
        // was read (a busy machine sees the head and the close together), so the first
        // download may have asked more than once.
        const auto firstLog = service.requests("/dl/r.deb");
        QVERIFY(!firstLog.isEmpty());
        for (const auto &r : firstLog)
            QVERIFY(!r.hasHeader("Range"));

        service.route("GET", "/dl/r.deb", FakeResponse::bytes(data).refusingRangeAfterDrop());
        Outcome second;
        QVERIFY(manager.startDownload(url("/dl/r.deb"), md5, folder, {}, second.finishCB()));
        QTRY_COMPARE(second.finished, QList<bool>{true});
        const auto log = service.requests("/dl/r.deb").mid(firstLog.size());
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].header("Range"), "bytes=" + QByteArray::number(partial) + "-");
        QVERIFY(!log[1].hasHeader("Range"));
        QCOMPARE(Encoding::MD5EncodedStringOfFile(folder + "r.deb"), md5);
    }

    // A client killed in the middle of an installer download leaves its partial file; the
    // next download of that installer asks only for the rest and ends verified.
    void downloadOfAKilledClientResumesWithRange() {
        const QByteArray data = payload(200000);
        const QString md5 = Encoding::MD5EncodedString(data);
        service.route("GET", "/dl/killed.deb", FakeResponse::bytes(data).throttle(50000));
        QProcess client;
        client.start(ProcessRunner::helperPath("NetworkModel_helper_download"),
                     {url("/dl/killed.deb"), md5});
        QVERIFY(client.waitForStarted());
        const QString partialPath = folder + "killed.deb.part";
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partialPath).size() > 20000, 20000);
        client.kill();
        QVERIFY(client.waitForFinished(10000));
        QCOMPARE(client.readAllStandardOutput(), QByteArray("started\n"));
        const qint64 partial = QFileInfo(partialPath).size();
        QVERIFY(partial > 0 && partial < data.size());

        service.route("GET", "/dl/killed.deb", FakeResponse::bytes(data));
        Outcome outcome;
        QVERIFY(manager.startDownload(url("/dl/killed.deb"), md5, folder, {}, outcome.finishCB()));
        QTRY_COMPARE(outcome.finished, QList<bool>{true});
        const auto log = service.requests("/dl/killed.deb");
        QCOMPARE(log.size(), 2);
        QVERIFY(!log[0].hasHeader("Range"));
        QCOMPARE(log[1].header("Range"), "bytes=" + QByteArray::number(partial) + "-");
        QCOMPARE(Encoding::MD5EncodedStringOfFile(folder + "killed.deb"), md5);
    }

    // Five run at once; a sixth waits and starts as soon as a slot frees.
    void atMostFiveRunAndAWaitingOneStartsWhenASlotFrees() {
        service.routePrefix("GET", "/slow/", FakeResponse::hanging());
        QList<Outcome> outcomes(6);
        for (int i = 0; i < 6; ++i)
            QVERIFY(manager.startDownload(url(QString("/slow/f%1.deb").arg(i)), "x", folder,
                                          outcomes[i].progressCB(), outcomes[i].finishCB()));
        QCOMPARE(manager.downloadingQueue().size(), 5);
        QCOMPARE(manager.waitingQueue().size(), 1);
        QVERIFY(service.waitForRequests("/slow/f4.deb", 1));
        QTest::qWait(100);
        QCOMPARE(service.requestCount(), 5);

        manager.cancelDownload(url("/slow/f0.deb"));
        QCOMPARE(manager.downloadingQueue().size(), 5);
        QVERIFY(manager.waitingQueue().isEmpty());
        QVERIFY(service.waitForRequests("/slow/f5.deb", 1));

        manager.pauseAllDownloadTask();
        QCOMPARE(manager.pauseQueue().size(), 5);
        QTest::qWait(100);
        for (const Outcome &o : outcomes)
            QCOMPARE(o.finished.size(), 0);
    }
};

VYRO_TEST_MAIN_CORE(TestDownloadManager)
#include "tst_downloadmanager.moc"
