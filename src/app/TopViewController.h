// The top bar of the main window, which stands in for the title bar: the browse/player switch,
// the search box, the play-record, user, home and menu buttons, the window buttons and the
// drag strip.
#pragma once

#include "app/TopDragView.h"
#include "app/TopPanelView.h"
#include "app/TopSwitchView.h"
#include "app/TopSwitchViewDelegate.h"
#include "app/TopSystemView.h"
#include "uikit/BaseButton.h"
#include "uikit/CocoaBaseViewController.h"

#include <QMenu>
#include <QPointer>

class TopViewController : public CocoaBaseViewController, public TopSwitchViewDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    ~TopViewController() override;

    void topSwitchViewDidSelectType(TopSwitchView *view, qint64 type) override;
    // Screens that change pages set the switch themselves with these.
    void switchLibrary();
    void switchPlay();

    // Button actions; a button's second click of a double click does nothing.
    void clickPlayRecord();
    void clickUserCenter();
    void clickHome();
    // Opens the application menu under the menu button.
    void clickMenu();

    QWidget *bottomLine() const { return m_bottomLine; }
    TopSwitchView *topSwitchView() const { return m_topSwitchView; }
    TopPanelView *searchTopPanelView() const { return m_searchTopPanelView; }
    BaseButton *playRecordBtn() const { return m_playRecordBtn; }
    BaseButton *userCenterBtn() const { return m_userCenterBtn; }
    BaseButton *homeBtn() const { return m_homeBtn; }
    BaseButton *menuBtn() const { return m_menuBtn; }
    TopSystemView *topSystemView() const { return m_topSystemView; }
    TopDragView *topDragView() const { return m_topDragView; }
    QMenu *applicationMenu() const { return m_menu; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    // An icon button with its image and hover image (named where it is made, so every
    // image name stays a literal of the sources).
    BaseButton *makeIconButton(QWidget *parent, const QString &image, const QString &hoverImage,
                               const QString &tip);

    QPointer<QWidget> m_bottomLine;
    QPointer<TopSwitchView> m_topSwitchView;
    QPointer<TopPanelView> m_searchTopPanelView;
    QPointer<BaseButton> m_playRecordBtn;
    QPointer<BaseButton> m_userCenterBtn;
    QPointer<BaseButton> m_homeBtn;
    QPointer<BaseButton> m_menuBtn;
    QPointer<TopSystemView> m_topSystemView;
    QPointer<TopDragView> m_topDragView;
    QPointer<QMenu> m_menu;
};
