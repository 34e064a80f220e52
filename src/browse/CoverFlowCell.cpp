/*
 * Joins a banner carousel, its page dots and a click mask over the middle banner. The cell feeds
 * the carousel as its data source and passes events between the parts: a dot scrolls the carousel,
 * a selected banner moves the dot, and a click on the mask taps the current item. The mask and the
 * dots report nothing until initCell has made the cell their delegate.
 */
#include "browse/CoverFlowCell.h"

#include "browse/CoverFlowItemView.h"
#include "browse/ElidedLabel.h"
#include "browse/PosterItem.h"
#include "browse/PosterPictureView.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/ImageRegistry.h"

CoverFlowCell::CoverFlowCell(QWidget *parent) : TemplateCell(parent) {
    m_coverFlowView = new CoverFlowView(this);
    m_coverFlowView->setDataSource(this);
    m_coverFlowView->setDelegate(this);
    m_pageView = new CoverFlowPageView(this);
    m_maskImageView = new MaskImageView(this);
    m_maskImageView->setCursor(Qt::PointingHandCursor);
    layoutParts();
}

CoverFlowCell::~CoverFlowCell() {
    // The parts are child widgets and are deleted after this destructor has run, so they must not
    // call back into the cell by then.
    m_coverFlowView->setDelegate(nullptr);
    m_coverFlowView->setDataSource(nullptr);
    m_pageView->setDelegate(nullptr);
}

void CoverFlowCell::initCell() {
    m_maskImageView->setMaskAttr(QColor(), ImageRegistry::shared().imageNamed("PlayIconBig"), true);
    m_maskImageView->setDelegate(this);
    m_coverFlowView->setType(CoverFlowView::Type::CoverFlow);
    m_coverFlowView->setScrollEnabled(false);
    m_pageView->setDelegate(this);
    // The strip of dots changes width with its content and has to be centred again each time.
    connect(m_pageView, &CoverFlowPageView::widthConstraintChanged, this,
            &CoverFlowCell::layoutParts);
}

void CoverFlowCell::setContent(const std::shared_ptr<LHSafeMutableArray> &datas,
                               TapBlock tapBlock) {
    // The base class gets the data first, because the carousel's reload comes back to
    // numberOfItems and viewForItem, which read it from there.
    TemplateCell::setContent(datas, std::move(tapBlock));
    // An empty row clears the carousel and the dots too, so a reused cell never keeps the
    // banners of the row it showed before.
    m_coverFlowView->reloadData();
    m_pageView->setContent(datas ? datas->count() : 0);
}

qint64 CoverFlowCell::numberOfItems(CoverFlowView *) {
    const auto items = datas();
    return items ? items->count() : 0;
}

QWidget *CoverFlowCell::viewForItem(CoverFlowView *carousel, qint64 index, QWidget *reusingView) {
    auto *view = qobject_cast<CoverFlowItemView *>(reusingView);
    // The signal is connected only for a new view; doing it on reuse would add one more connection
    // each time.
    if (!view) {
        view = CoverFlowItemView::loadFromNib();
        if (!view)
            return nullptr;
        // A new view at index 0 starts with its title showing; after that
        // currentItemIndexDidChange decides which title is seen.
        if (index == 0)
            view->titleView()->show();
        connect(view, &CoverFlowItemView::needsDisplay, carousel,
                [carousel, view] { carousel->itemViewNeedsDisplay(view); });
    }
    const auto item = PosterItem::fromVariant(itemAt(index));

    // Pictures and title are set even without an item, so a reused view does not keep those of its
    // former banner.
    view->pic()->showPicture(ImageRegistry::shared().imageNamed(QLatin1String(kPlaceholder)),
                             item ? item->picUrl() : QString());
    view->icon()->showPicture(QPixmap(), item ? item->icon() : QString());

    view->title()->setText(item ? item->name() : QString());
    return view;
}

double CoverFlowCell::valueForOption(CoverFlowView *, CoverFlowView::Option option, double value) {
    using Option = CoverFlowView::Option;
    switch (option) {
    case Option::Wrap:
        return 1;
    case Option::ShowBackfaces:
        return 1;
    case Option::VisibleItems:
        return 3;
    case Option::Tilt:
        // The float literals are widened on purpose of type only: 0.7f becomes about 0.69999999,
        // not the double 0.7.
        return double(0.7f);
    case Option::Spacing:
        return double(0.158f);
    case Option::FadeMin:
        return double(-0.8f);
    case Option::FadeMax:
        return double(0.8f);
    case Option::FadeRange:
        return double(1.0f);
    default:
        // Options not listed keep the value the carousel passed in.
        return value;
    }
}

void CoverFlowCell::didSelectItem(CoverFlowView *, qint64 index) {
    m_pageView->setSelectedPage(index);
}

void CoverFlowCell::currentItemIndexDidChange(CoverFlowView *carousel) {
    QWidget *current = carousel->currentItemView();
    // Only the current banner shows its title; with no current view all visible ones hide theirs.
    for (QWidget *view : carousel->visibleItemViews())
        if (auto *item = qobject_cast<CoverFlowItemView *>(view))
            item->titleView()->setVisible(view == current);
}

void CoverFlowCell::coverFlowPageView(CoverFlowPageView *, qint64 index) {
    m_coverFlowView->scrollToItemAtIndex(index, true);
}

void CoverFlowCell::clickAction(MaskImageView *) {
    // A click while the banners move is dropped, not kept for later.
    if (m_coverFlowView->isDragging() || m_coverFlowView->isDecelerating() ||
        m_coverFlowView->isScrolling())
        return;
    // The mask has no index of its own, so the carousel is asked which banner lies under it. An
    // empty row gives no valid item and no tap.
    const QVariant item = itemAt(m_coverFlowView->currentItemIndex());
    if (!item.isValid())
        return;
    tap(item);
}

void CoverFlowCell::resizeEvent(QResizeEvent *) {
    layoutParts();
}

void CoverFlowCell::layoutParts() {
    const int w = width();
    m_coverFlowView->setGeometry(0, kCarouselTop, w, kCarouselHeight);
    const QSize item = CoverFlowItemView::size();
    // The mask has the size of one banner and is centred in the carousel's band both ways, so it
    // covers just the middle one.
    m_maskImageView->setGeometry((w - item.width()) / 2,
                                 kCarouselTop + (kCarouselHeight - item.height()) / 2, item.width(),
                                 item.height());
    // Rounded up so that a fractional size is not cut: 50.2 gives 51.
    const int dotsWidth = int(std::ceil(m_pageView->widthConstraint()));
    const int dotsHeight = int(std::ceil(CoverFlowPageView::stripHeight()));
    // The dots are measured from the bottom of the cell, so they move with its height while the
    // carousel keeps its fixed top. The qualified call takes the widget's actual height, even
    // where a cell class has a static height() as CircleCell does.
    m_pageView->setGeometry((w - dotsWidth) / 2, QWidget::height() - kDotsBottomMargin - dotsHeight,
                            dotsWidth, dotsHeight);
}
