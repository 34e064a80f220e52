// Short media clips for the player tests, made with ffmpeg at test time: a moving
// test pattern with a tone, H.264/AAC in MP4 with the index up front (faststart), and
// the same cut into MPEG-TS segments for live streams.
#pragma once

#include <QString>

class MediaFixtures {
public:
    // Writes the clip to `path` (atomically). False when ffmpeg is missing or fails.
    static bool makeClip(const QString &path, double seconds, int width, int height);
    // A clip kept in $VYRO_TEST_BINARY_DIR/media and made only once per build folder,
    // so many tests share it. Empty when it cannot be made.
    static QString clip(double seconds = 2.0, int width = 320, int height = 240);
    // A folder of `count` MPEG-TS segments of `segmentSeconds` whole seconds each
    // ("seg0.ts" ...) cut from one continuous pattern with a tone, for live streams made
    // of them (FakeLiveStream). Kept beside the clips and made only once per build
    // folder. Empty when it cannot be made.
    static QString liveSegments(int count = 30, int segmentSeconds = 2, int width = 320,
                                int height = 240);
    static QString lastError();
};
