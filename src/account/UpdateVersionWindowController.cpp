#include "account/UpdateVersionWindowController.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonData.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/NoticeWindow.h"

namespace {
int g_created = 0;
}

UpdateVersionWindowController *
UpdateVersionWindowController::createWithInfo(const std::shared_ptr<MacJsonData> &info) {
    auto controller = CocoaBaseWindowController::create<UpdateVersionWindowController>();
    controller->m_info = info;
    ++g_created;
    MainWindowAccess::shared()->runModalChildWindow(controller);
    return controller.get();
}

int UpdateVersionWindowController::createdCount() {
    return g_created;
}

QWidget *UpdateVersionWindowController::loadWindow() {
    return new NoticeWindow(QStringLiteral("软件更新"), QStringLiteral("发现新版本"));
}
