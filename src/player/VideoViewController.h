// The VOD screen of the player tab (the tab shows it while a video plays).
#pragma once

#include "uikit/CocoaBaseViewController.h"

class VideoViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    // Plays a video by its id (decimal text).
    void playVideoById(const QString &videoId);
    QString videoId() const { return m_videoId; }

private:
    QString m_videoId;
};
