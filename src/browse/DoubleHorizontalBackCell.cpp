/*
 * Fills the row with two TemplateItemBackView cards in two columns. Both cards get the same role
 * whatever their index, and the column count has to follow the number of cards the constructor
 * adds.
 */
#include "browse/DoubleHorizontalBackCell.h"

#include "browse/TemplateItemBackView.h"

DoubleHorizontalBackCell::DoubleHorizontalBackCell(QWidget *parent) : PosterGridCell(parent) {
    for (int i = 0; i < 2; ++i)
        addItemView<TemplateItemBackView>();
}

PosterGridCell::Role DoubleHorizontalBackCell::roleFor(const TemplateItemView *view,
                                                       int index) const {
    Q_UNUSED(view);
    Q_UNUSED(index);
    return {Mask::Plain, QStringLiteral("DefaultChart5"), Field::Name, Button::DescLeft};
}

QList<QRect> DoubleHorizontalBackCell::itemFrames(const QSize &size) const {
    return columns(contentRect(size), 2);
}
