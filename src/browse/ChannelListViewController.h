// The left column of the channel panel: the channel tiles in a scroll view, on the
// panel's grey with a line along its right edge. It shows a small spinner until the first
// list arrives and reports the channel the user picks.
#pragma once

#include "browse/ChannelListView.h"

#include "uikit/CocoaBaseViewController.h"

#include <QPointer>
#include <QScrollArea>

#include <memory>

class ChannelListViewController;
class ChannelMajor;

class ChannelListVCDelegate {
public:
    virtual ~ChannelListVCDelegate() = default;
    virtual void switchChannel(ChannelListViewController *, qint64 /*index*/) {}
};

class ChannelListViewController : public CocoaBaseViewController, public ChannelListViewDelegate {
    Q_OBJECT
public:
    static constexpr int kWidth = 84;
    static QColor backgroundColor() { return QColor(242, 242, 242); }
    static QColor lineColor() { return QColor(204, 204, 204); }

    ~ChannelListViewController() override;

    // Fills the column with the list's channels, the first selected and scrolled into
    // view, and removes the spinner.
    using CocoaBaseViewController::didAppear;
    void didAppear(const std::shared_ptr<ChannelMajor> &channel);
    void scrollComplete(ChannelListView *list, ChannelListItemView *item, qint64 index) override;

    ChannelListView *channelListView() const { return m_channelListView; }
    QWidget *rightLine() const { return m_rightLine; }
    QScrollArea *scrollView() const { return m_scrollView; }
    ChannelListVCDelegate *delegate() const { return m_delegate; }
    void setDelegate(ChannelListVCDelegate *delegate) { m_delegate = delegate; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    QPointer<ChannelListView> m_channelListView;
    QPointer<QWidget> m_rightLine;
    QPointer<QScrollArea> m_scrollView;
    ChannelListVCDelegate *m_delegate = nullptr;
};
