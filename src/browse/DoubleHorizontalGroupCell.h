// A row of two groups, each a picture beside four headlines with play icons.
#pragma once

#include "browse/GroupCell.h"

class DoubleHorizontalGroupCell : public GroupCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "onepicgroupwithfourheadline";
    static constexpr int kGroups = 2;
    static constexpr int kHeadlines = 4;

    explicit DoubleHorizontalGroupCell(QWidget *parent = nullptr);
    static double height() { return 199; }
};
