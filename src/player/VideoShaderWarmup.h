// The GL driver's compiled video shaders, made ready in a process of their own.
//
// A software GL driver compiles the shaders the media core draws a video with when the
// first frame of a process's first video is drawn: some 200 ms between a click and its
// picture (bench/scenario_posterplay). The driver keeps what it compiled in a cache on disk,
// keyed by the shaders' source, so another process that draws with the same shaders takes
// them from there: a first video after a warm cache starts in some 40 ms.
//
// So once the window is up, a helper (the client's own program started again with
// kArgument, at the lowest priority) draws one black frame of the kind the service's videos
// are (8-bit 4:2:0, 1280x720) through a media core made as the client makes its cores, into
// a frame buffer made as the video's view makes its own, and ends. The client's process loads
// no GL driver and no media library for it, so what it holds at rest stays as it was. The
// helper leaves a stamp in the client's cache folder naming the GL driver's and the media
// library's files as they were (size, time of change); a client that finds them unchanged
// starts no helper.
#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QProcess;

namespace VideoShaderWarmup {
// The argument that makes the client's program the helper.
constexpr char kArgument[] = "--warm-video-shaders";
// The helper ends by itself after this long, drawn or not.
constexpr int kHelperLimitMs = 20000;
// The stamp's file name, in the cache folder.
constexpr char kStampName[] = "video-shaders";

// The helper's program and arguments (the client: its own program and kArgument), which
// startAside then starts once. Nothing is started while none is set.
void setHelper(const QString &program, const QStringList &arguments);
// The helper is the running program with kArgument (what the client sets).
void setHelperToThisProgram();

// Starts the helper set, once, under X11 only (the display the driver draws on), unless
// the stamp is current, at the lowest priority, and returns at once. The helper is killed when
// `owner` goes, or when the client's process ends; what it prints goes nowhere.
void startAside(QObject *owner);
// The helper started and still running or not yet reaped; null otherwise (for tests).
QProcess *runningHelper();

// The helper's whole life, from its program's main: makes its own application object,
// draws the frame and stamps it. 0 once drawn (or on a platform other than X11); 1 when it
// could not draw, and nothing is stamped then.
int helperMain(int argc, char **argv);
} // namespace VideoShaderWarmup
