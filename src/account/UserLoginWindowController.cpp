#include "account/UserLoginWindowController.h"

#include "uikit/MainWindowAccess.h"
#include "uikit/NoticeWindow.h"

UserLoginWindowController *UserLoginWindowController::create() {
    auto controller = CocoaBaseWindowController::create<UserLoginWindowController>();
    MainWindowAccess::shared()->runModalChildWindow(controller);
    return controller.get();
}

QWidget *UserLoginWindowController::loadWindow() {
    return new NoticeWindow(QStringLiteral("登录"), QStringLiteral("登录 VyroTV"));
}
