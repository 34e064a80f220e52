// The title row: a section heading over the rows that follow it, a "more" button when the
// row item names something to open, and the item's extra links, pictures and texts apart.
// "More" taps the row item; a link taps the row item with the link as the sub-entry.
#pragma once

#include "browse/TemplateCell.h"
#include "browse/TitleExtImageView.h"
#include "browse/TitleExtTextView.h"

class BaseButton;
class QLabel;

class TitleCell : public TemplateCell,
                  public TitleExtImageViewDelegate,
                  public TitleExtTextViewDelegate {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "title";
    static constexpr const char *kMoreTitle = "更多";
    static constexpr const char *kMoreImage = "TemplatePlusNor";
    static constexpr const char *kMoreHoverImage = "TemplatePlusHov";
    static constexpr qreal kHeadingHeight = 28;
    static constexpr int kHeadingTop = 30;
    static constexpr int kStripGap = 24;
    static constexpr int kMoreWidth = 60;
    static inline const QColor textColor() { return QColor(51, 51, 51); }

    explicit TitleCell(QWidget *parent = nullptr);
    static double height() { return 68; }

    void awakeFromNib();
    void initCell() override;
    void setContent(const std::shared_ptr<LHSafeMutableArray> &datas, TapBlock tapBlock) override;

    // The links of an `ext` list with a picture, and those without; none for an absent or
    // empty list.
    static std::shared_ptr<LHSafeMutableArray> getImageData(const QVariant &ext);
    static std::shared_ptr<LHSafeMutableArray> getTextData(const QVariant &ext);

    void titleExtImageView(TitleExtImageView *strip, const QVariant &clickImageWithData) override;
    void titleExtTextView(TitleExtTextView *strip, const QVariant &clickTextWithData) override;
    void moreBtnAction();

    QLabel *title() const { return m_title; }
    BaseButton *moreBtn() const { return m_moreBtn; }
    TitleExtImageView *extImageView() const { return m_extImageView; }
    TitleExtTextView *extTextView() const { return m_extTextView; }
    qreal titleWidthConstraint() const { return m_titleWidthConstraint; }
    qreal titleHeightConstraint() const { return m_titleHeightConstraint; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    QLabel *m_title = nullptr;
    BaseButton *m_moreBtn = nullptr;
    TitleExtImageView *m_extImageView = nullptr;
    TitleExtTextView *m_extTextView = nullptr;
    qreal m_titleWidthConstraint = 0;
    qreal m_titleHeightConstraint = kHeadingHeight;
};
