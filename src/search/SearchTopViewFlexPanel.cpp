/*
 * Turns the words and history it is given into stacked rows and separator lines. setSearchHotArr()
 * first checks that there is something to show, then discards the old items, asks
 * SearchFlexPanelLayout for the positions, resizes the panel and creates the new items. Layout
 * positions count from the bottom, so they are flipped against the panel's new height before they
 * reach Qt. Rows report clicks to the delegate stored here, which is handed to each row as it is
 * built.
 */
#include "search/SearchTopViewFlexPanel.h"

#include "search/SearchFlexPanelLayout.h"
#include "search/SearchFlexPanelViewController.h"
#include "search/SearchTopViewFlexPanelBgView.h"
#include "search/SearchTopViewFlexPanelItem.h"

#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {
QString frameImage() {
    return QString::fromLatin1(SearchTopViewFlexPanel::kFrameImage);
}
} // namespace

SearchTopViewFlexPanel::SearchTopViewFlexPanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SearchTopViewFlexPanel"));
    const QSize image = ImageRegistry::shared().sizeOfImage(frameImage());
    // Kept as the built size: the width comes from the frame picture, and later layouts start from
    // this height however small the panel has become.
    m_selfFrame = QRectF(0, 0, image.width(), kHeight);
    resize(m_selfFrame.size().toSize());
    // Created before the rows and lines, so as the oldest child it stays beneath them.
    m_bgView = new SearchTopViewFlexPanelBgView(this);
    m_bgViewFrame = QRectF(0, 0, image.width(), image.height() + 2);
    DesignGeometry::setFrame(m_bgView, m_bgViewFrame);
    m_bgView->setImage(QPixmap::fromImage(ImageRegistry::imageDataWithName(frameImage())));
    m_hotHeight = float(SearchFlexPanelLayout::kHotHeightRatio * kHeight);
    m_autoCompleteHeight = float(SearchFlexPanelLayout::kAutoCompleteHeightRatio * kHeight);
}

// Either list alone is enough to keep the drop-down open; the close happens only when both are
// empty.
bool SearchTopViewFlexPanel::checkDataIsError(const QStringList &words,
                                              const QStringList &records) {
    if (!words.isEmpty() || !records.isEmpty())
        return false;
    SearchFlexPanelViewController::closeDropDown();
    return true;
}

// Hides the items immediately but frees them later through the event loop, because a refill can be
// triggered from a row's own mouse handler, which still has to return.
void SearchTopViewFlexPanel::removeAllItem() {
    for (const auto &item : std::as_const(m_allItem)) {
        if (item) {
            item->hide();
            item->deleteLater();
        }
    }
    m_allItem.clear();
}

void SearchTopViewFlexPanel::setSearchHotArr(const QStringList &words, const QStringList &records,
                                             bool isInputWords) {
    if (checkDataIsError(words, records))
        return;
    // Runs only after the check above, so a call with nothing to show leaves the old items in
    // place.
    removeAllItem();
    ImageRegistry &images = ImageRegistry::shared();
    // Uses the built height rather than the current one, so repeated calls with the same input
    // give the same layout instead of shrinking step by step.
    const SearchFlexPanelLayout layout = SearchFlexPanelLayout::layout(
        int(words.size()), int(records.size()), isInputWords, m_selfFrame.height(),
        images.sizeOfImage(QString::fromLatin1(SearchFlexPanelLayout::kLine1)).height(),
        images.sizeOfImage(QString::fromLatin1(SearchFlexPanelLayout::kLine2)).height());

    // A fresh background picture and the built size first; the layout then sets the height.
    m_bgView->setImage(QPixmap::fromImage(ImageRegistry::imageDataWithName(frameImage())));
    resize(int(m_selfFrame.width()), int(layout.height));
    // The flips below need this final height; with the earlier one, the items would be shifted by
    // the difference.
    const double H = layout.height;
    // Either the background covers the whole resized panel, or it keeps its built frame and is
    // only moved to fit the new height.
    if (layout.backgroundFillsPanel)
        m_bgView->setGeometry(QRect(QPoint(0, 0), size()));
    else
        m_bgView->setGeometry(DesignGeometry::flip(m_bgViewFrame, H).toRect());

    for (const auto &line : layout.lines) {
        auto *view = new QLabel(this);
        const QPixmap image = images.imageNamed(line.image);
        view->setPixmap(image);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QSize size = images.sizeOfImage(line.image);
        view->setGeometry(
            DesignGeometry::flip(QRectF(line.x, line.y, size.width(), size.height() + 2), H)
                .toRect());
        view->show();
        m_allItem.append(view);
    }
    for (const auto &row : layout.rows) {
        auto *item = new SearchTopViewFlexPanelItem(this);
        // The geometry has to be set before setItemText(), which places the label and icon from
        // the row's current width.
        item->setGeometry(
            DesignGeometry::flip(QRectF(0, row.y, width(), SearchFlexPanelLayout::kRowHeight), H)
                .toRect());
        QString text;
        switch (row.type) {
        case SearchFlexPanelLayout::Word:
            // An index outside the list yields a null string, for which the row creates no label.
            text = words.value(row.index);
            break;
        case SearchFlexPanelLayout::History:
            text = records.value(row.index);
            break;
        case SearchFlexPanelLayout::HistoryHeader:
            text = QStringLiteral("搜索历史");
            break;
        default:
            text = QStringLiteral("热门搜索");
            break;
        }
        item->setItemText(text, row.type, row.index);
        // May be null when no delegate has been set yet; setDelegate() then supplies the existing
        // rows later.
        item->setDelegate(m_delegate.get());
        item->show();
        m_allItem.append(item);
    }
}

// Remembers the delegate for rows built by later refills and also updates those on show.
void SearchTopViewFlexPanel::setDelegate(SearchTopViewFlexPanelItemDelegate *delegate) {
    m_delegate = delegate;
    for (auto *row : rows())
        row->setDelegate(delegate);
}

QList<QWidget *> SearchTopViewFlexPanel::allItem() const {
    QList<QWidget *> items;
    for (const auto &item : m_allItem)
        if (item)
            items.append(item);
    return items;
}

// The cast filters out the separator labels and items already destroyed, leaving the text rows in
// placement order.
QList<SearchTopViewFlexPanelItem *> SearchTopViewFlexPanel::rows() const {
    QList<SearchTopViewFlexPanelItem *> result;
    for (const auto &item : m_allItem)
        if (auto *row = qobject_cast<SearchTopViewFlexPanelItem *>(item.data()))
            result.append(row);
    return result;
}

// Accepting the event keeps Qt from passing it on to the parent widget.
void SearchTopViewFlexPanel::mousePressEvent(QMouseEvent *event) {
    event->accept();
}

void SearchTopViewFlexPanel::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
}

void SearchTopViewFlexPanel::wheelEvent(QWheelEvent *event) {
    event->accept();
}
