// The table of a catalogue grid: one row of posters per LibViewTypeList, each in the poster
// cell of its kind, every row as high as the first row's kind. It asks its delegate for more
// when the last loaded row scrolls into view and the result holds more rows.
#pragma once

#include "uikit/CocoaTableViewController.h"
#include "uikit/RowListDataSource.h"
#include "uikit/RowListView.h"
#include "uikit/WeakDelegate.h"

#include <QList>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class LibViewTypeList;
class PosterGridCell;

class LibViewTableViewControllerDelegate {
public:
    virtual ~LibViewTableViewControllerDelegate() = default;
    virtual void updateMoreData() = 0;
};

class LibViewTableViewController : public CocoaTableViewController, public RowListDataSource {
    Q_OBJECT
public:
    using TapBlock = std::function<void(const QVariant &item)>;
    using Rows = QList<std::shared_ptr<LibViewTypeList>>;

    static constexpr double kVerticalRowHeight = 350;
    static constexpr double kHorizontalRowHeight = 160;

    // The height of every row when the first row has this kind.
    static double rowHeightForType(const QString &listType);

    // What a scroll that shows `visible` does, the last look having seen `old`.
    enum class Scroll {
        Nothing,    // no new row came into view at the bottom
        AskForMore, // the last loaded row shows and the result has more: ask, keep `old`
        Remember,   // remember `visible` as the last look
    };
    static Scroll scrollOutcome(const RowListView::Range &visible, const RowListView::Range &old,
                                int loadedRows, int totalRow, bool hasDelegate);

    LibViewTableViewController();
    ~LibViewTableViewController() override;

    // Shows the view and scrolls back to the top.
    void recoverUI();
    // Takes the rows loaded so far: `update` inserts the rows past those shown, else the
    // table reloads. `totalRow` is the number of rows of the whole result.
    void setContent(const Rows &rows, TapBlock tapBlock, qint32 totalRow, bool update);
    LibViewTableViewControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(LibViewTableViewControllerDelegate *delegate) { m_delegate = delegate; }
    // A spinner with its mask over the view, and the table hidden when `hide` is set.
    void beginUpdateUI(bool hide);
    void endUpdateUI();
    void updateRange();
    void prepareForNewDisplay();

    RowListView *scrollView() const { return tableView(); }
    const Rows &listInfoArr() const { return m_listInfoArr; }
    qint32 totalRow() const { return m_totalRow; }
    qint32 curRow() const { return m_curRow; }
    qint32 loadCount() const { return m_loadCount; }
    QString listType() const { return m_listType; }
    RowListView::Range oldRange() const { return m_oldRange; }

    int numberOfRows(RowListView *list) override;
    QWidget *viewForRow(RowListView *list, int row) override;
    double heightOfRow(RowListView *list, int row) override;
    bool shouldSelectRow(RowListView *, int) override { return true; }
    void didAddRowView(RowListView *list, QWidget *view, int row) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    Rows m_listInfoArr;
    QList<QPointer<PosterGridCell>> m_cellArr;
    TapBlock m_tapBlock;
    RowListView::Range m_oldRange;
    WeakDelegate<LibViewTableViewControllerDelegate> m_delegate;
    qint32 m_totalRow = 0;
    qint32 m_curRow = 0;
    qint32 m_loadCount = 0;
    QString m_listType;
};
