// What a player view shows in place of a picture, in words a test compares: "spinner"
// while it loads, "notice <code>" once its owner gave the video up, "" for neither (and
// both joined by "+", which must never be).
#pragma once

#include "player/PlaybackFailureNotice.h"

#include "uikit/ProgressIndicatorViews.h"

#include <QStringList>

template <class PlayerView> QString playbackLook(const PlayerView &view) {
    QStringList parts;
    if (ProgressIndicatorViews::isExistDVOProgressIndicator(view.controlView()))
        parts << QStringLiteral("spinner");
    if (const PlaybackFailureNotice *notice = view.playbackFailureNotice())
        parts << QStringLiteral("notice %1").arg(notice->code());
    return parts.join(QLatin1Char('+'));
}
