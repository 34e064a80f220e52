// What the control bars' buttons mean to the player views, what the player views ask of
// their owner (the VOD playback view or the live screen), and the control events they
// turn the buttons into.
#pragma once

#include <QtGlobal>

// Tags the control bars send through controlViewClickButton.
enum ControlButtonTag : qint64 {
    ControlButtonBack = 0,
    ControlButtonPlay = 3,
    ControlButtonNext = 4,
    ControlButtonDefinition = 5,
    ControlButtonVolume = 15,
    ControlButtonStop = 16,
    ControlButtonPanel = 17,
    // A scrub begins: the slider is dragged or an arrow key steps the position.
    ControlButtonScrub = 101,
};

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
