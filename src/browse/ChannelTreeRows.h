// The rules of the channel tree that need no widget: which nodes show as rows (the
// children of the root, and under every open node its loaded children, each one level
// deeper), and whether a scroll step asks for the next page of a level.
#pragma once

#include "uikit/RowListView.h"

#include <functional>
#include <memory>
#include <vector>

class TreeData;

class ChannelTreeRows {
public:
    struct Row {
        std::shared_ptr<TreeData> node;
        // The node whose children list holds this one: the root for the top level.
        std::shared_ptr<TreeData> parent;
        int level = 0;
    };
    using Range = RowListView::Range;

    // The visible nodes in order, depth first.
    static std::vector<Row> flatten(const std::shared_ptr<TreeData> &root,
                                    const std::function<bool(const TreeData *)> &isOpen);

    struct PagingCheck {
        // The rows to remember as seen (unchanged when nothing new came into view).
        Range seen;
        // The level whose next page to ask for; null for none.
        std::shared_ptr<TreeData> parent;
    };
    // One scroll or resize step: nothing while a next page loads, nor unless a row below
    // every row seen since the last reset comes into view; then the rows in view are
    // remembered, and when the last of them is the last loaded child of its parent and
    // that level has not ended, that parent's next page is due.
    static PagingCheck pagingCheck(const std::vector<Row> &rows, Range visible, Range seen,
                                   bool nextPageLoading);
};
