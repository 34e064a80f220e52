// Verifying a finished installer while the windows keep painting: a file of 500 MB (or
// the size given in MB) is checked against its MD5 the way a finished download is, while a
// 1 ms timer measures how long the event loop goes without running. Prints the longest
// stall (target under 50 ms) beside the time the same checksum takes on the main thread,
// which is how long a verification there would freeze the forced-update window.
//   scenario_verify [size-in-MB]
// The file is read from the page cache both times (it was just written).
#include "BaseKit/utils/Encoding.h"
#include "NetworkModel/DownloadFileInfo.h"
#include "platform/SystemOpener.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Pseudo-random bytes, so the file is not a run of zeros that a file system keeps sparse.
bool writeFile(const QString &path, qint64 megabytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(4 << 20, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ULL;
    for (qint64 written = 0; written < megabytes << 20; written += block.size()) {
        auto *words = reinterpret_cast<quint64 *>(block.data());
        for (qsizetype i = 0; i < block.size() / qsizetype(sizeof(quint64)); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            words[i] = state;
        }
        if (file.write(block) != block.size())
            return false;
    }
    return file.flush();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 500;
    if (megabytes <= 0) {
        std::fprintf(stderr, "usage: scenario_verify [size-in-MB]\n");
        return 64;
    }
    SystemOpener::setRecording(true); // a verified file is "opened" without a desktop

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Setup.deb"));
    if (!dir.isValid() || !writeFile(path, megabytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    const QString expected = Encoding::MD5EncodedStringOfFile(path);
    const double blockingMs = clock.nsecsElapsed() / 1e6;

    auto task = std::make_shared<DownloadFileInfo>(QStringLiteral("http://127.0.0.1/Setup.deb"));
    task->setDownloadDestinationPath(path);
    task->setMd5Str(expected);
    bool verified = false;
    double verifyMs = 0;
    task->setDownloadFinishCB([&](DownloadFileInfo *, bool success) {
        verified = success;
        verifyMs = clock.nsecsElapsed() / 1e6;
        app.quit();
    });

    // The longest time between two ticks, beyond the tick interval itself.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer sinceTick;
    double longestStallMs = 0;
    qint64 ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, sinceTick.nsecsElapsed() / 1e6 - 1.0);
        sinceTick.restart();
        ++ticks;
    });
    QTimer::singleShot(20, [&] {
        clock.restart();
        task->handlerDownloadSuccess();
    });
    sinceTick.start();
    ticker.start();
    app.exec();

    std::printf("file: %lld MB\n", static_cast<long long>(megabytes));
    std::printf("checksum on the main thread: %.0f ms (the event loop stalls that long)\n",
                blockingMs);
    std::printf("verification with the event loop running: %.0f ms, %s\n", verifyMs,
                verified ? "verified" : "NOT verified");
    std::printf("longest event-loop stall: %.1f ms over %lld ticks (target < 50 ms)\n",
                longestStallMs, static_cast<long long>(ticks));
    return verified ? 0 : 1;
}
