// The result window of the user's own update check: "up to date", or the no-network
// notice when it is set before the window runs. A modal child window of the main window.
#pragma once

#include "uikit/CocoaBaseWindowController.h"

#include <QPointer>

#include <QLabel>
#include <QPushButton>

#include <memory>

class UpdateCheckWindowController : public CocoaBaseWindowController {
    Q_OBJECT
public:
    static constexpr const char *kNoNetwork = "当前网络不可用";
    static constexpr const char *kUpToDate = "当前已是最新版本";

    // Creates the window and runs it modally; returns after its close button, handing
    // the controller to the caller.
    static std::shared_ptr<UpdateCheckWindowController> create();
    // The same, with the no-network notice in place before the run starts.
    static std::shared_ptr<UpdateCheckWindowController> createNoNetwork();

    void showNoNetwork();
    void clickClose();

    QLabel *noticeText() const { return m_noticeText; }
    QPushButton *closeBtn() const { return m_closeBtn; }

protected:
    QWidget *loadWindow() override;

private:
    static std::shared_ptr<UpdateCheckWindowController> run(bool noNetwork);
    QPointer<QLabel> m_noticeText;
    QPointer<QPushButton> m_closeBtn;
};
