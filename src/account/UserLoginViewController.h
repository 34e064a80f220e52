// The signed-in user's popover under the top bar's user button: the nickname and the
// user's picture, sign-out, and two pages of the account web site. It closes on a click
// outside it and the button (the click still reaches what it was meant for).
#pragma once

#include "uikit/BaseButton.h"
#include "uikit/CocoaBaseViewController.h"
#include "uikit/WebCacheImageView.h"

#include <QLabel>
#include <QPointer>
#include <QRect>

class NSEventMontor;

class UserLoginViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    static inline const QString DefaultIconImage = QStringLiteral("UserLoginDefaultIcon.png");
    static inline const QString DefaultIconHoverImage =
        QStringLiteral("UserLoginDefaultIconHov.png");
    static inline const QString DefaultBigIconImage = QStringLiteral("UserLoginDefaultBigIcon.png");
    static inline const QString WatchPage = QStringLiteral("/my/watch");
    static inline const QString SettingPage = QStringLiteral("/my/setting");
    static constexpr QSize kSize{230, 150};
    // The popover's right part lies under the button: it starts this far left of the
    // button and its top is this far below it.
    static constexpr int kLeftOfButton = 185;
    static constexpr int kBelowButton = 3;
    static constexpr double kAvatarDelay = 1.0;

    ~UserLoginViewController() override;

    // Creates the popover, places it under the user button and registers it with the
    // root view controller; nullptr when there is no root view.
    static UserLoginViewController *create();
    // Fills and places the popover, only while somebody is signed in.
    void clickShow();
    // Fills and places it right after a sign-in in the login window, and puts the new
    // avatar on the user button.
    void handlerLogin();

    // Actions.
    void clickExit();
    void clickUserCenter();
    void clickUserAccount();

    // A left click at a point of the root view: anywhere but the popover and the user
    // button closes the popover.
    void handlePointContain(const QPointF &point);
    // The popover is on the root view, attached to its controller.
    bool isShown();
    void didDisappear() override;
    // Closes the popover: its click monitor and avatar loads stop, its view leaves the
    // root view and the root view controller lets it go.
    void dismiss();
    // Puts this popover's avatar holder's picture on the user button.
    void changeUserCenterIcon();

    // Outlets and parts.
    QWidget *bgImageView() const { return m_bgImageView; }
    QWidget *bigIconBg() const { return m_bigIconBg; }
    QLabel *userNameText() const { return m_userNameText; }
    BaseButton *exitBtn() const { return m_exitBtn; }
    BaseButton *userCenterBtn() const { return m_userCenterBtn; }
    BaseButton *userAccountBtn() const { return m_userAccountBtn; }
    WebCacheImageView *iconImageView() const { return m_iconImageView; }
    WebCacheImageView *userCenterBtnImageView() const { return m_userCenterBtnImageView; }
    QRect showBtnFrame() const { return m_showBtnFrame; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    void place();
    void fill();

    QPointer<QWidget> m_bgImageView;
    QPointer<QWidget> m_bigIconBg;
    QPointer<QLabel> m_userNameText;
    QPointer<BaseButton> m_exitBtn;
    QPointer<BaseButton> m_userCenterBtn;
    QPointer<BaseButton> m_userAccountBtn;
    QPointer<WebCacheImageView> m_iconImageView;
    QPointer<WebCacheImageView> m_userCenterBtnImageView;
    NSEventMontor *m_eventMontor = nullptr;
    QRect m_showBtnFrame;
};
