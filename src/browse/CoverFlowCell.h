// The banner row: the row's items as a cover-flow carousel with a dot per banner under it. A
// click on the middle banner opens it; a click on a side banner or on a dot turns that banner
// to the middle.
#pragma once

#include "browse/CoverFlowPageView.h"
#include "browse/TemplateCell.h"
#include "uikit/CoverFlowView.h"
#include "uikit/MaskImageView.h"

class CoverFlowItemView;

class CoverFlowCell : public TemplateCell,
                      public CoverFlowViewDataSource,
                      public CoverFlowViewDelegate,
                      public CoverFlowPageViewDelegate,
                      public MaskImageViewDelegate {
    Q_OBJECT
public:
    static constexpr const char *kRowType = "banner";
    static constexpr const char *kPlaceholder = "DefaultChart6";
    static constexpr double kItemWidth = 680;
    // Where the carousel stands in the row (top-left origin).
    static constexpr int kCarouselTop = 6;
    static constexpr int kCarouselHeight = 315;
    static constexpr int kDotsBottomMargin = 14;

    explicit CoverFlowCell(QWidget *parent = nullptr);
    ~CoverFlowCell() override;
    static double height() { return 355; }

    void initCell() override;
    void setContent(const std::shared_ptr<LHSafeMutableArray> &datas, TapBlock tapBlock) override;

    CoverFlowView *coverFlowView() const { return m_coverFlowView; }
    CoverFlowPageView *pageView() const { return m_pageView; }
    MaskImageView *maskImageView() const { return m_maskImageView; }

    qint64 numberOfItems(CoverFlowView *carousel) override;
    QWidget *viewForItem(CoverFlowView *carousel, qint64 index, QWidget *reusingView) override;
    double valueForOption(CoverFlowView *carousel, CoverFlowView::Option option,
                          double value) override;
    double itemWidth(CoverFlowView *) override { return kItemWidth; }
    void didSelectItem(CoverFlowView *carousel, qint64 index) override;
    void currentItemIndexDidChange(CoverFlowView *carousel) override;
    void coverFlowPageView(CoverFlowPageView *pageView, qint64 didSelectIndex) override;
    void clickAction(MaskImageView *maskView) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    CoverFlowView *m_coverFlowView = nullptr;
    CoverFlowPageView *m_pageView = nullptr;
    MaskImageView *m_maskImageView = nullptr;
};
