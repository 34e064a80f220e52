#include "app/SuggestionWindowController.h"

#include "app/MainWindowController.h"
#include "uikit/NoticeWindow.h"

SuggestionWindowController *SuggestionWindowController::create() {
    auto controller = CocoaBaseWindowController::create<SuggestionWindowController>();
    MainWindowController::singleton()->runModalChildWindow(controller);
    return controller.get();
}

QWidget *SuggestionWindowController::loadWindow() {
    return new NoticeWindow(QStringLiteral("帮助与反馈"),
                            QStringLiteral("欢迎告诉我们您的意见和建议。"));
}
