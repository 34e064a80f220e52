// Base of the pages built around one row list: the list is the page's own (set by the
// subclass when it builds its view); the data source and delegate are the subclass's.
#pragma once

#include "uikit/CocoaBaseViewController.h"
#include "uikit/RowListView.h"

class CocoaTableViewController : public CocoaBaseViewController {
    Q_OBJECT
public:
    RowListView *tableView() const { return m_tableView; }
    void setTableView(RowListView *tableView) { m_tableView = tableView; }

private:
    QPointer<RowListView> m_tableView;
};
