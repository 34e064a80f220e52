// The live screen of the player tab.
#pragma once

#include "uikit/CocoaBaseViewController.h"

class LiveViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    // Plays a live channel's camera.
    void playLiveById(qint64 liveId, qint64 cameraId);
    qint64 liveId() const { return m_liveId; }
    qint64 cameraId() const { return m_cameraId; }

private:
    qint64 m_liveId = 0;
    qint64 m_cameraId = 0;
};
