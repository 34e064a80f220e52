/*
 * Hands GroupCell the side-by-side arrangement and this row's two counts.
 */
#include "browse/DoubleHorizontalGroupCell.h"

DoubleHorizontalGroupCell::DoubleHorizontalGroupCell(QWidget *parent)
    : GroupCell(GroupItemView::Arrangement::SideBySide, kGroups, kHeadlines, parent) {}
