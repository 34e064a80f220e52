// Where the template page's jumps into other screens lead: the player tab (a video, or a
// live channel with a camera) and the catalogue page of a library. The application
// installs the handler that reaches those screens; without one these jumps do nothing.
#pragma once

#include <QString>

class TemplateJumpHandler {
public:
    virtual ~TemplateJumpHandler() = default;
    // The video id as decimal text.
    virtual void playVideo(const QString &videoId) = 0;
    virtual void showLibrary(int libId) = 0;
    virtual void playLive(qint64 liveId, qint64 cameraId) = 0;

    // The installed handler (not owned); the default one when none is installed.
    static TemplateJumpHandler *shared();
    static void setShared(TemplateJumpHandler *handler);
};
