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

protected:
    QWidget *loadView() override;
};
