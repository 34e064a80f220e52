/*
 * Builds the top bar and routes its clicks to the controllers that own pages, popovers and
 * windows, which it looks up through the main window controller at each click. loadView creates
 * and places the widgets, and viewDidLoad then relies on them to colour the line, select the
 * browse button and build the menu. A click on the switch comes in through the delegate method and
 * changes the page; switchLibrary and switchPlay go the other way and change just the switch, so
 * the two directions don't trigger each other.
 */
#include "app/TopViewController.h"

#include "NetworkModel/CommUtils.h"
#include "account/PlayRecordViewController.h"
#include "account/UserInfoMgr.h"
#include "account/UserLoginViewController.h"
#include "account/UserLoginWindowController.h"
#include "app/ContentViewController.h"
#include "app/HomeViewController.h"
#include "app/MainViewController.h"
#include "app/MainWindowController.h"
#include "app/TopDragView.h"
#include "app/TopPanelView.h"
#include "app/TopSwitchView.h"
#include "app/TopSystemView.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>

namespace {
// The width the bar is laid out at; the autoresizing masks set in loadView adapt the children when
// the real width differs.
constexpr int kBarWidth = 1120;
constexpr int kIconSide = 32;
// Mask bits: a flexible width stretches the view with the bar, a flexible left margin keeps it at
// its distance from the right end.
constexpr unsigned kFlexibleWidth = 2;
constexpr unsigned kFlexibleLeftMargin = 1;
const QColor kBottomLineColor(172, 172, 172);
} // namespace

TopViewController::~TopViewController() = default;

BaseButton *TopViewController::makeIconButton(QWidget *parent, const QString &image,
                                              const QString &hoverImage, const QString &tip) {
    auto *button = new BaseButton(parent);
    // The image name doubles as the object name unless the caller sets another one afterwards.
    button->setObjectName(image);
    button->setToolTip(tip);
    ImageRegistry &images = ImageRegistry::shared();
    button->setImage(images.imageNamed(image));
    button->cell()->setHoverImage(images.imageNamed(hoverImage));
    button->resize(kIconSide, kIconSide);
    return button;
}

QWidget *TopViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("TopViewController"));
    view->resize(kBarWidth, kHeight);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);

    // Created first so that it lies beneath its siblings: it fills the whole bar, and a widget
    // created later on top of it still gets its own clicks.
    m_topDragView = new TopDragView(view);
    m_topDragView->setGeometry(view->rect());
    AutoresizingMask::setAutoresizingMask(m_topDragView, kFlexibleWidth);

    auto *logo = new QLabel(QStringLiteral("VyroTV"), view);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setTextFormat(Qt::PlainText);
    QFont logoFont = logo->font();
    logoFont.setPixelSize(22);
    logoFont.setBold(true);
    logo->setFont(logoFont);
    QPalette logoPalette = logo->palette();
    logoPalette.setColor(QPalette::WindowText, QColor(248, 142, 27));
    logo->setPalette(logoPalette);
    // Lets a press on the logo fall through to the drag strip beneath it.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    logo->adjustSize();
    logo->move(20, (kHeight - logo->height()) / 2);

    m_topSwitchView = new TopSwitchView(view);
    m_topSwitchView->addButton(QStringLiteral("浏览"), 0);
    m_topSwitchView->addButton(QStringLiteral("播放"), 1);
    // The switch has its final height only after the buttons are added, so centring it has to wait
    // until here.
    m_topSwitchView->move(140, (kHeight - m_topSwitchView->height()) / 2);
    m_topSwitchView->setTopSwitchViewDelegate(this);

    m_searchTopPanelView = new TopPanelView(view);
    m_searchTopPanelView->resize(140, 22);
    m_searchTopPanelView->awakeFromNib();
    // Placed relative to the switch, which must already be in position. QRect::right() is x +
    // width - 1, so the box starts at 179 plus the width of the switch.
    m_searchTopPanelView->move(m_topSwitchView->geometry().right() + 40,
                               (kHeight - m_searchTopPanelView->height()) / 2);

    // Right end, right to left: window buttons, menu, home, user, play records.
    m_topSystemView = new TopSystemView(view);
    // x runs from right to left from here on. With the window buttons 64 wide it starts at 1120 -
    // 20 - 64 = 1036, and the 28 taken off below leaves 1008 as the right edge of the icon group.
    int x = kBarWidth - 20 - m_topSystemView->width();
    m_topSystemView->move(x, (kHeight - m_topSystemView->height()) / 2);
    AutoresizingMask::setAutoresizingMask(m_topSystemView, kFlexibleLeftMargin);
    x -= 28;

    m_menuBtn = makeIconButton(view, QStringLiteral("TopMenuNor"), QStringLiteral("TopMenuHov"),
                               QStringLiteral("菜单"));
    m_homeBtn = makeIconButton(view, QStringLiteral("TopHomeNor"), QStringLiteral("TopHomeHov"),
                               QStringLiteral("首页"));
    // The signed-out picture, which sign-out puts back after an avatar replaced it.
    m_userCenterBtn =
        makeIconButton(view, UserLoginViewController::DefaultIconImage,
                       UserLoginViewController::DefaultIconHoverImage, QStringLiteral("用户"));
    // Replaces the object name that makeIconButton took from the image.
    m_userCenterBtn->setObjectName(QStringLiteral("userCenterBtn"));
    m_playRecordBtn = makeIconButton(view, QStringLiteral("TopRecordNor"),
                                     QStringLiteral("TopRecordHov"), QStringLiteral("播放记录"));
    // The list order is the order from the right: each step takes off the 32 of the icon, places
    // it, then takes off a gap of 12. From 1008 this puts menu at 976, home at 932, user at 888
    // and play records at 844.
    for (BaseButton *button :
         {m_menuBtn.data(), m_homeBtn.data(), m_userCenterBtn.data(), m_playRecordBtn.data()}) {
        x -= kIconSide;
        button->move(x, (kHeight - kIconSide) / 2);
        AutoresizingMask::setAutoresizingMask(button, kFlexibleLeftMargin);
        x -= 12;
    }
    // The first two actions toggle a popover, so acting on both clicks of a double click would
    // open it and close it again.
    connect(m_playRecordBtn, &BaseButton::singleClicked, this, &TopViewController::clickPlayRecord);
    connect(m_userCenterBtn, &BaseButton::singleClicked, this, &TopViewController::clickUserCenter);
    connect(m_homeBtn, &BaseButton::singleClicked, this, &TopViewController::clickHome);
    connect(m_menuBtn, &BaseButton::clicked, this, &TopViewController::clickMenu);

    m_bottomLine = new QWidget(view);
    m_bottomLine->setObjectName(QStringLiteral("bottomLine"));
    // Takes the lowest pixel row of the bar, y = 55 for a height of 56, and is created last so
    // that it is drawn over the drag strip.
    m_bottomLine->setGeometry(0, kHeight - 1, kBarWidth, 1);
    AutoresizingMask::setAutoresizingMask(m_bottomLine, kFlexibleWidth);
    return view;
}

void TopViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    m_bottomLine->setAutoFillBackground(true);
    QPalette palette = m_bottomLine->palette();
    palette.setColor(QPalette::Window, kBottomLineColor);
    m_bottomLine->setPalette(palette);
    m_playRecordBtn->setFocusPolicy(Qt::NoFocus);
    // Home is the first page shown: the browse button starts selected.
    switchLibrary();

    // The view owns the menu. Until this runs m_menu is null, which clickMenu checks for.
    m_menu = new QMenu(view());
    MainWindowController *mwc = MainWindowController::singleton();
    QAction *help = m_menu->addAction(QStringLiteral("帮助与反馈"));
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, mwc, &MainWindowController::suggestion);
    QAction *update = m_menu->addAction(QStringLiteral("检查更新…"));
    connect(update, &QAction::triggered, mwc, &MainWindowController::checkNewVersion);
    QAction *minimize = m_menu->addAction(QStringLiteral("最小化"));
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(minimize, &QAction::triggered, mwc, &MainWindowController::minimizeWindow);
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("退出 VyroTV"));
    quit->setShortcut(QKeySequence::Quit);
    // Queued, so quitting starts from the event loop after the menu has finished handling the
    // click, not from inside its handler.
    connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);
    // The shortcuts work anywhere in the window, not only while the menu is open.
    for (QAction *action : m_menu->actions()) {
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut is matched through the widgets its action belongs to, so the view has to hold
        // the actions as well as the menu. The separator goes through the loop too, without
        // effect, as it has no shortcut.
        view()->addAction(action);
    }
}

// The switch has already moved its selection when this is called, so only the page is changed
// here. Tag 1 opens the player and any other tag returns to the page before it.
void TopViewController::topSwitchViewDidSelectType(TopSwitchView *, qint64 type) {
    ContentViewController *content = MainWindowController::singleton()->contentViewController();
    if (!content)
        return;
    if (type == 1)
        content->switchPlayerViewController();
    else
        content->backToBeforeViewController();
}

void TopViewController::switchLibrary() {
    m_topSwitchView->switchByType(0);
}

void TopViewController::switchPlay() {
    m_topSwitchView->switchByType(1);
}

void TopViewController::clickPlayRecord() {
    MainViewController *main = MainWindowController::singleton()->mainViewController();
    if (!main)
        return;
    // An open popover is found among the children of the main controller rather than remembered in
    // a member, so one closed by other means leaves no stale state here.
    if (PlayRecordViewController *popover = main->childVCByClass<PlayRecordViewController>()) {
        popover->close();
        return;
    }
    if (PlayRecordViewController *popover = PlayRecordViewController::create())
        popover->handlerClick();
}

void TopViewController::clickUserCenter() {
    MainViewController *main = MainWindowController::singleton()->mainViewController();
    if (!main)
        return;
    // Checked before the sign-in state, so an open popover can be dismissed even while an
    // automatic sign-in is running.
    if (UserLoginViewController *popover = main->childVCByClass<UserLoginViewController>()) {
        popover->dismiss();
        return;
    }
    // While the automatic sign-in is pending it isn't yet known which of the two screens below
    // applies, so the click is ignored.
    if (UserInfoMgr::singleton()->isRequestAutoLogin())
        return;
    // A signed-in user gets the popover, anyone else the login window.
    if (CommUtils::isLogin()) {
        if (UserLoginViewController *popover = UserLoginViewController::create())
            popover->clickShow();
    } else {
        UserLoginWindowController::create();
    }
}

void TopViewController::clickHome() {
    MainWindowController *mwc = MainWindowController::singleton();
    if (ContentViewController *content = mwc->contentViewController())
        content->switchHomeViewController();
    // The home page may have been left on another tab, so its first template is selected as well.
    if (HomeViewController *home = mwc->homeViewController())
        home->switchTemplateViewControllerByIndex(0);
    // This click didn't pass through the switch, so the browse button is selected here; coming
    // from the player, it would not follow from the click itself.
    switchLibrary();
}

void TopViewController::clickMenu() {
    if (!m_menu || !m_menuBtn)
        return;
    // The menu's top left corner goes to the button's bottom left in screen coordinates. popup
    // returns at once, without waiting for a choice.
    m_menu->popup(m_menuBtn->mapToGlobal(QPoint(0, m_menuBtn->height())));
}
