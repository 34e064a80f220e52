/*
 * Shows up to eight items in a fixed set of item views that are made once and refilled by
 * setContent. Views without an item are hidden. A click is traced from the button through its
 * parent to the view's index, and the item at that place goes to the tap block.
 */
#include "browse/CircleCell.h"

#include "browse/CircleItemView.h"
#include "browse/PosterGridCell.h"
#include "browse/PosterItem.h"
#include "browse/PosterPictureView.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/BaseButton.h"
#include "uikit/VyrotvMacMethod.h"

CircleCell::CircleCell(QWidget *parent) : TemplateCell(parent) {
    for (int i = 0; i < kItemCount; ++i) {
        auto *view = new CircleItemView(this);
        m_itemViews.append(view);
        BaseButton *circle = view->circleButton();
        BaseButton *name = view->nameBtn();
        // The button is captured because both handlers find their item from it.
        connect(circle, &BaseButton::singleClicked, this, [this, circle] { buttonAction(circle); });
        connect(name, &BaseButton::singleClicked, this, [this, name] { nameBtnAction(name); });
    }
    m_nameActive = QList<bool>(kItemCount, false);
}

void CircleCell::setContent(const std::shared_ptr<LHSafeMutableArray> &datas, TapBlock tapBlock) {
    TemplateCell::setContent(datas, std::move(tapBlock));
    const qint64 count = datas ? datas->count() : 0;
    const QColor grey(51, 51, 51);
    for (int i = 0; i < m_itemViews.size(); ++i) {
        CircleItemView *view = m_itemViews[i];
        // The old load is cancelled before the view is hidden or refilled, so a late picture of
        // the previous row cannot turn up in a reused cell.
        view->pic()->cancelWebImageLoad();
        // With five items, views 5 to 7 are hidden; items past the eighth are not shown.
        if (i >= count) {
            view->hide();
            continue;
        }
        const auto item = PosterItem::fromVariant(datas->objectAtIndex(i));
        view->pic()->showPicture(QPixmap(), item ? item->picUrl() : QString());
        const QString name = item ? item->name() : QString();
        BaseButton *button = view->nameBtn();
        button->setProperty("tag", i);
        // An empty name turns off the click on the name and its hand cursor, while the circle
        // stays clickable.
        m_nameActive[i] = !name.isEmpty();
        const QFont font = button->font();
        button->setAttributedTitle(VyrotvMacMethod::attributedStringByTitle(name, grey, font));
        button->cell()->setHoverTitle(
            VyrotvMacMethod::attributedStringByTitle(name, Qt::black, font));
        button->setCursor(name.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        view->show();
    }
}

int CircleCell::indexOfItemView(const QWidget *view) const {
    for (int i = 0; i < m_itemViews.size(); ++i)
        if (m_itemViews[i] == view)
            return i;
    return -1;
}

void CircleCell::buttonAction(BaseButton *button) {
    tap(itemAt(button ? indexOfItemView(button->parentWidget()) : -1));
}

void CircleCell::nameBtnAction(BaseButton *button) {
    const int index = button ? indexOfItemView(button->parentWidget()) : -1;
    // The index is tested first, as -1 must not reach the list of flags.
    if (index < 0 || !m_nameActive[index])
        return;
    // The hover look is ended before the tap is reported, not left to a later leave event.
    button->mouseExited();
    tap(itemAt(button->property("tag").toInt()));
}

void CircleCell::resizeEvent(QResizeEvent *) {
    const QList<QRect> frames =
        PosterGridCell::columns(PosterGridCell::contentRect(size()), kItemCount);
    // Hidden views are placed too, so setContent can show them later without a new layout.
    for (int i = 0; i < m_itemViews.size(); ++i)
        m_itemViews[i]->setGeometry(frames[i]);
}
