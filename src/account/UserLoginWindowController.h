// The login window: a modal child window of the main window.
#pragma once

#include "uikit/CocoaBaseWindowController.h"

class UserLoginWindowController : public CocoaBaseWindowController {
    Q_OBJECT
public:
    // Creates the window, runs it modally and returns after its run ended.
    static UserLoginWindowController *create();

protected:
    QWidget *loadWindow() override;
};
