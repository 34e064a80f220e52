/*
 * Runs ffmpeg to make a clip or a folder of segments from generated picture and sound, and keeps
 * the results on disk under names built from their parameters. clip and liveSegments first look
 * for a finished result and encode only when there is none. Output goes to a name carrying the
 * process id and is renamed into place once complete, so a later call can rely on what it finds
 * under the final name. Failures leave a text in a mutex-guarded string that lastError reads.
 */
#include "MediaFixtures.h"

#include "ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int kFfmpegTimeoutMs = 120000;

QMutex &errorMutex() {
    static QMutex mutex;
    return mutex;
}

// Success does not clear this text, so it is worth reading only after a call that failed.
QString &errorText() {
    static QString text;
    return text;
}

void setError(const QString &text) {
    QMutexLocker lock(&errorMutex());
    errorText() = text;
}

} // namespace

QString MediaFixtures::lastError() {
    QMutexLocker lock(&errorMutex());
    return errorText();
}

namespace {

QStringList patternInputs(double seconds, int width, int height) {
    const QString duration = QString::number(seconds, 'f', 3);
    return {
        "-f",
        "lavfi",
        "-i",
        QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3").arg(width).arg(height).arg(duration),
        "-f",
        "lavfi",
        "-i",
        QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(duration),
    };
}

// At the pattern's 25 frames a second, -g 25 allows at most one second between key frames.
const QStringList kH264Aac = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                              "-g",   "25",      "-c:a",    "aac",       "-b:a",     "64k"};

} // namespace

bool MediaFixtures::makeClip(const QString &path, double seconds, int width, int height) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        setError(QStringLiteral("ffmpeg not found"));
        return false;
    }
    if (seconds <= 0 || width < 2 || height < 2) {
        setError(QStringLiteral("bad clip size"));
        return false;
    }
    // H.264 in 4:2:0 wants even sizes.
    width &= ~1;
    // 321x241 becomes 320x240; the check for at least 2 above keeps either side from reaching
    // zero.
    height &= ~1;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Tests run in parallel: write a private file and rename it over the target, so
    // no reader ever sees half a clip.
    const QString partial =
        path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    // The container is named with -f mp4 because ffmpeg cannot tell it from a name ending in
    // .part.
    const QStringList arguments =
        QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} +
        patternInputs(seconds, width, height) + kH264Aac +
        QStringList{"-shortest", "-movflags", "+faststart", "-f", "mp4", partial};
    const ProcessResult result = ProcessRunner(ffmpeg).run(arguments, kFfmpegTimeoutMs);
    if (!result.ok() || QFileInfo(partial).size() == 0) {
        setError(QString::fromLocal8Bit(result.err));
        QFile::remove(partial);
        return false;
    }
    // std::rename replaces an existing target in one step, where QFile::rename would refuse to
    // overwrite it.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) !=
        0) {
        setError(QStringLiteral("cannot rename %1").arg(partial));
        QFile::remove(partial);
        return false;
    }
    return true;
}

QString MediaFixtures::clip(double seconds, int width, int height) {
    const QString path = ProcessRunner::binaryDir() + QStringLiteral("/media/clip_%1s_%2x%3.mp4")
                                                          .arg(QString::number(seconds, 'f', 2))
                                                          .arg(width)
                                                          .arg(height);
    // A missing file has size 0, so one test covers both absent and empty; a hit needs no ffmpeg.
    if (QFileInfo(path).size() > 0)
        return path;
    return makeClip(path, seconds, width, height) ? path : QString();
}

QString MediaFixtures::liveSegments(int count, int segmentSeconds, int width, int height) {
    const QString folder = ProcessRunner::binaryDir() + QStringLiteral("/media/live_%1x%2s_%3x%4")
                                                            .arg(count)
                                                            .arg(segmentSeconds)
                                                            .arg(width & ~1)
                                                            .arg(height & ~1);
    // Segments count from 0: with 30 of them the last is seg29.ts, whose presence stands for the
    // whole set.
    const QString last = QStringLiteral("/seg%1.ts").arg(count - 1);
    if (QFileInfo(folder + last).size() > 0)
        return folder;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        setError(QStringLiteral("ffmpeg not found"));
        return {};
    }
    if (count < 1 || segmentSeconds < 1 || width < 2 || height < 2) {
        setError(QStringLiteral("bad segment size"));
        return {};
    }
    // Made in a private folder renamed into place, so parallel tests never see half of it.
    const QString partial =
        folder + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    // A folder left under the same process id by an earlier run would mix its old segments with
    // the new ones.
    QDir(partial).removeRecursively();
    QDir().mkpath(partial);
    // A key frame every second, so every segment is cut at its whole length.
    const QStringList arguments =
        QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} +
        patternInputs(double(count) * segmentSeconds, width & ~1, height & ~1) + kH264Aac +
        QStringList{"-sc_threshold",
                    "0",
                    "-shortest",
                    "-f",
                    "segment",
                    "-segment_time",
                    QString::number(segmentSeconds),
                    "-segment_format",
                    "mpegts",
                    "-reset_timestamps",
                    "0",
                    partial + QStringLiteral("/seg%d.ts")};
    const ProcessResult result = ProcessRunner(ffmpeg).run(arguments, kFfmpegTimeoutMs);
    // Fewer segments than asked for leave the last one absent even when ffmpeg succeeds, hence the
    // two error texts.
    if (!result.ok() || QFileInfo(partial + last).size() == 0) {
        setError(result.ok() ? QStringLiteral("ffmpeg made too few segments")
                             : QString::fromLocal8Bit(result.err));
        QDir(partial).removeRecursively();
        return {};
    }
    // Another process may have got there first; its folder is as good as this one.
    if (std::rename(QFile::encodeName(partial).constData(),
                    QFile::encodeName(folder).constData()) != 0)
        QDir(partial).removeRecursively();
    // Decided by what now stands under the final name, so losing the race to another process still
    // returns the folder.
    return QFileInfo(folder + last).size() > 0 ? folder : QString();
}
