// The play-record popover under the top bar's record button.
#pragma once

#include "uikit/CocoaBaseViewController.h"

class PlayRecordViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    // Creates the popover under its button and registers it with the main view.
    static PlayRecordViewController *create();
    // Fills the popover with the newest records.
    void handlerClick();

protected:
    QWidget *loadView() override;
};
