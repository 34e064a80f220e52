/*
 * Picks the player's outputs from an environment variable, changing a copy of the default options
 * so that the remaining ones keep their values.
 */
#include "testhooks/HeadlessPlayer.h"

#include "player/MpvPlayer.h"

#include <QString>

void HeadlessPlayer::installFromEnvironment() {
    const QString mode = qEnvironmentVariable(kEnvironmentVariable);
    const bool headless = mode == QLatin1String("1");
    // Unset or other values leave the defaults alone.
    if (!headless && mode != QLatin1String("silent"))
        return;
    MpvPlayer::Options options = MpvPlayer::defaultOptions();
    if (headless)
        options.videoOutput = QStringLiteral("null");
    options.audioOutput = QStringLiteral("null");
    MpvPlayer::setDefaultOptions(options);
}
