#include "account/UpdateCheckWindowController.h"

#include "uikit/MainWindowAccess.h"
#include "uikit/NoticeWindow.h"

UpdateCheckWindowController *UpdateCheckWindowController::create() {
    return run(false);
}

UpdateCheckWindowController *UpdateCheckWindowController::createNoNetwork() {
    return run(true);
}

UpdateCheckWindowController *UpdateCheckWindowController::run(bool noNetwork) {
    auto controller = CocoaBaseWindowController::create<UpdateCheckWindowController>();
    if (noNetwork)
        controller->showNoNetwork();
    MainWindowAccess::shared()->runModalChildWindow(controller);
    return controller.get();
}

void UpdateCheckWindowController::showNoNetwork() {
    m_notice = QString::fromUtf8(kNoNetwork);
    if (auto *w = qobject_cast<NoticeWindow *>(isWindowLoaded() ? window() : nullptr))
        w->setMessage(m_notice);
}

QWidget *UpdateCheckWindowController::loadWindow() {
    return new NoticeWindow(QStringLiteral("检查更新"), m_notice);
}
