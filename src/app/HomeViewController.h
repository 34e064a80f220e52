// The home page: page 0 of the page switcher, with the channel bar over a content slot
// that holds the template page or the catalogue page of the chosen channel.
#pragma once

#include "uikit/CocoaBaseViewController.h"

class HomeViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    // The controller in the content slot (template or catalogue page), or nullptr.
    CocoaBaseViewController *templateViewController() const;
    CocoaBaseViewController *libViewController() const;
    // Opens the template page of the channel at `index` and marks it in the channel bar.
    void switchTemplateViewControllerByIndex(qint64 index);
    qint64 selectedChannelIndex() const { return m_selectedIndex; }

protected:
    QWidget *loadView() override;

private:
    qint64 m_selectedIndex = -1;
};
