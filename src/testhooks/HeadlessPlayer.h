// Plays with no video or sound output when VYROTV_TEST_HEADLESS_PLAYER is "1": a client
// started by a test on a machine without a screen or a sound card still decodes and
// plays its media; "silent" keeps the pictures and leaves out only the sound (no sound
// output is probed, so no sound library is loaded and dropped). Built only into clients made for
// tests (VYRO_TEST_HOOKS).
#pragma once

namespace HeadlessPlayer {
inline constexpr const char *kEnvironmentVariable = "VYROTV_TEST_HEADLESS_PLAYER";
// Call before the first engine is made.
void installFromEnvironment();
} // namespace HeadlessPlayer
