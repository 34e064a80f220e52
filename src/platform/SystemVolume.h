// The computer's output volume, 0 (silent) to 1 (full): the default sink of the sound
// server. Every call talks to the server synchronously but within a time budget, so a
// sound server that hangs costs the caller at most that budget and never freezes it.
// Without a server, a sink or an answer in time the volume reads 0 and setting it does
// nothing.
#pragma once

class SystemVolume {
public:
    static constexpr int kDefaultTimeoutMs = 400;

    // The loudest channel of the default sink, clamped to 0..1.
    static float outputVolume(int timeoutMs = kDefaultTimeoutMs);
    // Scales every channel of the default sink so the loudest becomes `volume` (clamped to
    // 0..1) and the balance between channels stays. Answers whether the server confirmed.
    static bool setOutputVolume(float volume, int timeoutMs = kDefaultTimeoutMs);
};
