// What a row list asks of its owner: the number of rows, the view of a row (taken from
// the list's reuse pool by identifier when there is one), each row's height, and whether
// a clicked row may be chosen; and what it tells: row views added and removed.
#pragma once

class QWidget;
class RowListView;

class RowListDataSource {
public:
    virtual ~RowListDataSource() = default;

    virtual int numberOfRows(RowListView *list) = 0;
    // The view for `row`: ask `list->makeViewWithIdentifier()` first, build one when
    // that gives none. nullptr leaves the row empty.
    virtual QWidget *viewForRow(RowListView *list, int row) = 0;
    // The row's height in pixels; the default is the list's `rowHeight()`.
    virtual double heightOfRow(RowListView *list, int row);
    virtual bool shouldSelectRow(RowListView *, int) { return true; }
    virtual void didAddRowView(RowListView *, QWidget *, int) {}
    virtual void didRemoveRowView(RowListView *, QWidget *, int) {}
};
