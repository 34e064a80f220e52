/*
 * Turns a channel list into stacked tiles and keeps at most one of them marked as selected. Each
 * fill discards the old tiles, adds new ones from the last channel to the first and marks the last
 * one added. A click arrives through the tile's delegate call, moves the mark and is passed on
 * with the channel's index.
 */
#include "browse/ChannelListView.h"

#include "browse/ChannelData.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/DesignGeometry.h"

ChannelListView::ChannelListView(QWidget *parent) : QWidget(parent) {}

void ChannelListView::removeSubviews() {
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // deleteLater only takes effect in the event loop, so the old tile is hidden now to keep
        // it from showing among the new ones.
        child->hide();
        child->deleteLater();
    }
    m_tiles.clear();
    m_currentItem = nullptr;
}

void ChannelListView::setContent(const std::shared_ptr<LHSafeMutableArray> &items) {
    removeSubviews();
    const qint64 count = items ? items->count() : 0;
    const int tileHeight = ChannelListItemView::size().height();
    resize(width(), int(count * tileHeight));
    for (qint64 index = count - 1; index >= 0; --index) {
        ChannelListItemView *tile = ChannelListItemView::loadFromNib();
        if (!tile)
            continue;
        tile->setParent(this);
        DesignGeometry::setFrame(
            tile, QRectF(QPointF(0, m_tiles.size() * tileHeight), ChannelListItemView::size()));
        tile->setContent(items->objectAt<ChannelData>(index));
        tile->setDelegate(this);
        tile->show();
        m_tiles.append(tile);
    }
    m_currentItem = m_tiles.isEmpty() ? nullptr : m_tiles.last();
    if (m_currentItem)
        m_currentItem->setSelectedStatus();
}

QList<ChannelListItemView *> ChannelListView::subviews() const {
    QList<ChannelListItemView *> tiles;
    for (const QPointer<ChannelListItemView> &tile : m_tiles)
        if (tile)
            tiles.append(tile);
    return tiles;
}

ChannelListItemView *ChannelListView::itemAtIndex(qint64 index) const {
    // Tiles are stored in reverse: with 5 tiles, index 0 lies at position 4 and index 4 at
    // position 0.
    const qint64 position = m_tiles.size() - 1 - index;
    return position >= 0 && position < m_tiles.size() ? m_tiles[position].data() : nullptr;
}

void ChannelListView::didSelectItemView(ChannelListItemView *item) {
    const qsizetype position = m_tiles.indexOf(item);
    // A tile from an earlier fill is no longer in m_tiles and is ignored, like a click on the
    // current one.
    if (!item || item == m_currentItem || position < 0)
        return;
    if (m_currentItem)
        m_currentItem->setNormalStatus();
    m_currentItem = item;
    item->setSelectedStatus();
    if (m_delegate)
        m_delegate->scrollComplete(this, item, qint64(m_tiles.size() - 1 - position));
}
