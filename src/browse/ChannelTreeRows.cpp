/*
 * Flattens the open part of the tree into rows and decides when scrolling calls for another page.
 * Both functions work only on their arguments, so the caller keeps the rows and the seen range and
 * passes them in again at the next step.
 */
#include "browse/ChannelTreeRows.h"

#include "browse/TreeData.h"

namespace {

void appendLevel(std::vector<ChannelTreeRows::Row> &rows, const std::shared_ptr<TreeData> &parent,
                 int level, const std::function<bool(const TreeData *)> &isOpen) {
    const qint64 count = parent->childCount();
    for (qint64 i = 0; i < count; ++i) {
        auto node = parent->childAt(i);
        if (!node)
            continue;
        // A parent is pushed before its children, which gives the order on screen.
        rows.push_back({node, parent, level});
        if (isOpen && isOpen(node.get()))
            appendLevel(rows, node, level + 1, isOpen);
    }
}

} // namespace

std::vector<ChannelTreeRows::Row>
ChannelTreeRows::flatten(const std::shared_ptr<TreeData> &root,
                         const std::function<bool(const TreeData *)> &isOpen) {
    std::vector<Row> rows;
    if (root)
        appendLevel(rows, root, 0, isOpen);
    return rows;
}

ChannelTreeRows::PagingCheck ChannelTreeRows::pagingCheck(const std::vector<Row> &rows,
                                                          Range visible, Range seen,
                                                          bool nextPageLoading) {
    PagingCheck result{seen, nullptr};
    if (nextPageLoading)
        return result;
    // One past the last row in view: location 10 and length 20 give 30, so the last row is 29.
    const qint64 end = qint64(visible.location) + visible.length;
    // Scrolling back over rows already seen does not count.
    if (qint64(seen.location) + seen.length >= end)
        return result;
    result.seen = visible;
    // The range can be empty or reach past the rows; there is then no last row to look at.
    if (end < 1 || end > qint64(rows.size()))
        return result;
    const Row &last = rows[size_t(end - 1)];
    if (!last.parent || last.parent->isEnd())
        return result;
    const qint64 count = last.parent->childCount();
    if (count > 0 && last.parent->childAt(count - 1) == last.node)
        result.parent = last.parent;
    return result;
}
