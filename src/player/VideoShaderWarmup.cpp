#include "player/VideoShaderWarmup.h"

#include "platform/GraphicsDriver.h"
#include "player/MpvPlayer.h"
#include "player/QKPlayerObserver.h"
#include "player/QKPlayerRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <clocale>
#include <csignal>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
QString gProgram;
QStringList gArguments;
// A start is due: the helper was set and has not been started since.
bool gDue = false;
QPointer<QProcess> gHelper;

// The frame drawn: the size of the service's common definition, and the window's video area
// at the client's first size.
constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 720;
constexpr int kTargetWidth = 1280;
constexpr int kTargetHeight = 800;

bool isX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// One black 8-bit 4:2:0 frame, limited range, chroma sited as MPEG-2 and H.264 site it, as
// a YUV4MPEG2 file the media core reads with no codec of its own.
bool writeBlackFrame(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray data = QByteArrayLiteral("YUV4MPEG2 W") + QByteArray::number(kFrameWidth) + " H" +
                      QByteArray::number(kFrameHeight) + " F25:1 Ip A1:1 C420mpeg2\nFRAME\n";
    const int luma = kFrameWidth * kFrameHeight;
    data.append(QByteArray(luma, char(16)));
    data.append(QByteArray(luma / 2, char(128)));
    return file.write(data) == data.size();
}

// The libraries whose change changes what the driver compiles for the frame: the GL
// driver's (its own, its compiler's, its dispatch's) and the media library's.
bool isDrawingLibrary(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String("libmpv.")) || name.contains(QLatin1String("_dri.")) ||
           name.startsWith(QLatin1String("libgallium")) ||
           name.startsWith(QLatin1String("libLLVM")) || name.startsWith(QLatin1String("libGLX_")) ||
           name.startsWith(QLatin1String("libglapi."));
}
bool isMediaLibrary(const QString &path) {
    return QFileInfo(path).fileName().startsWith(QLatin1String("libmpv."));
}

// A library's line of the stamp: its file as the loader names it, its size and the time it
// was last changed.
QByteArray stampLine(const QString &path) {
    const QFileInfo file(path);
    return QFile::encodeName(path) + '\t' + QByteArray::number(file.size()) + '\t' +
           QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + '\n';
}

// What the frame was drawn with, once drawn: a line for each drawing library loaded.
QByteArray drawnWith() {
    QByteArray with;
    for (const std::string &name : GraphicsDriver::loadedLibraries()) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(name));
        if (isDrawingLibrary(path))
            with += stampLine(path);
    }
    return with;
}

// At most this much of a stamp is read.
constexpr qint64 kStampLimit = 64 * 1024;

QString stampPath() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/') +
           QLatin1String(VideoShaderWarmup::kStampName);
}

// The stamp names the media library and a GL driver, each file as it was when the frame was
// drawn: the driver's cache holds the frame's shaders still (a stamp cut short, or changed
// by hand, reads as not current).
bool stampIsCurrent() {
    QFile stamp(stampPath());
    if (!stamp.open(QIODevice::ReadOnly) || stamp.size() > kStampLimit)
        return false;
    bool media = false;
    bool driver = false;
    for (const QByteArray &line : stamp.read(kStampLimit).split('\n')) {
        if (line.isEmpty())
            continue;
        const QString path = QFile::decodeName(line.left(qMax(0, int(line.indexOf('\t')))));
        if (path.isEmpty() || !isDrawingLibrary(path) || stampLine(path) != line + '\n')
            return false;
        media = media || isMediaLibrary(path);
        driver = driver || !isMediaLibrary(path);
    }
    return media && driver;
}

// Only a failure to load ends the wait early.
class LoadWatch : public QKPlayerObserver {
public:
    bool failed = false;
    void playerAssetDidLoad(const QUrl &, double) override {}
    void playerAssetDidFail(const QUrl &, const QString &) override { failed = true; }
    void playerItemStatusDidChange() override {}
    void playerStatusDidChange() override {}
    void playerBufferEmptyDidChange() override {}
    void playerLikelyToKeepUpDidChange() override {}
    void playerPeriodicTime(double) override {}
    void playerItemDidPlayToEnd() override {}
    void playerItemDidFailToPlayToEnd(const QString &) override { failed = true; }
};

void *procAddress(void *, const char *name) {
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// Draws the frame with a core made as the client makes its own, into a frame buffer made as
// the video's view makes its own; true once the core's frame was drawn. The context is
// current.
bool drawFrame(MpvPlayer &core, const QString &framePath) {
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    QOpenGLFramebufferObject target(QSize(kTargetWidth, kTargetHeight), format);
    if (!target.isValid())
        return false;
    std::unique_ptr<QKPlayerRenderer> renderer = core.createRenderer(&procAddress, nullptr);
    if (!renderer)
        return false;
    std::atomic<bool> update{false};
    renderer->setUpdateCallback([&update] { update = true; });
    LoadWatch watch;
    core.setObserver(&watch);
    core.openAsset(QUrl::fromLocalFile(framePath), 0);
    // Until drawn or failed: a core that never draws is ended by the helper's alarm.
    bool drawn = false;
    while (!drawn && !watch.failed) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (update.exchange(false))
            drawn = renderer->render(target.handle(), kTargetWidth, kTargetHeight);
        else
            QThread::msleep(2);
    }
    if (drawn)
        QOpenGLContext::currentContext()->functions()->glFinish();
    core.setObserver(nullptr);
    renderer.reset();
    return drawn;
}
} // namespace

void VideoShaderWarmup::setHelper(const QString &program, const QStringList &arguments) {
    gProgram = program;
    gArguments = arguments;
    gDue = !program.isEmpty();
}

void VideoShaderWarmup::setHelperToThisProgram() {
    setHelper(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kArgument)});
}

void VideoShaderWarmup::startAside(QObject *owner) {
    if (!gDue || !owner || !isX11())
        return;
    gDue = false;
    if (stampIsCurrent())
        return;
    auto *process = new QProcess(owner);
    process->setProgram(gProgram);
    process->setArguments(gArguments);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setChildProcessModifier([] {
        // In the child, between fork and exec: system calls only.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpriority(PRIO_PROCESS, 0, 19);
    });
    // Ended before its owner deletes it with the rest of its children.
    QObject::connect(owner, &QObject::destroyed, process, [process] {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError e) {
                         if (e == QProcess::FailedToStart)
                             process->deleteLater();
                     });
    gHelper = process;
    process->start();
}

QProcess *VideoShaderWarmup::runningHelper() {
    return gHelper.data();
}

int VideoShaderWarmup::helperMain(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    // The client's name, so the cache folder is the client's.
    QCoreApplication::setApplicationName(QStringLiteral("VyroTV"));
    // The media core reads numbers in the "C" way.
    std::setlocale(LC_NUMERIC, "C");
    if (!isX11())
        return 0;
    // A driver or core that hangs does not keep the helper: the alarm's signal ends it.
    ::alarm(unsigned(kHelperLimitMs / 1000));
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return 1;
    QTemporaryDir folder;
    const QString framePath = folder.filePath(QStringLiteral("black.y4m"));
    if (!folder.isValid() || !writeBlackFrame(framePath))
        return 1;
    MpvPlayer core;
    if (!drawFrame(core, framePath))
        return 1;
    const QByteArray with = drawnWith();
    QDir().mkpath(QFileInfo(stampPath()).path());
    QSaveFile out(stampPath());
    if (out.open(QIODevice::WriteOnly) && out.write(with) == with.size())
        out.commit();
    return 0;
}
