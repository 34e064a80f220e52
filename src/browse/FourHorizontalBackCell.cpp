/*
 * Fills the row with four TemplateItemBackView cards and tells PosterGridCell how to treat them:
 * one role for all, whatever the index, and four columns, a count that has to follow the
 * constructor's loop.
 */
#include "browse/FourHorizontalBackCell.h"

#include "browse/TemplateItemBackView.h"

FourHorizontalBackCell::FourHorizontalBackCell(QWidget *parent) : PosterGridCell(parent) {
    for (int i = 0; i < 4; ++i)
        addItemView<TemplateItemBackView>();
}

PosterGridCell::Role FourHorizontalBackCell::roleFor(const TemplateItemView *view,
                                                     int index) const {
    Q_UNUSED(view);
    Q_UNUSED(index);
    return {Mask::Orange, QStringLiteral("DefaultChart1"), Field::Name, Button::DescCentred};
}

QList<QRect> FourHorizontalBackCell::itemFrames(const QSize &size) const {
    return columns(contentRect(size), 4);
}
