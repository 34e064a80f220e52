/*
 * Fills the row with four TemplateItemView posters in four columns. One role serves them all, so
 * neither the view nor its index matters in roleFor.
 */
#include "browse/FourHorizontalCell.h"

#include "browse/TemplateItemBackView.h"
#include "browse/TemplateItemView.h"

FourHorizontalCell::FourHorizontalCell(QWidget *parent) : PosterGridCell(parent) {
    for (int i = 0; i < 4; ++i)
        addItemView<TemplateItemView>();
}

PosterGridCell::Role FourHorizontalCell::roleFor(const TemplateItemView *view, int index) const {
    Q_UNUSED(view);
    Q_UNUSED(index);
    return {Mask::Orange, QStringLiteral("DefaultChart1"), Field::Name, Button::DescCentred};
}

QList<QRect> FourHorizontalCell::itemFrames(const QSize &size) const {
    return columns(contentRect(size), 4);
}
