// The stack of channel tiles in the panel's column, the first channel on top. One tile is
// the selected one (the first, after each fill); a single click on another tile selects
// it and reports its index in the channel list.
#pragma once

#include "browse/ChannelListItemView.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class ChannelListView;
class LHSafeMutableArray;

class ChannelListViewDelegate {
public:
    virtual ~ChannelListViewDelegate() = default;
    virtual void scrollComplete(ChannelListView *, ChannelListItemView *, qint64 /*index*/) {}
};

class ChannelListView : public QWidget, public ChannelListItemViewDelegate {
    Q_OBJECT
public:
    explicit ChannelListView(QWidget *parent = nullptr);

    // One tile per channel, stacked from the last channel at the bottom (y 0 in the
    // bottom-left layout) to the first at the top; the view becomes as high as the tiles.
    void setContent(const std::shared_ptr<LHSafeMutableArray> &items);
    void removeSubviews();
    void didSelectItemView(ChannelListItemView *item) override;

    ChannelListItemView *currentItem() const { return m_currentItem; }
    // The tiles in the order they were added: the last channel first.
    QList<ChannelListItemView *> subviews() const;
    // The tile of the channel at `index` of the list, or nullptr.
    ChannelListItemView *itemAtIndex(qint64 index) const;

    ChannelListViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ChannelListViewDelegate *delegate) { m_delegate = delegate; }

private:
    QPointer<ChannelListItemView> m_currentItem;
    QList<QPointer<ChannelListItemView>> m_tiles;
    ChannelListViewDelegate *m_delegate = nullptr;
};
