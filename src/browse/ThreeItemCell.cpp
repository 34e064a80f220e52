/*
 * Builds one card and two plain posters and places them on a five-column grid, the card over three
 * columns. The card is index 0 in the constructor, the roles and the frames, so these orders must
 * agree.
 */
#include "browse/ThreeItemCell.h"

#include "browse/TemplateItemBackView.h"
#include "browse/TemplateItemView.h"

ThreeItemCell::ThreeItemCell(QWidget *parent) : PosterGridCell(parent) {
    addItemView<TemplateItemBackView>();
    for (int i = 0; i < 2; ++i)
        addItemView<TemplateItemView>()->setShowsDescription(false);
}

PosterGridCell::Role ThreeItemCell::roleFor(const TemplateItemView *view, int index) const {
    Q_UNUSED(view);
    Q_UNUSED(index);
    const bool back = qobject_cast<const TemplateItemBackView *>(view) != nullptr;
    return {index == 0 ? Mask::Plain : Mask::Orange,
            QString::fromLatin1(back ? "DefaultChart3" : "DefaultChart2"),
            back ? Field::Desc : Field::Name, back ? Button::NameLeft : Button::Untouched};
}

QList<QRect> ThreeItemCell::itemFrames(const QSize &size) const {
    const QRect content = contentRect(size);
    // With a content width of 1000 and a gap of 10, a column is 192 and the card 596, three
    // columns and two gaps. Division remainders go to the card.
    const int column = (content.width() - 4 * kGap) / 5;
    const int large = content.width() - 2 * (column + kGap);
    QList<QRect> frames{QRect(content.left(), content.top(), large, content.height())};
    frames += columns(QRect(content.left() + large + kGap, content.top(),
                            content.width() - large - kGap, content.height()),
                      2);
    return frames;
}
