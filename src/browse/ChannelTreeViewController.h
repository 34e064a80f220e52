// The right-hand part of the channel panel: one channel's tree as the service hands it out,
// level by level and page by page (a level's next page when its last loaded row scrolls into
// view). A click opens or closes a group and plays a leaf on the player tab.
#pragma once

#include "browse/ChannelTreeOutlineView.h"
#include "browse/ChannelTreeRows.h"

#include "uikit/CocoaBaseViewController.h"
#include "uikit/LoadingMore.h"
#include "uikit/RowListDataSource.h"

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"

#include <QPointer>

#include <map>
#include <memory>

class ChannelData;
class MacJsonHttpOperation;
class Tree;
class TreeData;
class TreeRowView;
class TreeSingleCell;

class ChannelTreeViewController : public CocoaBaseViewController,
                                  public JsonHttpOperationDelegate,
                                  public RowListDataSource {
    Q_OBJECT
public:
    static constexpr double kTopLevelDelaySeconds = 0.3;
    static constexpr double kIndentationPerLevel = 10;
    static constexpr int kWidth = 236;
    static constexpr int kLoadingHeight = 30;

    // A row kind: the cell it is drawn with and its height. An unknown kind is drawn as
    // a single row.
    struct CellClass {
        QString reuseIdentifier;
        double height = 0;
        TreeSingleCell *(*load)() = nullptr;
    };
    static const CellClass &cellClassForType(const QString &type);

    ChannelTreeViewController();
    ~ChannelTreeViewController() override;

    // Shows a channel: all running requests are dropped and its top level is asked for;
    // the old tree stays under the spinner until the answer. No channel empties the tree
    // and asks for nothing.
    using CocoaBaseViewController::didAppear;
    void didAppear(const std::shared_ptr<ChannelData> &channel);
    void didDisappear() override;

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void process(const std::shared_ptr<Tree> &answer);
    void processSub(const std::shared_ptr<Tree> &answer);
    void processMore(const std::shared_ptr<Tree> &answer);

    // The outline's view of the model: children of a node (of the root for none).
    qint64 numberOfChildrenOfItem(const TreeData *item) const;
    bool isItemExpandable(const TreeData *item) const;
    std::shared_ptr<TreeData> childOfItem(qint64 index, const TreeData *item) const;

    int numberOfRows(RowListView *list) override;
    QWidget *viewForRow(RowListView *list, int row) override;
    double heightOfRow(RowListView *list, int row) override;
    bool shouldSelectRow(RowListView *list, int row) override;

    // Opening asks for the children of a node that has none, unless another node's
    // children are loading; closing drops a node's children.
    bool shouldExpandItem(const std::shared_ptr<TreeData> &item);
    bool shouldCollapseItem(const std::shared_ptr<TreeData> &item);
    // A click on a row: the mark moves to it, a group opens or closes, a leaf plays. The
    // list's own selection is never used.
    bool shouldSelectItem(const std::shared_ptr<TreeData> &item);
    void itemDidCollapse();
    // What the outline does on a click: open (with the children loaded so far) or close
    // (with every open node below).
    void expandItem(const std::shared_ptr<TreeData> &item);
    void collapseItem(const std::shared_ptr<TreeData> &item);
    bool isItemExpanded(const TreeData *item) const;

    void jumpToVideoPlayer(const std::shared_ptr<TreeData> &item);
    void jumpToLivePlayer(const std::shared_ptr<TreeData> &item);

    // The paging check of one scroll or resize step.
    void prepareForNewDisplay();

    // The row view and the cell of a node, when the node's row is in view.
    TreeRowView *rowViewByItem(const TreeData *item) const;
    TreeSingleCell *cellByItem(const TreeData *item) const;

    void startOperation();
    void cancelOperation();
    void startSubOperation(const QString &nodePath);
    void cancelSubOperation();
    void startMoreOperation(const QString &nodePath, qint64 pageCount);
    void cancelMoreOperation();
    // Empties a subtree, depth first.
    static void removeChildren(TreeData *item);

    ChannelTreeOutlineView *outlineView() const { return m_outlineView; }
    LoadingMore *loading() const { return m_loading; }
    std::shared_ptr<ChannelData> channelData() const { return m_channelData; }
    std::shared_ptr<TreeData> root() const { return m_root; }
    std::shared_ptr<TreeData> selectItem() const { return m_selectItem; }
    const std::vector<ChannelTreeRows::Row> &rows() const { return m_rows; }
    MacJsonHttpOperation *treeOperation() const { return m_treeOperation.get(); }
    MacJsonHttpOperation *subOperation() const { return m_subOperation.get(); }
    MacJsonHttpOperation *moreOperation() const { return m_moreOperation.get(); }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    using OperationSlot = std::shared_ptr<MacJsonHttpOperation> ChannelTreeViewController::*;
    using Processor = void (ChannelTreeViewController::*)(const std::shared_ptr<Tree> &);
    void completeIfCurrent(OperationSlot slot, Processor method,
                           const std::shared_ptr<Tree> &answer, double delay);
    std::shared_ptr<MacJsonHttpOperation> buildTreeOperation(const QString &nodePath,
                                                             qint64 pageCount);
    void toggleItem(const std::shared_ptr<TreeData> &item);
    // Lays the rows out again from the model.
    void reloadRows();
    // A page was shown: check for the next one as if nothing had been seen, so a level
    // whose rows all fit in view still pages.
    void checkPagingAfresh();
    void showLoading();
    void hideLoading();
    // The next-page request goes; its strip goes with it.
    void dropMoreOperation();
    bool isInSubtree(const TreeData *node, const TreeData *top) const;
    // One node carries the mark, found again by its path when its row is made anew.
    void markRow(const TreeData *item, bool marked);

    std::shared_ptr<MacJsonHttpOperation> m_treeOperation;
    std::shared_ptr<MacJsonHttpOperation> m_subOperation;
    std::shared_ptr<MacJsonHttpOperation> m_moreOperation;
    std::shared_ptr<ChannelData> m_channelData;
    std::shared_ptr<TreeData> m_selectItem;
    std::shared_ptr<TreeData> m_expandItem;
    std::shared_ptr<TreeData> m_root;
    ChannelTreeRows::Range m_oldRange;
    std::shared_ptr<TreeData> m_more;
    QPointer<LoadingMore> m_loading;
    QPointer<ChannelTreeOutlineView> m_outlineView;

    std::vector<ChannelTreeRows::Row> m_rows;
    // The open nodes; a node that is gone counts as closed.
    std::map<const TreeData *, std::weak_ptr<TreeData>> m_open;
    bool m_reloading = false;
    // The rows on show belong to the channel before until its top level arrives: they
    // page no more.
    bool m_topLevelPending = false;
};
