#include "browse/TitleExtImageView.h"

#include "browse/PosterPictureView.h"
#include "browse/TemplateData.h"

#include "BaseKit/utils/LHSafeMutableArray.h"

#include <cmath>

TitleExtImageView::TitleExtImageView(QWidget *parent) : QWidget(parent) {
    for (int i = 0; i < kSlotCount; ++i) {
        auto *slot = new TitleItemView(this);
        slot->pic()->show();
        resetSlotSize(slot);
        slot->hide();
    }
    awakeFromNib();
}

void TitleExtImageView::resetSlotSize(TitleItemView *slot) const {
    // Room to show and click the link before its picture arrives, or if it never does.
    slot->setWidthConstraint(m_heightConstraint);
    slot->setHeightConstraint(m_heightConstraint);
}

void TitleExtImageView::awakeFromNib() {
    for (TitleItemView *slot : slotViews()) {
        PosterPictureView *picture = slot->pic();
        connect(picture, &PosterPictureView::imageLoaded, this, [this, picture](bool success) {
            if (success)
                imageViewDownloadImageSuccessed(picture, picture->image().deviceIndependentSize());
            else
                imageViewDownloadImageFailed(picture);
        });
        slot->setDelegate(this);
    }
}

QList<TitleItemView *> TitleExtImageView::slotViews() const {
    QList<TitleItemView *> all;
    for (QObject *child : children())
        if (auto *slot = qobject_cast<TitleItemView *>(child))
            all << slot;
    return all;
}

QSizeF TitleExtImageView::slotSize(const QSizeF &picture, qreal maxHeight) {
    return QSizeF(picture.width(), picture.height() > maxHeight ? maxHeight : picture.height());
}

qreal TitleExtImageView::stripWidth(qreal leftSpace, const QList<qreal> &shownSlotWidths) {
    if (shownSlotWidths.isEmpty())
        return leftSpace;
    qreal width = leftSpace + kSlotGap * (shownSlotWidths.size() - 1);
    for (const qreal slot : shownSlotWidths)
        width += slot;
    return width;
}

void TitleExtImageView::setContent(const std::shared_ptr<LHSafeMutableArray> &links) {
    m_datas = links;
    const qint64 n = links ? links->count() : 0;
    const QList<TitleItemView *> all = slotViews();
    // Every slot is shown or hidden before any picture starts: one from the cache arrives
    // while its load starts and sizes the strip for the slots shown at that moment.
    for (int i = 0; i < all.size(); ++i) {
        TitleItemView *slot = all[i];
        // A refilled slot never gets the picture its earlier link asked for, nor keeps its
        // size: it is the square again until its own picture arrives, and stays one when
        // that picture fails.
        slot->pic()->cancelWebImageLoad();
        if (i < n)
            resetSlotSize(slot);
        slot->setVisible(i < n);
    }
    updateWidthConstraint();
    for (int i = 0; i < all.size() && i < n; ++i) {
        const auto link = links->objectAt<TemplateData>(i);
        all[i]->pic()->showPicture(QPixmap(), link ? link->picUrl() : QString());
    }
    layoutParts();
    emit widthConstraintChanged(m_widthConstraint);
}

void TitleExtImageView::updateWidthConstraint() {
    QList<qreal> widths;
    for (TitleItemView *shown : slotViews())
        if (!shown->isHidden())
            widths << shown->widthConstraint();
    m_widthConstraint = stripWidth(m_leftSpaceConstraint, widths);
}

void TitleExtImageView::imageViewDownloadImageSuccessed(PosterPictureView *imageView,
                                                        const QSizeF &picture) {
    TitleItemView *slot = nullptr;
    for (TitleItemView *candidate : slotViews())
        if (candidate->pic() == imageView)
            slot = candidate;
    if (!slot)
        return;
    const QSizeF size = slotSize(picture, m_heightConstraint);
    slot->setWidthConstraint(size.width());
    slot->setHeightConstraint(size.height());
    // Sized for every slot it shows, not only the one whose picture came last.
    updateWidthConstraint();
    slot->updateTrackingArea(
        QRect(0, 0, int(std::ceil(size.width())), int(std::ceil(size.height()))));
    layoutParts();
    emit widthConstraintChanged(m_widthConstraint);
}

void TitleExtImageView::itemClickAction(TitleItemView *slot) {
    const qsizetype index = slotViews().indexOf(slot);
    const QVariant link = m_datas && index >= 0 ? m_datas->objectAtIndex(index) : QVariant();
    if (m_delegate)
        m_delegate->titleExtImageView(this, link);
}

void TitleExtImageView::layoutParts() {
    qreal x = m_leftSpaceConstraint;
    for (TitleItemView *slot : slotViews()) {
        if (slot->isHidden())
            continue;
        const int w = int(std::ceil(slot->widthConstraint()));
        const int h = int(std::ceil(slot->heightConstraint()));
        slot->setGeometry(int(x), int((height() - h) / 2), w, h);
        x += slot->widthConstraint() + kSlotGap;
    }
}

void TitleExtImageView::resizeEvent(QResizeEvent *) {
    layoutParts();
}
