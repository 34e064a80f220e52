/*
 * Fills the row with five TemplateItemBackView cards in five columns. The shared role names the
 * description as the field and the name as the button, so the two trade places.
 */
#include "browse/FiveSquareBackCell.h"

#include "browse/TemplateItemBackView.h"

FiveSquareBackCell::FiveSquareBackCell(QWidget *parent) : PosterGridCell(parent) {
    for (int i = 0; i < 5; ++i)
        addItemView<TemplateItemBackView>();
}

PosterGridCell::Role FiveSquareBackCell::roleFor(const TemplateItemView *view, int index) const {
    Q_UNUSED(view);
    Q_UNUSED(index);
    return {Mask::Orange, QStringLiteral("DefaultChart4"), Field::Desc, Button::NameCentred};
}

QList<QRect> FiveSquareBackCell::itemFrames(const QSize &size) const {
    return columns(contentRect(size), 5);
}
