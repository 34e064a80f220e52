#include "testhooks/HeadlessPlayer.h"

#include "player/MpvPlayer.h"

#include <QString>

void HeadlessPlayer::installFromEnvironment() {
    if (qEnvironmentVariable(kEnvironmentVariable) != QLatin1String("1"))
        return;
    MpvPlayer::Options options = MpvPlayer::defaultOptions();
    options.videoOutput = QStringLiteral("null");
    options.audioOutput = QStringLiteral("null");
    MpvPlayer::setDefaultOptions(options);
}
