// The channel panel: the drawer that slides in from the left of the home page, below the
// channel bar, with the channel list as a column of tiles and the chosen channel's tree beside
// it. It asks its owner to close it on its retract button or a click right of its tree.
#pragma once

#include "browse/ChannelListViewController.h"
#include "uikit/AnswerHandover.h"

#include "uikit/BaseButton.h"
#include "uikit/CocoaBaseViewController.h"

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <memory>

class ChannelMajor;
class ChannelTreeViewController;
class ChannelViewController;
class MacJsonHttpOperation;
class NSEventMontor;

class ChannelViewControllerDelegate {
public:
    virtual ~ChannelViewControllerDelegate() = default;
    // The panel wants to be closed.
    virtual void channelDidRetract(ChannelViewController *) {}
};

class ChannelViewController : public CocoaBaseViewController,
                              public JsonHttpOperationDelegate,
                              public ChannelListVCDelegate {
    Q_OBJECT
public:
    static constexpr double kReplaceDelaySeconds = 0.8;
    static constexpr int kRetractColumnWidth = 20;
    static constexpr int kRetractButtonHeight = 64;
    static constexpr const char *kRetractImage = "ChannelRetractNor";
    static constexpr const char *kRetractHoverImage = "ChannelRetractHov";
    static int panelWidth();

    // The click-outside rule (applied while the home page is on show), in the panel's own
    // coordinates with the origin at its bottom left: a point right of the panel, or in the
    // retract button's column above or below the button, as far right as the window's width
    // and no higher than the panel.
    static bool isRetractPoint(const QPointF &point, const QSizeF &panel, const QRectF &button,
                               qreal windowWidth);

    ChannelViewController();
    ~ChannelViewController() override;

    // After the slide-in: the channel list is asked for.
    void didAppear(QObject *sender) override;
    // After the slide-out: every request of the panel is dropped.
    void didDisappear() override;

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void process(std::shared_ptr<ChannelMajor> answer);
    void switchChannel(ChannelListViewController *list, qint64 index) override;
    void retractbuttonAction();
    // A left click anywhere in the application, at a place of the window it happened in.
    void handlePointContain(const QWidget *eventWindow, const QPointF &locationInWindow);

    void startOperation();
    void cancelOperation();

    std::shared_ptr<ChannelMajor> channel() const { return m_channel; }
    MacJsonHttpOperation *channelOperation() const { return m_channelOperation.get(); }
    ChannelListViewController *channelListVC() const { return m_channelListVC.get(); }
    ChannelTreeViewController *channelTreeVC() const { return m_channelTreeVC.get(); }
    BaseButton *retractButton() const { return m_retractButton; }
    ChannelViewControllerDelegate *delegate() const;
    void setDelegate(ChannelViewControllerDelegate *delegate);

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<ChannelMajor> m_channel;
    std::shared_ptr<MacJsonHttpOperation> m_channelOperation;
    AnswerHandover m_handover;
    std::shared_ptr<ChannelListViewController> m_channelListVC;
    std::shared_ptr<ChannelTreeViewController> m_channelTreeVC;
    std::unique_ptr<NSEventMontor> m_eventMontor;
    QPointer<BaseButton> m_retractButton;
    ChannelViewControllerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
};
