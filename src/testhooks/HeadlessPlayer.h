// Lets a test's client decode and play its media on a machine without a screen or a sound
// card (VYROTV_TEST_HEADLESS_PLAYER). Built only into clients made for tests (VYRO_TEST_HOOKS).
#pragma once

namespace HeadlessPlayer {
inline constexpr const char *kEnvironmentVariable = "VYROTV_TEST_HEADLESS_PLAYER";
// "1": no video or sound output; "silent": the pictures without sound, no sound output
// probed (so no sound library is loaded). Call before the first engine is made.
void installFromEnvironment();
} // namespace HeadlessPlayer
