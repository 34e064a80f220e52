// One group of a group row: the item's picture with the hover mask, its name and description
// on a panel in the item's colour, and its headlines (the item's `ext`) on a light grey panel,
// side by side or stacked.
#pragma once

#include "browse/GroupSwichView.h"

#include <QList>
#include <QVariant>
#include <QWidget>

#include <memory>

class ElidedLabel;
class GroupItemView;
class LHSafeMutableArray;
class MaskImageView;
class PosterPictureView;

class GroupItemViewDelegate {
public:
    virtual ~GroupItemViewDelegate() = default;
    virtual void groupItemView(GroupItemView *group, const QVariant &clickSwichWithData) = 0;
};

class GroupItemView : public QWidget, public GroupSwichViewDelegate {
    Q_OBJECT
public:
    enum class Arrangement { SideBySide, Stacked };
    static constexpr qreal kCornerRadius = 4;
    static inline const QColor panelColor() { return QColor(242, 242, 242); }

    GroupItemView(Arrangement arrangement, int headlineSlots, QWidget *parent = nullptr);
    ~GroupItemView() override;

    void awakeFromNib();
    // Headline slot i shows headline i; slots beyond the list are hidden.
    void setContent(const std::shared_ptr<LHSafeMutableArray> &headlines);
    void clickAction(GroupSwichView *slot) override;

    const QList<GroupSwichView *> &swichArr() const { return m_swichArr; }
    std::shared_ptr<LHSafeMutableArray> datas() const { return m_datas; }
    GroupItemViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(GroupItemViewDelegate *delegate) { m_delegate = delegate; }

    QWidget *leftPanel() const { return m_leftPanel; }
    QWidget *rightPanel() const { return m_rightPanel; }
    PosterPictureView *pic() const { return m_pic; }
    MaskImageView *maskImageView() const { return m_maskImageView; }
    ElidedLabel *name() const { return m_name; }
    ElidedLabel *desc() const { return m_desc; }
    PosterPictureView *icon() const { return m_icon; }

    // The left panel's colour.
    void setPanelColor(const QColor &color);
    QColor panelColorShown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    Arrangement m_arrangement;
    QList<GroupSwichView *> m_swichArr;
    std::shared_ptr<LHSafeMutableArray> m_datas;
    GroupItemViewDelegate *m_delegate = nullptr;
    QWidget *m_leftPanel = nullptr;
    QWidget *m_rightPanel = nullptr;
    PosterPictureView *m_pic = nullptr;
    MaskImageView *m_maskImageView = nullptr;
    PosterPictureView *m_icon = nullptr;
    ElidedLabel *m_name = nullptr;
    ElidedLabel *m_desc = nullptr;
};
