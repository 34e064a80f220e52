/*
 * Fills the row with five TemplateItemView posters, whatever the class name says, in five columns.
 * The loop and the column count have to change together; the role is shared by all.
 */
#include "browse/FourVerticalCell.h"

#include "browse/TemplateItemBackView.h"
#include "browse/TemplateItemView.h"

FourVerticalCell::FourVerticalCell(QWidget *parent) : PosterGridCell(parent) {
    for (int i = 0; i < 5; ++i)
        addItemView<TemplateItemView>();
}

PosterGridCell::Role FourVerticalCell::roleFor(const TemplateItemView *view, int index) const {
    Q_UNUSED(view);
    Q_UNUSED(index);
    return {Mask::Orange, QStringLiteral("DefaultChart2"), Field::Name, Button::DescCentred};
}

QList<QRect> FourVerticalCell::itemFrames(const QSize &size) const {
    return columns(contentRect(size), 5);
}
