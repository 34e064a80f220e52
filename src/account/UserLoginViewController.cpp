#include "account/UserLoginViewController.h"

#include "uikit/MainWindowAccess.h"

namespace {
constexpr QSize kPopoverSize(260, 160);
}

UserLoginViewController *UserLoginViewController::create() {
    MainWindowAccess *access = MainWindowAccess::shared();
    CocoaBaseViewController *main = access->mainViewController();
    QWidget *button = access->userCenterBtn();
    if (!main || !button)
        return nullptr;
    auto popover = CocoaBaseViewController::create<UserLoginViewController>();
    QWidget *mainView = main->view();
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

void UserLoginViewController::clickShow() {}

QWidget *UserLoginViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("UserLoginViewController"));
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    return view;
}
