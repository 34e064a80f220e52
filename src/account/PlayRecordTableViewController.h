// The play-record popover's table for eight and more records: 22-point rows of
// PlayRecordCell, each handed its record and the panel as delegate.
#pragma once

#include "account/PlayRecordCellDelegate.h"
#include "uikit/CocoaTableViewController.h"
#include "uikit/RowListDataSource.h"

#include <QList>

class PlayRecordTableViewController : public CocoaTableViewController, public RowListDataSource {
    Q_OBJECT
public:
    using Record = std::shared_ptr<UserPlayRecordVideo>;
    // Eight rows show at once.
    static constexpr QSize kSize{230, 176};

    void setContent(const QList<Record> &records, PlayRecordCellDelegate *delegate);
    QList<Record> listInfoArr() const { return m_listInfoArr; }

    int numberOfRows(RowListView *list) override;
    QWidget *viewForRow(RowListView *list, int row) override;
    double heightOfRow(RowListView *list, int row) override;
    bool shouldSelectRow(RowListView *, int) override { return true; }

protected:
    QWidget *loadView() override;

private:
    QList<Record> m_listInfoArr;
    PlayRecordCellDelegate *m_delegate = nullptr;
};
