// The signed-in user's popover under the top bar's user button.
#pragma once

#include "uikit/CocoaBaseViewController.h"

class UserLoginViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    // Creates the popover under its button and registers it with the main view.
    static UserLoginViewController *create();
    // Shows the user's nickname and avatar when somebody is signed in.
    void clickShow();

protected:
    QWidget *loadView() override;
};
