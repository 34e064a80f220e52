#include "player/LiveViewController.h"

void LiveViewController::playLiveById(qint64 liveId, qint64 cameraId) {
    m_liveId = liveId;
    m_cameraId = cameraId;
}
