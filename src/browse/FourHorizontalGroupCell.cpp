/*
 * Stacks the parts of each group in GroupCell's row and swaps the icon pair of one headline slot
 * per group.
 */
#include "browse/FourHorizontalGroupCell.h"

#include "uikit/ImageRegistry.h"

FourHorizontalGroupCell::FourHorizontalGroupCell(QWidget *parent)
    : GroupCell(GroupItemView::Arrangement::Stacked, kGroups, kHeadlines, parent) {}

std::pair<QPixmap, QPixmap> FourHorizontalGroupCell::iconsFor(const GroupItemView *group,
                                                              const GroupSwichView *slot) const {
    // The last slot is taken to be the group's last child widget, so a widget added after the
    // slots would leave them all with the usual icons.
    QWidget *last = nullptr;
    for (QObject *child : group->children())
        if (auto *view = qobject_cast<QWidget *>(child))
            last = view;
    if (slot != last)
        return GroupCell::iconsFor(group, slot);
    ImageRegistry &images = ImageRegistry::shared();
    return {images.imageNamed(QLatin1String(kLastHeadlineIcon)),
            images.imageNamed(QLatin1String(kLastHeadlineHoverIcon))};
}
