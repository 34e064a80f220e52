// The picture links of a title row: one slot per link, each as wide as its picture and at
// most as high as the strip (a square as high as the strip until a picture arrives); the
// strip holds every slot it shows. A click reports the link.
#pragma once

#include "browse/TitleItemView.h"

#include <QList>
#include <QSizeF>
#include <QVariant>
#include <QWidget>

#include <memory>

class LHSafeMutableArray;
class PosterPictureView;
class TitleExtImageView;

class TitleExtImageViewDelegate {
public:
    virtual ~TitleExtImageViewDelegate() = default;
    virtual void titleExtImageView(TitleExtImageView *, const QVariant &clickImageWithData) = 0;
};

class TitleExtImageView : public QWidget, public TitleItemViewDelegate {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 3;
    static constexpr qreal kSlotGap = 10;

    explicit TitleExtImageView(QWidget *parent = nullptr);

    // Every slot reports its picture and its clicks to the strip.
    void awakeFromNib();
    void setContent(const std::shared_ptr<LHSafeMutableArray> &links);

    // Picture road of the slots: the slot takes the size of the picture that arrived.
    void imageViewDownloadImageSuccessed(PosterPictureView *imageView, const QSizeF &picture);
    // A failed picture leaves the slot as setContent made it (the square), still shown and
    // clickable.
    void imageViewDownloadImageFailed(PosterPictureView *) {}

    bool answersItemClickAction() const override { return true; }
    void itemClickAction(TitleItemView *slot) override;

    QList<TitleItemView *> slotViews() const;
    std::shared_ptr<LHSafeMutableArray> datas() const { return m_datas; }
    TitleExtImageViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TitleExtImageViewDelegate *delegate) { m_delegate = delegate; }

    // The gap before the first slot, and the most a slot may be high.
    qreal leftSpaceConstraint() const { return m_leftSpaceConstraint; }
    qreal heightConstraint() const { return m_heightConstraint; }
    qreal widthConstraint() const { return m_widthConstraint; }

    // A slot as wide as its picture and as high, up to `maxHeight`; the width is kept.
    static QSizeF slotSize(const QSizeF &picture, qreal maxHeight);
    // The strip's width for the shown slots' widths: the leading gap, the slots and the gaps
    // between them.
    static qreal stripWidth(qreal leftSpace, const QList<qreal> &shownSlotWidths);

signals:
    void widthConstraintChanged(qreal width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The square as high as the strip that a link takes until its picture arrives.
    void resetSlotSize(TitleItemView *slot) const;
    // The strip's width for the slots it shows now.
    void updateWidthConstraint();
    void layoutParts();

    std::shared_ptr<LHSafeMutableArray> m_datas;
    TitleExtImageViewDelegate *m_delegate = nullptr;
    qreal m_leftSpaceConstraint = 20;
    qreal m_heightConstraint = 40;
    qreal m_widthConstraint = 0;
};
