/*
 * Lays two TemplateItemView posters out in two columns under one shared role. Their descriptions
 * are switched off as they are made, which goes with the role's Button::Untouched.
 */
#include "browse/DoubleHorizontalCell.h"

#include "browse/TemplateItemBackView.h"
#include "browse/TemplateItemView.h"

DoubleHorizontalCell::DoubleHorizontalCell(QWidget *parent) : PosterGridCell(parent) {
    for (int i = 0; i < 2; ++i)
        addItemView<TemplateItemView>()->setShowsDescription(false);
}

PosterGridCell::Role DoubleHorizontalCell::roleFor(const TemplateItemView *view, int index) const {
    Q_UNUSED(view);
    Q_UNUSED(index);
    return {Mask::Plain, QStringLiteral("DefaultChart3"), Field::Name, Button::Untouched};
}

QList<QRect> DoubleHorizontalCell::itemFrames(const QSize &size) const {
    return columns(contentRect(size), 2);
}
