#include "account/PlayRecordViewController.h"

#include "app/MainViewController.h"
#include "app/MainWindowController.h"
#include "app/TopViewController.h"
#include "uikit/BaseButton.h"

namespace {
constexpr QSize kPopoverSize(260, 160);
}

PlayRecordViewController *PlayRecordViewController::create() {
    MainWindowController *mwc = MainWindowController::singleton();
    MainViewController *main = mwc->mainViewController();
    TopViewController *top = mwc->topViewController();
    if (!main || !top || !top->playRecordBtn())
        return nullptr;
    auto popover = CocoaBaseViewController::create<PlayRecordViewController>();
    QWidget *mainView = main->view();
    QWidget *button = top->playRecordBtn();
    QWidget *view = popover->view();
    view->setParent(mainView);
    const QPoint below = button->mapTo(mainView, QPoint(button->width() / 2, button->height()));
    view->setGeometry(
        QRect(QPoint(below.x() - kPopoverSize.width() / 2, below.y() + 4), kPopoverSize));
    view->raise();
    view->show();
    main->addChildVC(popover);
    return popover.get();
}

void PlayRecordViewController::handlerClick() {}

QWidget *PlayRecordViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("PlayRecordViewController"));
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    return view;
}
