/*
 * Feeds the play records to a RowListView as its data source. setContent() stores the records and
 * the delegate before it reloads, because the list's questions about row count and cells are
 * answered from those two fields. Rows are reused where the list has one to give, so viewForRow()
 * sets record and delegate on each of them anew.
 */
#include "account/PlayRecordTableViewController.h"

#include "account/PlayRecordCell.h"
#include "account/PlayRecordLayout.h"
#include "uikit/ProgressIndicatorViews.h"

QWidget *PlayRecordTableViewController::loadView() {
    auto *list = new RowListView;
    list->setObjectName(QStringLiteral("PlayRecordTableViewController"));
    list->resize(kSize);
    list->setRowHeight(PlayRecordLayout::kTableRowHeight);
    list->setBackgroundColor(Qt::transparent);
    list->setDataSource(this);
    setTableView(list);
    return list;
}

void PlayRecordTableViewController::setContent(const QList<Record> &records,
                                               PlayRecordCellDelegate *delegate) {
    m_delegate = delegate;
    m_listInfoArr = records;
    // Called for its effect: the list has to be built by loadView() before tableView() can be
    // reloaded.
    view();
    tableView()->reloadData();
    ProgressIndicatorViews::removeProgressIndicator(view());
}

int PlayRecordTableViewController::numberOfRows(RowListView *) {
    return int(m_listInfoArr.size());
}

QWidget *PlayRecordTableViewController::viewForRow(RowListView *list, int row) {
    auto *cell = qobject_cast<PlayRecordCell *>(
        list->makeViewWithIdentifier(CocoaXIBCell::reuseIdentifier<PlayRecordCell>()));
    if (!cell)
        cell = PlayRecordCell::load();
    if (!cell)
        return nullptr;
    // value() yields a null record for a row outside the list, which setCell() shows as empty
    // texts.
    cell->setCell(m_listInfoArr.value(row));
    cell->setDelegate(m_delegate);
    return cell;
}

double PlayRecordTableViewController::heightOfRow(RowListView *, int) {
    return PlayRecordLayout::kTableRowHeight;
}
