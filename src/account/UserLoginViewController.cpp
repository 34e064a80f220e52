/*
 * Shows the signed-in user's popover below the main window's user button, with nickname, picture,
 * sign-out and two links to account web pages. create puts the view on the main view and registers
 * the controller as a child of the main one. loadView lays out the widgets; viewDidLoad adds the
 * picture holders, measures the button and starts watching clicks. A click outside or on one of
 * the three buttons ends in dismiss, which stops the watching and the picture loads before
 * detaching view and controller.
 */
#include "account/UserLoginViewController.h"

#include "NetworkModel/CommUtils.h"
#include "NetworkModel/UserInfoData.h"
#include "account/AccountControls.h"
#include "account/UserInfoMgr.h"
#include "platform/SystemOpener.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/NSEventMontor.h"
#include "uikit/VyrotvMacMethod.h"
#include "uikit/WebCacheImageView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
const QColor kTextColor(51, 51, 51);
const QColor kSecondaryTextColor(153, 153, 153);
const QColor kSeparatorColor(204, 204, 204);
const QColor kAccentColor(248, 142, 27);
constexpr QRect kBigIconFrame(18, 18, 64, 64);
constexpr int kIconCornerRadius = 6;

// The popover's panel: white, slightly see-through, with a thin frame and a line above
// the page buttons.
class PopoverBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The panel shows a little of the page under it.
        painter.setOpacity(0.9);
        QPainterPath path;
        // The half-pixel inset centres the one-pixel pen on the pixels, so the straight edges stay
        // sharp and inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.fillPath(path, Qt::white);
        painter.setPen(kSeparatorColor);
        painter.drawPath(path);
        // The line covers the pixel row from 45 to 44 above the bottom; the page buttons start 40
        // above it, which leaves 4 pixels between them.
        const qreal lineY = height() - 44.5;
        painter.drawLine(QPointF(12, lineY), QPointF(width() - 12, lineY));
    }
};

} // namespace

// Covers a popover destroyed without dismiss; after didDisappear the QPointer is null and nothing
// is deleted twice.
UserLoginViewController::~UserLoginViewController() {
    // The holder was never part of a widget tree.
    delete m_userCenterBtnImageView.data();
}

UserLoginViewController *UserLoginViewController::create() {
    CocoaBaseViewController *main = MainWindowAccess::shared()->mainViewController();
    if (!main || !main->view())
        return nullptr;
    // The view is obtained before place runs, because place needs the button frame that
    // viewDidLoad measures.
    auto popover = CocoaBaseViewController::create<UserLoginViewController>();
    QWidget *view = popover->view();
    view->setParent(main->view());
    popover->place();
    // Qt hides a widget when its parent changes, so show must come after setParent.
    view->show();
    view->raise();
    // The caller gets a plain pointer, so it is the main controller's share that keeps the popover
    // alive after this returns.
    main->addChildVC(popover);
    return popover.get();
}

QWidget *UserLoginViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("UserLoginViewController"));
    view->resize(kSize);

    m_bgImageView = new PopoverBackground(view);
    m_bgImageView->setObjectName(QStringLiteral("bgImageView"));
    m_bgImageView->setGeometry(view->rect());

    m_bigIconBg = new QWidget(view);
    m_bigIconBg->setObjectName(QStringLiteral("bigIconBg"));
    m_bigIconBg->setGeometry(kBigIconFrame);

    m_userNameText = new QLabel(view);
    m_userNameText->setObjectName(QStringLiteral("userNameText"));
    // The nickname is the service's text, shown as it is.
    m_userNameText->setTextFormat(Qt::PlainText);
    // The icon ends at 18 + 64 = 82, so the text starts 14 pixels right of it and stops 12 before
    // the panel's edge.
    m_userNameText->setGeometry(96, 24, kSize.width() - 96 - 12, 22);

    m_exitBtn =
        AccountControls::textButton(view, QStringLiteral("exitBtn"), QStringLiteral("退出登录"),
                                    kSecondaryTextColor, kAccentColor, 12);
    m_exitBtn->setGeometry(96, 54, 56, 20);

    // Both page buttons share the width between two 12-pixel margins; for an odd width the
    // division leaves one pixel free on the right.
    const int half = (kSize.width() - 24) / 2;
    m_userCenterBtn =
        AccountControls::textButton(view, QStringLiteral("userCenterBtn"),
                                    QStringLiteral("我的观看"), kTextColor, kAccentColor, 13);
    m_userCenterBtn->setGeometry(12, kSize.height() - 40, half, 34);
    m_userAccountBtn =
        AccountControls::textButton(view, QStringLiteral("userAccountBtn"),
                                    QStringLiteral("账号设置"), kTextColor, kAccentColor, 13);
    m_userAccountBtn->setGeometry(12 + half, kSize.height() - 40, half, 34);

    connect(m_exitBtn, &BaseButton::clicked, this, &UserLoginViewController::clickExit);
    connect(m_userCenterBtn, &BaseButton::clicked, this, &UserLoginViewController::clickUserCenter);
    connect(m_userAccountBtn, &BaseButton::clicked, this,
            &UserLoginViewController::clickUserAccount);
    return view;
}

void UserLoginViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    QWidget *v = view();
    m_userNameText->setFont(AccountControls::pixelFont(m_userNameText->font(), 15));
    QPalette p = m_userNameText->palette();
    p.setColor(QPalette::WindowText, kTextColor);
    m_userNameText->setPalette(p);

    m_iconImageView = new WebCacheImageView(v);
    m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
    m_iconImageView->setGeometry(m_bigIconBg->geometry());
    // fill replaces this picture only when the record has a usable avatar address, so it stays for
    // a user without one.
    m_iconImageView->setImage(ImageRegistry::shared().imageNamed(DefaultBigIconImage).toImage());
    m_iconImageView->setImageScaling(WebCacheImageView::Scaling::AxesIndependently);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(m_iconImageView->size())),
                           kIconCornerRadius, kIconCornerRadius);
    // The mask is built from the holder's size, so setGeometry has to come first, and a later
    // resize would need a new mask.
    m_iconImageView->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    m_iconImageView->show();

    // It has no parent, so Qt never deletes it; didDisappear or the destructor must.
    m_userCenterBtnImageView = new WebCacheImageView;

    MainWindowAccess *access = MainWindowAccess::shared();
    CocoaBaseViewController *main = access->mainViewController();
    QWidget *button = access->userCenterBtn();
    // The frame is kept in the main view's coordinates, the same ones in which place positions the
    // popover and handlePointContain tests clicks.
    if (main && main->view() && button)
        m_showBtnFrame = QRect(button->mapTo(main->view(), QPoint(0, 0)), button->size());

    m_eventMontor = new NSEventMontor(this);
    // The callback uses this object, so didDisappear must remove the monitor before the popover
    // goes.
    m_eventMontor->addMonitor(
        [this](QMouseEvent *, QWidget *window, const QPointF &locationInWindow) {
            CocoaBaseViewController *root = MainWindowAccess::shared()->mainViewController();
            QWidget *rootView = root ? root->view() : nullptr;
            if (!rootView)
                return;
            // A click in another window of the client (the help or update window) is
            // outside the popover, wherever that window is on screen.
            const std::optional<QPointF> point =
                NSEventMontor::locationInView(rootView, window, locationInWindow);
            if (point)
                handlePointContain(*point);
            else if (isShown())
                dismiss();
        },
        NSEventMontor::LeftMouseDown);
}

// For a button at y 10 and 30 high, the popover's top is at 40 + kBelowButton; its left edge lies
// kLeftOfButton before the button's.
void UserLoginViewController::place() {
    QWidget *v = view();
    if (!v)
        return;
    v->setGeometry(QRect(QPoint(m_showBtnFrame.x() - kLeftOfButton,
                                m_showBtnFrame.y() + m_showBtnFrame.height() + kBelowButton),
                         kSize));
}

void UserLoginViewController::fill() {
    // Only a sign-in of this run has a record to show; a ticket an earlier run stored
    // opens the popover with an empty nickname and the default picture.
    const auto record = UserInfoMgr::singleton()->getUserInfo();
    m_userNameText->setText(record ? record->nickname() : QString());
    const QUrl avatar = UserInfoMgr::avatarURL(record ? record->avatar() : QString());
    if (avatar.isValid() && m_iconImageView)
        m_iconImageView->setImageURL(avatar);
}

// Only moves and refills a popover that exists already; attaching and showing it is the work of
// create.
void UserLoginViewController::clickShow() {
    if (!CommUtils::isLogin())
        return;
    place();
    fill();
}

