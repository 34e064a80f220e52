// The group rows: each row item becomes one group (picture, name and description on a panel in
// the item's colour, headlines from its `ext`). A click on a headline taps the item with the
// headline as the sub-entry, so the headline's own jump type decides what opens.
#pragma once

#include "browse/GroupItemView.h"
#include "browse/TemplateCell.h"
#include "uikit/MaskImageView.h"

class GroupCell : public TemplateCell, public MaskImageViewDelegate, public GroupItemViewDelegate {
    Q_OBJECT
public:
    static constexpr const char *kPlaceholder = "DefaultChart1";
    static constexpr const char *kPlayIcon = "PlayIcon";
    static constexpr const char *kHeadlineIcon = "TemplatePlayNor";
    static constexpr const char *kHeadlineHoverIcon = "TemplatePlayHov";

    void initCell() override;
    // Gives the group's headline slots their icons.
    void setSwichAttr(GroupItemView *group);
    void setContent(const std::shared_ptr<LHSafeMutableArray> &datas, TapBlock tapBlock) override;

    void clickAction(MaskImageView *maskView) override;
    void groupItemView(GroupItemView *group, const QVariant &clickSwichWithData) override;

    const QList<GroupItemView *> &groups() const { return m_groups; }

protected:
    GroupCell(GroupItemView::Arrangement arrangement, int groups, int headlineSlots,
              QWidget *parent);
    // The icons of a headline slot (normal, hover), by its place in its group.
    virtual std::pair<QPixmap, QPixmap> iconsFor(const GroupItemView *group,
                                                 const GroupSwichView *slot) const;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fill(GroupItemView *group, const QVariant &element);

    QList<GroupItemView *> m_groups;
};
