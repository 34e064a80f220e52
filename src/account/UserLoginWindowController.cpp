#include "account/UserLoginWindowController.h"

#include "app/MainWindowController.h"
#include "app/NoticeWindow.h"

UserLoginWindowController *UserLoginWindowController::create() {
    auto controller = CocoaBaseWindowController::create<UserLoginWindowController>();
    MainWindowController::singleton()->runModalChildWindow(controller);
    return controller.get();
}

QWidget *UserLoginWindowController::loadWindow() {
    return new NoticeWindow(QStringLiteral("登录"), QStringLiteral("登录 VyroTV"));
}
