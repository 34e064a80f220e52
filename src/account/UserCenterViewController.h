// The user centre: a play-history tab and a favourites tab with a mark under the chosen
// tab's button, and a back button to the page shown before.
#pragma once

#include "uikit/CocoaBaseViewController.h"

#include <QPointer>

#include <QAbstractButton>
#include <QLabel>
class UserCenterFavoriteView;
class UserCenterPlayRecordView;

class UserCenterViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    ~UserCenterViewController() override;

    void clickFavorite();
    void clickPlayRecord();
    void clickBack();
    void showFavoriteView();
    void showPlayRecordView();

    UserCenterPlayRecordView *userCenterPlayRecordView() const { return m_playRecordView; }
    UserCenterFavoriteView *userCenterFavoriteView() const { return m_favoriteView; }
    QLabel *favoriteBtnFrame() const { return m_favoriteBtnFrame; }
    QLabel *playRecordBtnFrame() const { return m_playRecordBtnFrame; }
    QLabel *backBtnFrame() const { return m_backBtnFrame; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    QPointer<UserCenterPlayRecordView> m_playRecordView;
    QPointer<UserCenterFavoriteView> m_favoriteView;
    QPointer<QAbstractButton> m_favoriteBtn;
    QPointer<QAbstractButton> m_playRecordBtn;
    QPointer<QAbstractButton> m_backBtn;
    QPointer<QLabel> m_favoriteBtnFrame;
    QPointer<QLabel> m_playRecordBtnFrame;
    QPointer<QLabel> m_backBtnFrame;
};
