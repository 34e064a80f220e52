// Pieces the benchmark and scenario programs share: figures, waits, memory, and the
// video a fake service serves through the client's source and CDN-dispatch answers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class FakeService;
struct FakeRequest;

namespace bench {

// The middle value (the upper one of the two middles); -1 for none.
double median(std::vector<double> values);

// The resident memory of this process in KiB; 0 when it cannot be read.
long residentKiB();

// "uptime" as the machine says it (its load), to print beside timed figures.
QByteArray uptime();

// Runs the event loop until `done` holds, for `timeoutMs` at most; whether it holds.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);

// Waits as the client's own event loop does: asleep until an event comes, which is handled
// at once (QTest::qWaitFor sleeps 10 ms whenever nothing is pending, which a request on
// loopback pays again and again); whether `done` held within `timeoutMs`.
bool waitInEventLoop(const std::function<bool()> &done, int timeoutMs = 10000);

// Makes the ten-second 1280x720 clip the playback figures use in `folder`: its path, or
// empty after printing why it could not be made.
QString makeClip720(const QString &folder);

// Makes `service` answer the video source request ("v2/video/getSource", any video id)
// with one definition whose CDN dispatch ("/dispatch/...") gives the stream URL of
// `clipPath`, served with byte ranges as "/media/<file name>". `service` must be
// started. Returns the stream URL the dispatch answers (the client's track adds its own
// query items to it). `seen`, when given, is told of each of these requests as it arrives,
// on the service's thread.
QUrl serveVideo(FakeService &service, const QString &clipPath, const QString &videoName,
                std::function<void(const FakeRequest &)> seen = {});

} // namespace bench
