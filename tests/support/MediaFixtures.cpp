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
    height &= ~1;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Tests run in parallel: write a private file and rename it over the target, so
    // no reader ever sees half a clip.
    const QString partial =
        path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    const QString duration = QString::number(seconds, 'f', 3);
    const QStringList arguments = {
        "-nostdin",
        "-hide_banner",
        "-loglevel",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3")
            .arg(width)
            .arg(height)
            .arg(duration),
        "-f",
        "lavfi",
        "-i",
        QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(duration),
        "-c:v",
        "libx264",
        "-preset",
        "ultrafast",
        "-pix_fmt",
        "yuv420p",
        "-g",
        "25",
        "-c:a",
        "aac",
        "-b:a",
        "64k",
        "-shortest",
        "-movflags",
        "+faststart",
        "-f",
        "mp4",
        partial,
    };
    const ProcessResult result = ProcessRunner(ffmpeg).run(arguments, kFfmpegTimeoutMs);
    if (!result.ok() || QFileInfo(partial).size() == 0) {
        setError(QString::fromLocal8Bit(result.err));
        QFile::remove(partial);
        return false;
    }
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
    if (QFileInfo(path).size() > 0)
        return path;
    return makeClip(path, seconds, width, height) ? path : QString();
}
