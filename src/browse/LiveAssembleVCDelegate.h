// What the camera panel tells the live screen: a camera was chosen, or the retract button
// asks for the panel to be slid out. Both optional.
#pragma once

#include <QtGlobal>

class LiveAssembleViewController;

class LiveAssembleVCDelegate {
public:
    virtual ~LiveAssembleVCDelegate() = default;
    virtual void switchVideo(LiveAssembleViewController *, qint64 /*liveId*/, qint64 /*cameraId*/) {
    }
    virtual void assembleDidRetract(LiveAssembleViewController *) {}
};
