// The update window: offers a newer version (optional or forced) for an update-check
// answer; a modal child window of the main window.
#pragma once

#include "uikit/CocoaBaseWindowController.h"

#include <memory>

class MacJsonData;

class UpdateVersionWindowController : public CocoaBaseWindowController {
    Q_OBJECT
public:
    // Creates the window for the answer, runs it modally and returns after it was closed.
    static UpdateVersionWindowController *createWithInfo(const std::shared_ptr<MacJsonData> &info);
    static int createdCount();

    std::shared_ptr<MacJsonData> info() const { return m_info; }

protected:
    QWidget *loadWindow() override;

private:
    std::shared_ptr<MacJsonData> m_info;
};
