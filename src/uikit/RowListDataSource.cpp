/*
 * Gives every row the list's one height unless a source overrides it.
 */
#include "uikit/RowListDataSource.h"

#include "uikit/RowListView.h"

double RowListDataSource::heightOfRow(RowListView *list, int) {
    return list->rowHeight();
}
