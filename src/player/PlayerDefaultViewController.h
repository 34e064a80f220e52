// The player tab's idle page, shown while nothing plays.
#pragma once

#include "uikit/CocoaBaseViewController.h"

class PlayerDefaultViewController : public CocoaBaseViewController {
    Q_OBJECT
};
