/*
 * Shows the catalogue's rows as poster cells and asks the delegate for more when scrolling reaches
 * the last loaded row. setContent stores the rows and tells the list, which then fetches count,
 * heights and cells through the data source methods. m_oldRange remembers how far the user has
 * scrolled, m_curRow how many rows were last set, and m_loadCount how many row views are still
 * awaited before the spinner goes.
 */
#include "search/LibViewTableViewController.h"

#include "search/LibViewTypeList.h"

#include "browse/FourHorizontalCell.h"
#include "browse/FourVerticalCell.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "uikit/ProgressIndicatorViews.h"

#include <QVBoxLayout>

double LibViewTableViewController::rowHeightForType(const QString &listType) {
    return LibViewTypeList::isSmallVertical(listType) ? kVerticalRowHeight : kHorizontalRowHeight;
}

// Compares where the visible range ends with where the remembered one ended. With 8 of 20 rows
// loaded and an old end of 5, a new end of 4 gives Nothing, 6 gives Remember and 8 gives
// AskForMore. Once all 20 are loaded, an end of 20 is merely remembered.
LibViewTableViewController::Scroll
LibViewTableViewController::scrollOutcome(const RowListView::Range &visible,
                                          const RowListView::Range &old, int loadedRows,
                                          int totalRow, bool hasDelegate) {
    const qint64 end = qint64(visible.location) + visible.length;
    if (end <= qint64(old.location) + old.length)
        return Scroll::Nothing;
    if (end == loadedRows && end < totalRow && hasDelegate)
        return Scroll::AskForMore;
    return Scroll::Remember;
}

LibViewTableViewController::LibViewTableViewController() {
    // viewForRow dequeues both cell classes, so they are registered before a list can ask for one.
    CocoaXIBCell::registerCell<FourVerticalCell>();
    CocoaXIBCell::registerCell<FourHorizontalCell>();
}

LibViewTableViewController::~LibViewTableViewController() {
    m_listInfoArr.clear();
    m_cellArr.clear();
    m_delegate = nullptr;
}

QWidget *LibViewTableViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("LibViewTableViewController"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *list = new RowListView(view);
    list->setObjectName(QStringLiteral("LibViewTableView"));
    layout->addWidget(list);
    setTableView(list);
    return view;
}

void LibViewTableViewController::viewDidLoad() {
    CocoaTableViewController::viewDidLoad();
    RowListView *list = tableView();
    // A starting value; setContent replaces it with the height for the rows' type.
    list->setRowHeight(kVerticalRowHeight);
    list->setBackgroundColor(Qt::transparent);
    list->setDataSource(this);
    connect(list, &RowListView::boundsChanged, this,
            &LibViewTableViewController::prepareForNewDisplay);
}

void LibViewTableViewController::recoverUI() {
    if (QWidget *page = view())
        page->show();
    if (RowListView *list = tableView())
        list->scrollToY(0);
}

void LibViewTableViewController::setContent(const Rows &rows, TapBlock tapBlock, qint32 totalRow,
                                            bool update) {
    m_cellArr.clear();
    m_listInfoArr = rows;
    m_tapBlock = std::move(tapBlock);
    m_totalRow = totalRow;
    // The first row's type sets the height for the whole list. An empty list keeps the earlier
    // type.
    if (!rows.isEmpty() && rows.first())
        m_listType = rows.first()->type();
    const qint32 count = qint32(rows.size());
    RowListView *list = tableView();
    // `rows` is the full list in both cases, not just the new page. Going from 8 rows to 12 leaves
    // 4 to wait for, which is why m_curRow may change only after this.
    if (update) {
        // The rows past those shown are new; the shown ones keep their views.
        m_loadCount = count - m_curRow;
        if (list)
            list->noteNumberOfRowsChanged();
    } else {
        m_loadCount = count;
        if (list)
            list->reloadData();
    }
    m_curRow = count;
    // Paging is measured from what is visible now, so the next request needs a scroll beyond this
    // point.
    updateRange();
    if (list)
        list->setRowHeight(rowHeightForType(m_listType));
}

void LibViewTableViewController::beginUpdateUI(bool hide) {
    if (QWidget *page = view())
        ProgressIndicatorViews::showProgressIndicator(page, 0, true);
    if (hide && tableView())
        tableView()->hide();
}

void LibViewTableViewController::endUpdateUI() {
    if (QWidget *page = view())
        ProgressIndicatorViews::removeProgressIndicator(page);
    // Shows the list whether or not beginUpdateUI hid it.
    if (RowListView *list = tableView())
        list->show();
}

void LibViewTableViewController::updateRange() {
    if (RowListView *list = tableView())
        m_oldRange = list->rowsInView();
}

void LibViewTableViewController::prepareForNewDisplay() {
    RowListView *list = tableView();
    if (!list)
        return;
    const RowListView::Range visible = list->rowsInView();
    switch (scrollOutcome(visible, m_oldRange, int(m_listInfoArr.size()), m_totalRow,
                          delegate() != nullptr)) {
    case Scroll::Nothing:
        break;
    case Scroll::AskForMore:
        // m_oldRange stays as it was, so further scrolling at the end asks again until setContent
        // runs; the delegate has to ignore repeats, as LibViewController does through m_isRequest.
        delegate()->updateMoreData();
        break;
    case Scroll::Remember:
        m_oldRange = visible;
        break;
    }
}

int LibViewTableViewController::numberOfRows(RowListView *) {
    return int(m_listInfoArr.size());
}

QWidget *LibViewTableViewController::viewForRow(RowListView *list, int row) {
    // An index out of range yields a null pointer here and so no view.
    const auto rowList = m_listInfoArr.value(row);
    if (!rowList)
        return nullptr;
    const bool vertical = LibViewTypeList::isSmallVertical(rowList->type());
    PosterGridCell *cell =
        vertical ? static_cast<PosterGridCell *>(CocoaXIBCell::dequeueCell<FourVerticalCell>(list))
                 : CocoaXIBCell::dequeueCell<FourHorizontalCell>(list);
    if (!cell)
        return nullptr;
    cell->setContentHeight(vertical ? FourVerticalCell::height() : FourHorizontalCell::height());
    m_cellArr.append(cell);
    const auto items = rowList->templateData().safeList();
    // The cell's handler captures a copy of the block and not this controller, so it keeps working
    // with the block it was made with after setContent sets another.
    TapBlock tap = m_tapBlock;
    // The cell gets an array of its own, empty if the row has no items.
    cell->setContent(items ? std::make_shared<LHSafeMutableArray>(*items)
                           : LHSafeMutableArray::array(),
                     [tap](const QVariant &data, const QVariant &) {
                         if (tap)
                             tap(data);
                     });
    return cell;
}

// One height serves every row, while viewForRow picks the cell by each row's own type; the rows of
// a list are expected to share a type.
double LibViewTableViewController::heightOfRow(RowListView *, int) {
    return rowHeightForType(m_listType);
}

// Counts down from setContent's figure and removes the spinner on the view that brings it to zero.
void LibViewTableViewController::didAddRowView(RowListView *, QWidget *, int) {
    if (--m_loadCount == 0)
        if (QWidget *page = view())
            ProgressIndicatorViews::removeProgressIndicator(page);
}
