// The computer's output volume, 0 (silent) to 1 (full): the sound server's default sink. Each
// call waits for the server at most its time-out, so a hung server never freezes the caller.
#pragma once

class SystemVolume {
public:
    static constexpr int kDefaultTimeoutMs = 400;

    // The loudest channel of the default sink, clamped to 0..1; 0 without a server, a sink or
    // an answer in time.
    static float outputVolume(int timeoutMs = kDefaultTimeoutMs);
    // Scales every channel of the default sink so the loudest becomes `volume` (clamped to
    // 0..1) and the balance between channels stays. Answers whether the server confirmed.
    static bool setOutputVolume(float volume, int timeoutMs = kDefaultTimeoutMs);
};
