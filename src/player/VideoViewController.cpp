#include "player/VideoViewController.h"

void VideoViewController::playVideoById(const QString &videoId) {
    m_videoId = videoId;
}
