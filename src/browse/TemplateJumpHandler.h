// Where the template page's jumps lead: the player tab (a video, or a live channel with
// a camera), the catalogue page of a library, and the desktop's browser. The application
// installs the handler that reaches those screens; without one only web pages open.
#pragma once

#include <QString>
#include <QUrl>

class TemplateJumpHandler {
public:
    virtual ~TemplateJumpHandler() = default;
    // The video id as decimal text.
    virtual void playVideo(const QString &videoId) = 0;
    virtual void showLibrary(int libId) = 0;
    virtual void playLive(qint64 liveId, qint64 cameraId) = 0;
    // Called with http and https addresses only.
    virtual void openURL(const QUrl &url) = 0;

    // The installed handler (not owned); the default one when none is installed.
    static TemplateJumpHandler *shared();
    static void setShared(TemplateJumpHandler *handler);
};
