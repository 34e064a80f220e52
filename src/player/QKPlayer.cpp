#include "player/QKPlayer.h"

#include <cmath>

void QKPlayer::seekToTimeInSeconds(float seconds, std::function<void(bool)> completion) {
    // Whole seconds cut toward zero, as the resume position is: 12.7 s seeks to 12 s.
    seekExactly(std::trunc(double(seconds)), std::move(completion));
}

void QKPlayer::whenStarted(QObject *context, std::function<void()> done) {
    QMetaObject::invokeMethod(
        context, [done = std::move(done)] { done(); }, Qt::QueuedConnection);
}
