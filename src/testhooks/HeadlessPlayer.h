// Plays with no video or sound output when VYROTV_TEST_HEADLESS_PLAYER is "1": a client
// started by a test on a machine without a screen or a sound card still decodes and
// plays its media. Built only into clients made for tests (VYRO_TEST_HOOKS).
#pragma once

namespace HeadlessPlayer {
inline constexpr const char *kEnvironmentVariable = "VYROTV_TEST_HEADLESS_PLAYER";
// Call before the first engine is made.
void installFromEnvironment();
} // namespace HeadlessPlayer
