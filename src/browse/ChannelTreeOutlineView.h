// The row list of the channel tree, with the indentation its rows take per level.
#pragma once

#include "uikit/RowListView.h"

class ChannelTreeOutlineView : public RowListView {
    Q_OBJECT
public:
    using RowListView::RowListView;

    // Points of indentation per level of the tree.
    double indentationPerLevel() const { return m_indentation; }
    void setIndentationPerLevel(double points) { m_indentation = points; }

private:
    double m_indentation = 10;
};
