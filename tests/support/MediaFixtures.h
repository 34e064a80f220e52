// Short media clips for the player tests, made with ffmpeg at test time: a moving
// test pattern with a tone, H.264/AAC in MP4 with the index up front (faststart).
#pragma once

#include <QString>

class MediaFixtures {
public:
    // Writes the clip to `path` (atomically). False when ffmpeg is missing or fails.
    static bool makeClip(const QString &path, double seconds, int width, int height);
    // A clip kept in $VYRO_TEST_BINARY_DIR/media and made only once per build folder,
    // so many tests share it. Empty when it cannot be made.
    static QString clip(double seconds = 2.0, int width = 320, int height = 240);
    static QString lastError();
};
