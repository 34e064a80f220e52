// What the player views ask of their owner (the VOD playback view or the live screen):
// the control events they turn the bar's buttons into, a seek and a definition.
#pragma once

#include <QtGlobal>

// What a player view asks of its owner through controlEvent.
enum PlayerControlEvent : qint32 {
    PlayerControlEventPlay = 0,
    PlayerControlEventPause = 1,
    PlayerControlEventNext = 3,
    PlayerControlEventLeave = 4,
    PlayerControlEventPanel = 7,
    PlayerControlEventDefinition = 12,
    PlayerControlEventVolume = 13,
};

// Every method is optional: the defaults do nothing, as an owner that does not answer.
class VideoPlayerViewDelegate {
public:
    virtual ~VideoPlayerViewDelegate() = default;

    // The definition picked in the popup, as its definition code.
    virtual void videoQualityButtonTapped(qint32 /*definition*/) {}
    virtual void seekTime(float /*seconds*/) {}
    virtual void controlEvent(qint32 /*event*/) {}
};
