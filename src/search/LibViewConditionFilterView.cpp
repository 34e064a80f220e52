/*
 * Builds a row for each named filter kind and stacks the rows in bottom-left coordinates, with
 * m_height as the running top edge. The constructor does all the layout; the other methods walk
 * m_rows to collect choices or to hand the delegate and the enabled state down. The rows are
 * children of this widget, so Qt deletes them with it.
 */
#include "search/LibViewConditionFilterView.h"

#include "search/ChooseFilter.h"
#include "search/LibViewConditionFilterItemView.h"
#include "search/LibViewFilterList.h"
#include "search/LibViewListCategory.h"

#include "uikit/DesignGeometry.h"

LibViewConditionFilterView::LibViewConditionFilterView(
    const std::shared_ptr<LibViewListCategory> &category, QWidget *parent,
    const LibFilterLayout::Measure &measure)
    : QWidget(parent), m_category(category) {
    const QList<std::shared_ptr<LibViewFilterList>> kinds =
        category ? category->filterItems().objects<LibViewFilterList>()
                 : QList<std::shared_ptr<LibViewFilterList>>();
    // Rows stack upwards from the bottom edge, built from the last kind to the first.
    QList<QRectF> frames;
    for (qsizetype i = kinds.size() - 1; i >= 0; --i) {
        if (kinds[i]->filterName().isEmpty())
            continue;
        auto *row = new LibViewConditionFilterItemView(kinds[i], this, measure);
        // The height so far is the new row's y. Rows of one and two lines (31 and 57 high) sit at
        // 0 and 31 and give 88, or 116 with the top space.
        frames << QRectF(kRowX, m_height, LibFilterLayout::kRowWidth, row->getHeight());
        m_height += row->getHeight();
        m_rows << row;
    }
    m_height += kTopSpace;
    resize(DesignGeometry::toPixels(QRectF(0, 0, kRowX + LibFilterLayout::kRowWidth, m_height))
               .size());
    // Frames wait until the widget has its final height.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        DesignGeometry::setFrame(m_rows[i], frames[i]);
}

QList<std::shared_ptr<ChooseFilter>> LibViewConditionFilterView::getChooseInfo() {
    m_chooseInfoArr.clear();
    for (LibViewConditionFilterItemView *row : m_rows) {
        const auto choice = row->getChooseInfo();
        if (!choice->itemIdStr().isEmpty())
            m_chooseInfoArr << choice;
    }
    return m_chooseInfoArr;
}

void LibViewConditionFilterView::setDelegate(LibViewConditionFilterItemViewDelegate *delegate) {
    for (LibViewConditionFilterItemView *row : m_rows)
        row->setDelegate(delegate);
}

void LibViewConditionFilterView::setEnable(bool enable) {
    for (LibViewConditionFilterItemView *row : m_rows)
        row->setEnable(enable);
}
