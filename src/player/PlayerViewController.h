// The player tab: page 1 of the page switcher. Its first child controller is the screen
// it shows (the VOD screen, the live screen or the idle page).
#pragma once

#include "uikit/CocoaBaseViewController.h"

class VideoViewController;
class LiveViewController;
class PlayerDefaultViewController;

class PlayerViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    // The current screen when it is of that kind, else nullptr.
    VideoViewController *videoViewController() const;
    PlayerDefaultViewController *playerDefaultViewController() const;
    LiveViewController *liveViewController() const;

    // Plays a video (its id as decimal text) or a live channel's camera. Until the
    // playback screens exist the tab only remembers what it was asked to play.
    void switchVideoViewController(const QString &videoId);
    void switchLiveViewController(qint64 liveId, qint64 cameraId);
    QString requestedVideoId() const { return m_requestedVideoId; }
    std::pair<qint64, qint64> requestedLive() const { return m_requestedLive; }

protected:
    QWidget *loadView() override;

private:
    QString m_requestedVideoId;
    std::pair<qint64, qint64> m_requestedLive{-1, -1};
};
