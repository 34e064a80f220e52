// The live screen of the player tab.
#pragma once

#include "uikit/CocoaBaseViewController.h"

class LiveViewController : public CocoaBaseViewController {
    Q_OBJECT
};
