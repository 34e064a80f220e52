// A row of four groups, each a picture over its panel and a list of headlines; the last
// headline slot of a group carries a plus icon.
#pragma once

#include "browse/GroupCell.h"

class FourHorizontalGroupCell : public GroupCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "onepicgroupwithverticalheadline";
    static constexpr const char *kLastHeadlineIcon = "TemplateSmallPlusNor";
    static constexpr const char *kLastHeadlineHoverIcon = "TemplateSmallPlusHov";
    static constexpr int kGroups = 4;
    static constexpr int kHeadlines = 5;

    explicit FourHorizontalGroupCell(QWidget *parent = nullptr);
    static double height() { return 423; }

protected:
    std::pair<QPixmap, QPixmap> iconsFor(const GroupItemView *group,
                                         const GroupSwichView *slot) const override;
};
