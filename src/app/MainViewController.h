// The root view of the main window: the top bar across the top and the page switcher
// below it; in full screen the switcher covers the whole view. It is also the parent of
// the panels that float over the pages (play records, user popover, search drop-down).
#pragma once

#include "uikit/CocoaBaseViewController.h"

class ContentViewController;
class TopViewController;

class MainViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    ~MainViewController() override;

    TopViewController *topViewController() const { return m_topViewController.get(); }
    ContentViewController *contentViewController() const { return m_contentViewController.get(); }

    void windowDidEnterFullScreen();
    void windowDidExitFullScreen();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<TopViewController> m_topViewController;
    std::shared_ptr<ContentViewController> m_contentViewController;
};