// After a sign-in the avatar is loaded into two holders: fill loads the popover's own, and the
// unshown one feeds the user button once kAvatarDelay has passed.
void UserLoginViewController::handlerLogin() {
    fill();
    const auto record = UserInfoMgr::singleton()->getUserInfo();
    const QUrl avatar = UserInfoMgr::avatarURL(record ? record->avatar() : QString());
    if (avatar.isValid() && m_userCenterBtnImageView) {
        // Starts from the button's picture: an avatar that is not there in time leaves
        // the button as it was.
        m_userCenterBtnImageView->setImage(UserInfoMgr::userCenterButtonPicture());
        m_userCenterBtnImageView->setImageURL(avatar);
        completeCall([this] { changeUserCenterIcon(); }, kAvatarDelay);
    }
    if (QWidget *v = view()) {
        v->raise();
        v->show();
    }
    place();
}

// If the popover closes before the delay ends, didDisappear has deleted the holder, and the null
// QPointer leaves the button's picture alone.
void UserLoginViewController::changeUserCenterIcon() {
    if (m_userCenterBtnImageView)
        UserInfoMgr::setUserCenterButtonPicture(m_userCenterBtnImageView->image());
}

// Asks isViewLoaded first so that a mere check does not build the view. Both the widget parent and
// the controller parent must be there, as dismiss takes away both.
bool UserLoginViewController::isShown() {
    QWidget *v = isViewLoaded() ? view() : nullptr;
    return v && v->parentWidget() && parentVC();
}

void UserLoginViewController::handlePointContain(const QPointF &point) {
    // A popover already taken off the root view has nothing left to close.
    if (!isShown())
        return;
    // A press on the user button counts as inside, so it is left to the button itself.
    if (view()->geometry().contains(point.toPoint()) || m_showBtnFrame.contains(point.toPoint()))
        return;
    dismiss();
}

// There is no way back from this: the monitor and both picture holders are made only in
// viewDidLoad, so showing the popover again takes a new one.
void UserLoginViewController::didDisappear() {
    CocoaBaseViewController::didDisappear();
    if (m_eventMontor)
        m_eventMontor->removeMonitor();
    if (m_iconImageView) {
        m_iconImageView->cancelWebImageLoad();
        m_iconImageView->hide();
        // Deleted from the event loop rather than at once, so an event the widget is still
        // handling can finish.
        m_iconImageView->deleteLater();
    }
    delete m_userCenterBtnImageView.data();
}

// The order matters: monitor and loads stop while the view is still attached, and
// removeFromParentVC comes last because it may release the last owner of this object. No member
// may be used after it.
void UserLoginViewController::dismiss() {
    didDisappear();
    if (QWidget *v = view()) {
        v->hide();
        v->setParent(nullptr);
    }
    removeFromParentVC();
}

void UserLoginViewController::clickExit() {
    // All three pictures are put back, since setUserCenterButtonPicture had replaced the image,
    // the alternate and the hover image with the avatar.
    if (auto *button = qobject_cast<BaseButton *>(MainWindowAccess::shared()->userCenterBtn())) {
        ImageRegistry &images = ImageRegistry::shared();
        button->setImage(images.imageNamed(DefaultIconImage));
        button->setAlternateImage(images.imageNamed(DefaultIconImage));
        button->cell()->setHoverImage(images.imageNamed(DefaultIconHoverImage));
    }
    UserInfoMgr *manager = UserInfoMgr::singleton();
    // Stores AutoLoginOff (1), so the next loadData does not sign in by itself; the saved name and
    // password are kept.
    manager->setAutoLogin(false);
    // Must run before the ticket is cleared below, because the request copies the stored ticket
    // into its parameters during this call.
    manager->requestLoginOut();
    CommUtils::saveUserTicket(QStringLiteral(""));
    CommUtils::saveUserData(nullptr);
    dismiss();
}

// Everything after dismiss is static, so opening the page works even if the popover has just been
// released.
void UserLoginViewController::clickUserCenter() {
    dismiss();
    SystemOpener::openURL(UserInfoMgr::accountWebPageURL(WatchPage));
}

// Follows the same order as clickUserCenter: close first, then open the page without touching
// members.
void UserLoginViewController::clickUserAccount() {
    dismiss();
    SystemOpener::openURL(UserInfoMgr::accountWebPageURL(SettingPage));
}
