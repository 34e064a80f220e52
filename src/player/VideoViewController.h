// The VOD screen of the player tab (the tab shows it while a video plays).
#pragma once

#include "uikit/CocoaBaseViewController.h"

class VideoViewController : public CocoaBaseViewController {
    Q_OBJECT
};
