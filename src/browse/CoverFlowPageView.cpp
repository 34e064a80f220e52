/*
 * Builds the strip of dots and keeps its selection as the one disabled button. The dots are not
 * stored but read back from the widget's children, so a dot's page index is its place among the
 * child buttons. A click goes through buttonAction to the delegate, while setSelectedPage moves
 * the selection without telling the delegate.
 */
#include "browse/CoverFlowPageView.h"

#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"

CoverFlowPageView::CoverFlowPageView(QWidget *parent) : QWidget(parent) {
    resize(0, int(stripHeight()));
}

qreal CoverFlowPageView::stripHeight() {
    return ImageRegistry::shared().sizeOfImage(QLatin1String(kDotImage)).height() + 2;
}

// Three dots 10 wide start at 0, 25 and 50, with the gap of 15 between them; a count of 0 or less
// gives no frames.
QList<QRectF> CoverFlowPageView::dotFrames(qint64 pages, const QSizeF &dotSize) {
    QList<QRectF> frames;
    qreal x = 0;
    for (qint64 k = 0; k < pages; ++k) {
        frames << QRectF(x, 0, dotSize.width(), dotSize.height() + 2);
        x += dotSize.width() + kDotGap;
    }
    return frames;
}

// There is one gap fewer than dots: three dots 10 wide give 3 * 10 + 2 * 15 = 60. Without the
// test, 0 pages would give -15.
qreal CoverFlowPageView::stripWidth(qint64 pages, qreal dotWidth) {
    return pages > 0 ? pages * dotWidth + (pages - 1) * kDotGap : 0;
}

QList<BaseButton *> CoverFlowPageView::dots() const {
    QList<BaseButton *> dots;
    for (QObject *child : children())
        if (auto *dot = qobject_cast<BaseButton *>(child))
            dots << dot;
    return dots;
}

void CoverFlowPageView::setContent(qint64 pages) {
    for (BaseButton *dot : dots()) {
        // Out of the strip at once; freed once the click that may be running is over.
        dot->hide();
        // Deletion is deferred, so a dot left as a child would still be listed by dots() and shift
        // the indexes of the new ones.
        dot->setParent(nullptr);
        dot->deleteLater();
    }
    ImageRegistry &images = ImageRegistry::shared();
    const QPixmap normal = images.imageNamed(QLatin1String(kDotImage));
    const QPixmap hover = images.imageNamed(QLatin1String(kDotHoverImage));
    const QPixmap selected = images.imageNamed(QLatin1String(kDotSelectedImage));
    const QSizeF dotSize = images.sizeOfImage(QLatin1String(kDotImage));
    resize(width(), int(std::ceil(dotSize.height() + 2)));
    for (const QRectF &frame : dotFrames(pages, dotSize)) {
        BaseButton *dot = BaseButton::loadFromNib();
        if (!dot)
            continue;
        dot->setParent(this);
        DesignGeometry::setFrame(dot, frame);
        dot->setImage(normal);
        dot->cell()->setHoverImage(hover);
        dot->cell()->setDisableImage(selected);
        dot->setCursor(Qt::PointingHandCursor);
        dot->awakeFromNib();
        connect(dot, &BaseButton::singleClicked, this, [this, dot] { buttonAction(dot); });
        dot->show();
    }
    m_widthConstraint = stripWidth(pages, dotSize.width());
    emit widthConstraintChanged(m_widthConstraint);
    setSelectedPage(0);
}

void CoverFlowPageView::buttonAction(BaseButton *dot) {
    const qint64 index = dots().indexOf(dot);
    if (index < 0)
        return;
    // The old dot is enabled first; the other way round, resetEnabled could find the new dot and
    // undo its selection.
    resetEnabled();
    dot->setEnabled(false);
    if (m_delegate)
        m_delegate->coverFlowPageView(this, index);
}

void CoverFlowPageView::setSelectedPage(qint64 index) {
    resetEnabled();
    const QList<BaseButton *> all = dots();
    if (index >= 0 && index < all.size())
        all[index]->setEnabled(false);
}

// Stopping at the first disabled dot is enough while at most one is disabled.
void CoverFlowPageView::resetEnabled() {
    for (BaseButton *dot : dots()) {
        if (!dot->isEnabled()) {
            dot->setEnabled(true);
            return;
        }
    }
}
