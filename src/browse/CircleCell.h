// A row of round posters with their names; a click on the circle or the name reports
// the item.
#pragma once

#include "browse/TemplateCell.h"

#include <QList>

class BaseButton;
class CircleItemView;

class CircleCell : public TemplateCell {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "smallround";
    static constexpr int kItemCount = 8;

    explicit CircleCell(QWidget *parent = nullptr);
    static double height() { return 143; }

    void setContent(const std::shared_ptr<LHSafeMutableArray> &datas, TapBlock tapBlock) override;
    const QList<CircleItemView *> &itemViews() const { return m_itemViews; }

    void buttonAction(BaseButton *button);
    void nameBtnAction(BaseButton *button);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int indexOfItemView(const QWidget *view) const;

    QList<CircleItemView *> m_itemViews;
    QList<bool> m_nameActive;
};
