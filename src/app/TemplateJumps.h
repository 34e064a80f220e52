// The template page's jumps into the other screens, through the main window controller:
// the player tab for videos and live channels (top bar switched to play), the home
// page's catalogue slot for libraries.
#pragma once

#include "browse/TemplateJumpHandler.h"

class TemplateJumps : public TemplateJumpHandler {
public:
    static TemplateJumps &shared();

    void playVideo(const QString &videoId) override;
    void showLibrary(int libId) override;
    void playLive(qint64 liveId, qint64 cameraId) override;
};
