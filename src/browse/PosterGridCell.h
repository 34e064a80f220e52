// The poster cells' shared behaviour: item view i shows item i of the row (the rest hidden)
// with its picture (a placeholder until it arrives), badge, title and description button;
// clicks on them report the item through the tap callback.
#pragma once

#include "browse/TemplateCell.h"
#include "browse/TitleItemView.h"
#include "uikit/MaskImageView.h"

#include <QList>

class BaseButton;
class TemplateItemView;

class PosterGridCell : public TemplateCell,
                       public MaskImageViewDelegate,
                       public TitleItemViewDelegate {
    Q_OBJECT
public:
    enum class Mask { Orange, Plain };
    enum class Field { Name, Desc };
    enum class Button { Untouched, DescCentred, DescLeft, NameCentred, NameLeft };
    struct Role {
        Mask mask = Mask::Orange;
        QString placeholder;
        Field field = Field::Name;
        Button button = Button::DescCentred;
    };

    static constexpr const char *kPlayIcon = "PlayIcon";
    static constexpr const char *kPlayIconBig = "PlayIconBig";
    // The widest the rows' content grows; wider rows centre it.
    static constexpr int kContentMaxWidth = 1040;
    static constexpr int kSideMargin = 24;
    static constexpr int kGap = 20;
    static constexpr int kVerticalPadding = 6;
    static QColor maskOrange() { return QColor(248, 142, 27, int(0.9 * 255 + 0.5)); }

    explicit PosterGridCell(QWidget *parent = nullptr);

    void initCell() override;
    void setContent(const std::shared_ptr<LHSafeMutableArray> &datas, TapBlock tapBlock) override;

    const QList<TemplateItemView *> &itemViews() const { return m_itemViews; }

    // The height the items are laid out in, from the cell's top edge; 0 (the default)
    // follows the cell. A list whose rows are not the cell's own height keeps the posters
    // at the top of a taller row and cuts them at the bottom of a shorter one.
    void setContentHeight(double height);
    double contentHeight() const { return m_contentHeight; }

    // Click handlers of the item views' controls.
    void clickAction(MaskImageView *maskView) override;
    void descBtnAction(BaseButton *button);
    bool answersItemClickAction() const override { return m_takesDescriptionClicks; }
    void itemClickAction(TitleItemView *view) override;

    // The content column of a row of `size`: at most kContentMaxWidth wide, centred.
    static QRect contentRect(const QSize &size);
    // `count` equal columns with kGap between them across `area`.
    static QList<QRect> columns(const QRect &area, int count);

protected:
    template <class V> V *addItemView() {
        auto *view = new V(this);
        m_itemViews.append(view);
        return view;
    }
    // A cell class adds its item views and says which text goes where and where each stands.
    virtual Role roleFor(const TemplateItemView *view, int index) const = 0;
    virtual QList<QRect> itemFrames(const QSize &size) const = 0;
    // The description goes to the multi-line text and the cell takes its clicks.
    void setTakesDescriptionClicks(bool takes) { m_takesDescriptionClicks = takes; }

    void resizeEvent(QResizeEvent *event) override;

private:
    void fill(TemplateItemView *view, int index, const QVariant &item);
    int indexOfItemView(const QWidget *view) const;

    QList<TemplateItemView *> m_itemViews;
    QList<bool> m_buttonActive;
    bool m_takesDescriptionClicks = false;
    double m_contentHeight = 0;
};
