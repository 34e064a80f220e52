// The home page, page 0 of the page switcher: under the channel bar one content slot holds the
// chosen channel's template page (type 0) or catalogue page (type 1), and the bar's panel
// button slides the channel panel in from the left over the slot, and out again.
#pragma once

#include "app/HomeTopViewController.h"
#include "uikit/AnswerHandover.h"

#include "browse/ChannelViewController.h"

#include "uikit/CocoaBaseViewController.h"

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"

#include <QPointer>

#include <functional>
#include <memory>

class ChannelMinor;
class MacJsonHttpOperation;
class QVariantAnimation;
class TemplateViewController;

class HomeViewController : public CocoaBaseViewController,
                           public JsonHttpOperationDelegate,
                           public HomeTopViewControllerDelegate,
                           public ChannelViewControllerDelegate {
    Q_OBJECT
public:
    // The channel list comes cached; a changed list is applied this long after it arrives and
    // reopens the first channel.
    static constexpr double kReplaceDelaySeconds = 0.8;
    static constexpr int kChannelSlideMilliseconds = 500;
    static constexpr int kTemplateSlot = 0;
    static constexpr int kLibrarySlot = 1;

    // How the catalogue page is made and reset to a library: the catalogue screen
    // (LibViewController) unless a test installs its own.
    struct LibraryPage {
        std::function<CocoaBaseViewController::Ptr()> create;
        std::function<void(CocoaBaseViewController *, int libId)> resetWithLibId;
    };
    static void setLibraryPage(LibraryPage page);

    HomeViewController();
    ~HomeViewController() override;

    // A new controller for a slot index, sized below the bar; not yet shown.
    CocoaBaseViewController::Ptr dynamicCreateController(int index);
    // Puts a controller into the content slot; the old one gets didDisappear.
    void switchController(const CocoaBaseViewController::Ptr &controller);
    void switchTemplateViewController();
    void switchLibViewController();
    // Opens the template page of the channel at `index` of the last list and marks it in
    // the bar, whatever its type; nothing when there is no such channel.
    void switchTemplateViewControllerByIndex(qint64 index);
    // The index of the channel last opened or asked for by index (-1 before any).
    qint64 selectedChannelIndex() const { return m_selectedIndex; }
    // The slot's controller, whatever its class (null while the slot is empty).
    CocoaBaseViewController *templateViewController() const { return m_contentVC.get(); }
    CocoaBaseViewController *libViewController() const { return m_contentVC.get(); }
    // Swaps the slot to a new catalogue page reset to a library: a jump to "videolibrary".
    void showLibrary(int libId);

    HomeTopViewController *homeTopVC() const { return m_homeTopVC.get(); }
    std::shared_ptr<ChannelMinor> channel() const { return m_channel; }

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void process(std::shared_ptr<ChannelMinor> answer);

    // The panel button: ignored while the panel slides; otherwise closes the panel when it
    // is shown, else opens it.
    void homeTopDidSpread(HomeTopViewController *bar) override;
    // A channel chosen in the bar opens, and the panel, when there is one, slides out.
    void homeTopVC(HomeTopViewController *bar, const QVariant &channel) override;
    void channelDidRetract(ChannelViewController *panel) override;

    // A new panel, as high as the area below the bar, slides in from x = -width to 0; it
    // is told didAppear once it is in.
    void loadChannelVC();
    // The panel slides out (stopping a slide-in, which then never tells it didAppear) and
    // is told didDisappear and dropped once it is out.
    void removeChannelVC();
    ChannelViewController *channelVC() const { return m_channelVC.get(); }
    bool isAnimating() const { return m_animating; }
    void setChannelSlideDuration(int milliseconds) { m_slideMilliseconds = milliseconds; }

    void startOperation();
    void cancelOperation();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    void openChannel(const QVariant &channel);
    int contentHeight() const;
    void slideChannelVC(qreal toX, std::function<void()> done);

    std::shared_ptr<ChannelMinor> m_channel;
    std::shared_ptr<MacJsonHttpOperation> m_channelOperation;
    AnswerHandover m_handover;
    std::shared_ptr<HomeTopViewController> m_homeTopVC;
    CocoaBaseViewController::Ptr m_contentVC;
    qint64 m_selectedIndex = -1;
    std::shared_ptr<ChannelViewController> m_channelVC;
    bool m_animating = false;
    QPointer<QVariantAnimation> m_slide;
    int m_slideMilliseconds = kChannelSlideMilliseconds;
};
