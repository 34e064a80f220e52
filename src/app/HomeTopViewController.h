// The home page's channel bar: the channel list with its sliding indicator, the button
// that opens and closes the channel panel, and a grey line along its bottom.
#pragma once

#include "app/HomeTopListView.h"

#include "uikit/CocoaBaseViewController.h"

#include "uikit/BaseButton.h"
class HomeTopViewController;

class HomeTopViewControllerDelegate {
public:
    virtual ~HomeTopViewControllerDelegate() = default;
    virtual void homeTopDidSpread(HomeTopViewController *) {}
    // The chosen channel (a ChannelData element).
    virtual void homeTopVC(HomeTopViewController *, const QVariant &) {}
};

class HomeTopViewController : public CocoaBaseViewController, public HomeTopListViewDelegate {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 52;
    static constexpr int kListLeft = 64;
    static constexpr const char *kSpreadImage = "HomeTopSpreadNor";
    static constexpr const char *kSpreadHoverImage = "HomeTopSpreadHov";

    QWidget *bottomLine() const { return m_bottomLine; }
    BaseButton *spreadButton() const { return m_spreadButton; }
    HomeTopListView *listView() const { return m_listView; }
    HomeTopViewControllerDelegate *homeTopVCDelegate() const { return m_delegate; }
    void setHomeTopVCDelegate(HomeTopViewControllerDelegate *delegate) { m_delegate = delegate; }

    void homeTopListView(HomeTopListView *list, const QVariant &channel) override;
    void setContent(const std::shared_ptr<LHSafeMutableArray> &items);
    void switchItemByIndex(qint64 index);
    void spreadButtonAction();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    QPointer<QWidget> m_bottomLine;
    QPointer<BaseButton> m_spreadButton;
    QPointer<HomeTopListView> m_listView;
    HomeTopViewControllerDelegate *m_delegate = nullptr;
};
