/*
 * Fills the row with four DescItemView cards in four columns and turns on description clicks for
 * the row. DescItemView switches the card's ordinary description off, which goes with
 * Button::Untouched in the shared role.
 */
#include "browse/FourHorizontalDescCell.h"

#include "browse/DescItemView.h"
#include "browse/TemplateItemBackView.h"

FourHorizontalDescCell::FourHorizontalDescCell(QWidget *parent) : PosterGridCell(parent) {
    setTakesDescriptionClicks(true);
    for (int i = 0; i < 4; ++i)
        addItemView<DescItemView>();
}

PosterGridCell::Role FourHorizontalDescCell::roleFor(const TemplateItemView *view,
                                                     int index) const {
    Q_UNUSED(view);
    Q_UNUSED(index);
    return {Mask::Orange, QStringLiteral("DefaultChart1"), Field::Name, Button::Untouched};
}

QList<QRect> FourHorizontalDescCell::itemFrames(const QSize &size) const {
    return columns(contentRect(size), 4);
}
