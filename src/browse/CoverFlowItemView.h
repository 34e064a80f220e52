// One banner of the carousel row: a 680 x 303 picture on black with rounded corners that
// fades out at its top and bottom edges, a corner badge and, on the current banner only,
// a title strip. The carousel draws it in perspective from `layerImage`.
#pragma once

#include "uikit/CoverFlowView.h"

#include <QImage>
#include <QSize>
#include <QWidget>

class ElidedLabel;
class PosterPictureView;

class CoverFlowItemView : public QWidget, public CoverFlowItemLayer {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 6;
    // The picture fades out over this fraction of the height at the top and at the bottom.
    static constexpr qreal kFadeFraction = 0.02;
    static constexpr int kTitleStripHeight = 40;
    static constexpr int kBadgeWidth = 44;
    static constexpr int kBadgeHeight = 22;

    explicit CoverFlowItemView(QWidget *parent = nullptr);

    static CoverFlowItemView *loadFromNib();
    static QSize size() { return QSize(680, 303); }

    void awakeFromNib();
    // The mask is made for the bounds the view has at this moment.
    void setMaskLayer();

    PosterPictureView *pic() const { return m_pic; }
    QWidget *titleView() const { return m_titleView; }
    ElidedLabel *title() const { return m_title; }
    PosterPictureView *icon() const { return m_icon; }

    QImage layerImage(qreal devicePixelRatio) override;

signals:
    // The picture or the badge changed on its own (arrived, faded in).
    void needsDisplay();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    PosterPictureView *m_pic = nullptr;
    PosterPictureView *m_icon = nullptr;
    QWidget *m_titleView = nullptr;
    ElidedLabel *m_title = nullptr;
    QSize m_maskSize;
    QImage m_mask;
};
