/*
 * Builds the channel column, fills it when a list arrives and passes the picked index on to its
 * own delegate. loadView lays out the scroll area and the line beside it, viewDidLoad adds the
 * tile view and the spinner, and didAppear replaces the tiles and ends the wait. The child widgets
 * belong to the Qt widget tree, so they are held as QPointers and checked before late use.
 */
#include "browse/ChannelListViewController.h"

#include "browse/ChannelMajor.h"

#include "uikit/AutoresizingMask.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/VyrotvMacMethod.h"

#include <QScrollArea>
#include <QScrollBar>

// The tile view may outlive this controller, so its plain delegate pointer is cleared here.
ChannelListViewController::~ChannelListViewController() {
    if (m_channelListView)
        m_channelListView->setDelegate(nullptr);
}

QWidget *ChannelListViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("ChannelListViewController"));
    view->resize(kWidth, 688);
    const int tileWidth = ChannelListItemView::size().width();
    m_scrollView = new QScrollArea(view);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tiles fill the column's width; the wheel scrolls it.
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tile view sets its own height in setContent, so the scroll area must not resize it.
    m_scrollView->setWidgetResizable(false);
    DesignGeometry::setFrame(m_scrollView, QRectF(0, 0, tileWidth, view->height()));
    AutoresizingMask::setAutoresizingMask(m_scrollView, AutoresizingMask::HeightSizable);
    m_rightLine = new QWidget(view);
    DesignGeometry::setFrame(m_rightLine, QRectF(tileWidth, 0, kWidth - tileWidth, view->height()));
    AutoresizingMask::setAutoresizingMask(m_rightLine, AutoresizingMask::HeightSizable);
    return view;
}

void ChannelListViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    QWidget *column = view();
    VyrotvMacMethod::setBackgroundColor(column, backgroundColor());
    VyrotvMacMethod::setBackgroundColor(m_rightLine, lineColor());
    // An unfilled viewport lets the column's grey show through.
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_channelListView = new ChannelListView;
    // setContent keeps the current width and changes only the height, so the width has to be right
    // from here on.
    m_channelListView->setGeometry(m_scrollView->rect());
    m_channelListView->setDelegate(this);
    // The scroll area takes ownership of the tile view.
    m_scrollView->setWidget(m_channelListView);
    ProgressIndicatorViews::showProgressIndicator(column, 1, true);
}

void ChannelListViewController::didAppear(const std::shared_ptr<ChannelMajor> &channel) {
    CocoaBaseViewController::didAppear(nullptr);
    QWidget *column = view();
    // The widgets may have gone with their window while the list waited its turn.
    if (!column || !m_channelListView || !m_scrollView)
        return;
    // A null channel empties the column, and the spinner still goes.
    m_channelListView->setContent(channel ? channel->items() : nullptr);
    // The top of the list, where the first channel lies.
    m_scrollView->verticalScrollBar()->setValue(0);
    ProgressIndicatorViews::removeProgressIndicator(column);
}

void ChannelListViewController::scrollComplete(ChannelListView *, ChannelListItemView *,
                                               qint64 index) {
    if (m_delegate)
        m_delegate->switchChannel(this, index);
}
