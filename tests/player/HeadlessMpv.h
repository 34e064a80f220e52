// Real libmpv with no video or sound output, as the playback tests run it on a machine
// without a screen or a sound card.
#pragma once

#include "player/MpvPlayer.h"

inline MpvPlayer::Options headlessMpvOptions(int networkTimeoutSeconds) {
    MpvPlayer::Options options;
    options.videoOutput = "null";
    options.audioOutput = "null";
    options.networkTimeoutSeconds = networkTimeoutSeconds;
    return options;
}
