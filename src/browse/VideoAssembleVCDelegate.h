// What the related-video panel tells the VOD screen: an entry was chosen, or the retract
// button asks for the panel to be slid out. Both optional.
#pragma once

#include <QString>

class VideoAssembleViewController;

class VideoAssembleVCDelegate {
public:
    virtual ~VideoAssembleVCDelegate() = default;
    virtual void switchVideo(VideoAssembleViewController *, const QString & /*videoId*/) {}
    virtual void assembleDidRetract(VideoAssembleViewController *) {}
};
