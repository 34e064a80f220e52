// The stack of filter rows at the top of a catalogue grid: one row per named filter kind
// of the library, the first kind on top, with 28 points of space above the top row.
#pragma once

#include "search/LibFilterLayout.h"

#include <QList>
#include <QWidget>

#include <memory>

class ChooseFilter;
class LibViewConditionFilterItemView;
class LibViewConditionFilterItemViewDelegate;
class LibViewListCategory;

class LibViewConditionFilterView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kRowX = 60;
    static constexpr qreal kTopSpace = 28;

    // The stack for a library's kinds; its size is its `height` by the rows' width.
    explicit LibViewConditionFilterView(const std::shared_ptr<LibViewListCategory> &category,
                                        QWidget *parent = nullptr,
                                        const LibFilterLayout::Measure &measure = {});

    // The choices of the rows whose choice is not "全部", in the rows' order (the last
    // filter kind first).
    QList<std::shared_ptr<ChooseFilter>> getChooseInfo();
    void setDelegate(LibViewConditionFilterItemViewDelegate *delegate);
    void setEnable(bool enable);

    qreal height() const { return m_height; }
    void setHeight(qreal height) { m_height = height; }
    std::shared_ptr<LibViewListCategory> category() const { return m_category; }
    // The rows, in the order they were added (the last filter kind first).
    const QList<LibViewConditionFilterItemView *> &rows() const { return m_rows; }

private:
    std::shared_ptr<LibViewListCategory> m_category;
    QList<std::shared_ptr<ChooseFilter>> m_chooseInfoArr;
    QList<LibViewConditionFilterItemView *> m_rows;
    qreal m_height = 0;
};
