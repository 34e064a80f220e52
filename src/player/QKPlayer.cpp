#include "player/QKPlayer.h"

#include <cmath>

void QKPlayer::seekToTimeInSeconds(float seconds, std::function<void(bool)> completion) {
    // Whole seconds, the nearest one, as a time of timescale 1 made from seconds.
    seekExactly(std::round(double(seconds)), std::move(completion));
}
