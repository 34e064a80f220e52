/*
 * Shows one tree node as an optional picture followed by its name on a single line. setContent
 * only fills in the title, clears the old picture and decides whether the icon takes part; the
 * download starts in setNormalStatus or setSelectedStatus, so one of them has to follow it. The
 * icon reports the arrived picture back through the delegate, and its size then drives a new
 * layout.
 */
#include "browse/TreeSingleCell.h"

#include "browse/ElidedLabel.h"
#include "browse/PosterPictureView.h"
#include "browse/TreeData.h"

#include "uikit/WebCacheImageView.h"

namespace {
// The comma expression runs the registration for its side effect and yields true, so initialising
// a namespace constant is enough to trigger it.
[[maybe_unused]] const bool treeSingleCellRegistered =
    (CocoaXIBCell::registerCell<TreeSingleCell>(), true);
constexpr int kSingleIconGap = 4;
} // namespace

TreeSingleCell::TreeSingleCell(QWidget *parent)
    : CocoaXIBCell(parent), m_title(new ElidedLabel(this)), m_icon(new WebCacheImageView(this)) {
    QFont font = m_title->font();
    font.setPixelSize(12);
    m_title->setFont(font);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setImageScaling(WebCacheImageView::Scaling::ProportionallyDown);
    m_icon->hide();
    setTextColor(m_title, titleColor());
    // height() here is the class's static 23, which hides QWidget::height().
    resize(200, int(height()));
}

TreeSingleCell::~TreeSingleCell() {
    // The icon is a child widget and is destroyed by the QWidget base after this part of the cell
    // is gone, so it must not keep a pointer to it.
    m_icon->setWebCacheDelegate(nullptr);
}

void TreeSingleCell::initCell() {
    m_icon->setWebCacheDelegate(this);
}

void TreeSingleCell::setContent(const std::shared_ptr<TreeData> &data) {
    m_data = data;
    m_title->setText(data ? data->nodeName() : QString());
    const bool hasIcon = data && !data->iconUrls().isEmpty();
    // A reused row shows nothing of the node it showed before.
    m_icon->cancelWebImageLoad();
    m_icon->setImage(QImage());
    // With the old size kept, the title would be indented for a picture that is no longer shown.
    m_iconSize = QSize();
    m_icon->setVisible(hasIcon);
    layoutContent();
}

void TreeSingleCell::setNormalStatus() {
    m_selected = false;
    setTextColor(m_title, titleColor());
    loadIcon(0);
}

void TreeSingleCell::setSelectedStatus() {
    m_selected = true;
    setTextColor(m_title, Qt::white);
    // With one URL the marked look keeps the normal picture.
    loadIcon(1);
}

void TreeSingleCell::loadIcon(qsizetype index) {
    // isHidden() reports only an explicit hide, so a row whose parent is not on screen yet still
    // loads its picture.
    if (!m_data || m_icon->isHidden())
        return;
    const QStringList urls = m_data->iconUrls();
    if (urls.isEmpty())
        return;
    const QUrl url = PosterPictureView::escapedURL(urls.value(std::min(index, urls.size() - 1)));
    if (url.isEmpty() || url == m_icon->imageURL())
        return;
    m_icon->setImageURL(url);
    // A picture the cache answered at once belongs to a row only made anew: no fade-in.
    if (m_icon->imageURL().isEmpty())
        m_icon->setImage(m_icon->image());
}

void TreeSingleCell::imageViewDownloadImageSuccessed(WebCacheImageView *, const QImage &image,
                                                     const QByteArray &) {
    if (image.isNull())
        return;
    // Layout works in device-independent units: a picture of 40 by 40 pixels with a ratio of 2
    // counts as 20 by 20.
    m_iconSize = image.deviceIndependentSize().toSize();
    layoutContent();
}

QRect TreeSingleCell::titleBand() const {
    return QRect(0, 0, width(), int(height()));
}

void TreeSingleCell::layoutContent() {
    const QRect band = titleBand();
    int x = band.left();
    if (!m_icon->isHidden()) {
        // The picture's own size, scaled down to the line when it is taller.
        QSize size = m_iconSize;
        // In the 23 high band the limit is 21: a 40 by 30 picture becomes 28 by 21, sits at y 1,
        // and the title starts at 28 + 4 = 32. Before a picture arrives the size is invalid (-1 by
        // -1), so nothing is scaled and the title starts at the left edge.
        if (size.height() > band.height() - 2)
            size.scale(size.width(), band.height() - 2, Qt::KeepAspectRatio);
        m_icon->setGeometry(x, band.top() + (band.height() - size.height()) / 2, size.width(),
                            size.height());
        if (size.width() > 0)
            x += size.width() + kSingleIconGap;
    }
    m_title->setGeometry(x, band.top(), std::max(0, width() - x - 4), band.height());
}

void TreeSingleCell::resizeEvent(QResizeEvent *event) {
    CocoaXIBCell::resizeEvent(event);
    layoutContent();
}

void TreeSingleCell::setTextColor(QWidget *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
