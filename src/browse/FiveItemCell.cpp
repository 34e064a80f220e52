/*
 * Sets one TemplateItemBackView card in the left half and four plain posters, two by two, in the
 * right half. The card is added first, so it has index 0 and takes the first frame.
 */
#include "browse/FiveItemCell.h"

#include "browse/TemplateItemBackView.h"
#include "browse/TemplateItemView.h"

FiveItemCell::FiveItemCell(QWidget *parent) : PosterGridCell(parent) {
    addItemView<TemplateItemBackView>();
    for (int i = 0; i < 4; ++i)
        addItemView<TemplateItemView>();
}

PosterGridCell::Role FiveItemCell::roleFor(const TemplateItemView *view, int index) const {
    Q_UNUSED(view);
    Q_UNUSED(index);
    const bool back = qobject_cast<const TemplateItemBackView *>(view) != nullptr;
    return {index == 0 ? Mask::Plain : Mask::Orange,
            QString::fromLatin1(back ? "DefaultChart3" : "DefaultChart1"), Field::Name,
            back ? Button::DescLeft : Button::DescCentred};
}

QList<QRect> FiveItemCell::itemFrames(const QSize &size) const {
    const QRect content = contentRect(size);
    const int half = (content.width() - kGap) / 2;
    QList<QRect> frames{QRect(content.left(), content.top(), half, content.height())};
    const int rowHeight = (content.height() - kGap / 2) / 2;
    // The right half takes what the rounded-down left half leaves over, so no pixel of the width
    // is lost.
    const QRect right(content.left() + half + kGap, content.top(), content.width() - half - kGap,
                      rowHeight);
    frames += columns(right, 2);
    // The lower row is placed from the bottom edge: with a height of 301 and a row gap of 10, both
    // rows are 145 high and the lower one starts at 156.
    frames += columns(right.translated(0, content.height() - rowHeight), 2);
    return frames;
}
