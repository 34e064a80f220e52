// The help message window: a modal child window of the main window in which the user
// writes a message to the service.
#pragma once

#include "uikit/CocoaBaseWindowController.h"

class SuggestionWindowController : public CocoaBaseWindowController {
    Q_OBJECT
public:
    // Creates the window, runs it modally and returns after it was closed.
    static SuggestionWindowController *create();

protected:
    QWidget *loadWindow() override;
};
