/*
 * Shows a row of groups, one per data item, and turns clicks into taps. The constructor makes a
 * fixed number of groups, initCell gives them their delegates and icons, and setContent fills or
 * hides each one. A group's position in m_groups is also its item's index, which is how a click on
 * a mask or a headline finds its item.
 */
#include "browse/GroupCell.h"

#include "browse/ElidedLabel.h"
#include "browse/PosterGridCell.h"
#include "browse/PosterPictureView.h"
#include "browse/TemplateData.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/ImageRegistry.h"
#include "uikit/VyrotvMacMethod.h"

GroupCell::GroupCell(GroupItemView::Arrangement arrangement, int groups, int headlineSlots,
                     QWidget *parent)
    : TemplateCell(parent) {
    for (int i = 0; i < groups; ++i)
        m_groups << new GroupItemView(arrangement, headlineSlots, this);
}

// iconsFor is virtual, so the icons are set here: called from this class's constructor, it would
// not reach a subclass's override.
void GroupCell::initCell() {
    for (GroupItemView *group : std::as_const(m_groups)) {
        group->setDelegate(this);
        if (MaskImageView *mask = group->maskImageView()) {
            mask->setMaskAttr(PosterGridCell::maskOrange(),
                              ImageRegistry::shared().imageNamed(QLatin1String(kPlayIcon)), true);
            mask->setDelegate(this);
            setSwichAttr(group);
        }
    }
}

std::pair<QPixmap, QPixmap> GroupCell::iconsFor(const GroupItemView *,
                                                const GroupSwichView *) const {
    ImageRegistry &images = ImageRegistry::shared();
    return {images.imageNamed(QLatin1String(kHeadlineIcon)),
            images.imageNamed(QLatin1String(kHeadlineHoverIcon))};
}

void GroupCell::setSwichAttr(GroupItemView *group) {
    for (QObject *child : group->children())
        if (auto *slot = qobject_cast<GroupSwichView *>(child)) {
            const auto [normal, hover] = iconsFor(group, slot);
            slot->setAttr(normal, hover);
        }
}

void GroupCell::setContent(const std::shared_ptr<LHSafeMutableArray> &datas, TapBlock tapBlock) {
    TemplateCell::setContent(datas, std::move(tapBlock));
    // A missing list counts as empty and hides every group. With three items and four groups,
    // groups 0 to 2 are filled and group 3 is hidden; items beyond the last group are not shown.
    const qint64 count = datas ? datas->count() : 0;
    for (int i = 0; i < m_groups.size(); ++i) {
        GroupItemView *group = m_groups[i];
        if (i < count) {
            fill(group, datas->objectAtIndex(i));
        } else {
            // A hidden group must not receive a picture meant for its earlier item.
            group->pic()->cancelWebImageLoad();
            group->icon()->cancelWebImageLoad();
            group->hide();
        }
    }
}

void GroupCell::fill(GroupItemView *group, const QVariant &element) {
    // Null when the element holds no TemplateData; the group is then still shown, with the
    // placeholder, empty texts and a null headline list.
    const auto item = std::dynamic_pointer_cast<TemplateData>(element.value<ArchivablePtr>());

    group->pic()->showPicture(ImageRegistry::shared().imageNamed(QLatin1String(kPlaceholder)),
                              item ? item->picUrl() : QString());
    group->icon()->showPicture(QPixmap(), item ? item->icon() : QString());

    group->name()->setText(item ? item->name() : QString());
    group->desc()->setText(item ? item->desc() : QString());
    // An absent or unreadable colour paints the panel black.
    group->setPanelColor(
        VyrotvMacMethod::colorWithHexColorString(item ? item->bgcolor() : QString()));
    group->setContent(item ? item->ext().safeList() : nullptr);
    group->show();
}

void GroupCell::clickAction(MaskImageView *maskView) {
    // The mask has to be a direct child of its group, because only its parent is looked up;
    // otherwise the index is -1.
    const qsizetype index =
        maskView ? m_groups.indexOf(qobject_cast<GroupItemView *>(maskView->parentWidget())) : -1;
    tap(itemAt(index));
}

void GroupCell::groupItemView(GroupItemView *group, const QVariant &headline) {
    tap(itemAt(m_groups.indexOf(group)), headline);
}

void GroupCell::resizeEvent(QResizeEvent *) {
    const QList<QRect> frames =
        PosterGridCell::columns(PosterGridCell::contentRect(size()), int(m_groups.size()));
    // One frame was asked for per group, so both lists are walked with the same index.
    for (int i = 0; i < m_groups.size(); ++i)
        m_groups[i]->setGeometry(frames[i]);
}
