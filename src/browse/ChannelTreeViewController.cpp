/*
 * Loads and shows the tree of one channel, with at most one request of each kind under way: the
 * top level, the children of an opened node, and the next page of a level. Answers arrive in
 * didDownloadedJsonData, pass through completeIfCurrent and are stored in the TreeData nodes under
 * m_root. reloadRows then flattens the open nodes into m_rows, which the data source methods read.
 * After new rows come in, checkPagingAfresh sees whether the view already reaches the end of a
 * level and needs another page.
 */
#include "browse/ChannelTreeViewController.h"

#include "browse/ChannelData.h"
#include "browse/ChannelTreeOutlineView.h"
#include "browse/TemplateViewController.h"
#include "browse/Tree.h"
#include "browse/TreeData.h"
#include "browse/TreeDoubleCell.h"
#include "browse/TreeRowView.h"
#include "browse/TreeSingleCell.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/DesignGeometry.h"
#include "uikit/LoadingMore.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/VyrotvMacMethod.h"

#include <QVBoxLayout>

namespace {

// Registers the cell type and bundles what a row needs from it: the reuse identifier, the height
// and a loader. The loader returns a TreeSingleCell pointer, so every type used here must derive
// from that class.
template <class T> ChannelTreeViewController::CellClass cellClass() {
    CocoaXIBCell::registerCell<T>();
    return {CocoaXIBCell::reuseIdentifier<T>(), T::height(),
            []() -> TreeSingleCell * { return CocoaXIBCell::loadCell<T>(); }};
}

} // namespace

const ChannelTreeViewController::CellClass &
ChannelTreeViewController::cellClassForType(const QString &type) {
    // Function statics, so each cell type is registered once, at the first call.
    static const CellClass single = cellClass<TreeSingleCell>();
    static const CellClass twoLines = cellClass<TreeDoubleCell>();
    // Case does not matter in the type, and whatever is not the double type gets the single cell.
    return type.toLower() == QLatin1String(TreeData::kTypeDouble) ? twoLines : single;
}

ChannelTreeViewController::ChannelTreeViewController() = default;

// The list may outlive this controller and the requests have it as their delegate, so both ties
// are cut before the members go.
ChannelTreeViewController::~ChannelTreeViewController() {
    if (m_outlineView)
        m_outlineView->setDataSource(nullptr);
    cancelOperation();
    cancelSubOperation();
    cancelMoreOperation();
}

QWidget *ChannelTreeViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("ChannelTreeViewController"));
    view->resize(kWidth, 688);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_outlineView = new ChannelTreeOutlineView(view);
    m_outlineView->setObjectName(QStringLiteral("ChannelTreeOutlineView"));
    layout->addWidget(m_outlineView);
    return view;
}

void ChannelTreeViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    QWidget *tree = view();
    VyrotvMacMethod::setBackgroundColor(tree, Qt::white);
    // The root is never a row itself; it only holds the top level's list and paging state.
    m_root = TreeData::create();
    m_outlineView->setIndentationPerLevel(kIndentationPerLevel);
    m_outlineView->setBackgroundColor(Qt::white);
    m_outlineView->setDataSource(this);

    m_loading = LoadingMore::loadFromNib();
    m_loading->setParent(tree);
    VyrotvMacMethod::setBackgroundColor(m_loading, Qt::white);
    // A strip along the bottom edge, where y is 0 in this layout; the flexible margin above keeps
    // it there when the view grows.
    DesignGeometry::setFrame(m_loading, QRectF(0, 0, tree->width(), kLoadingHeight));
    AutoresizingMask::setAutoresizingMask(m_loading, AutoresizingMask::WidthSizable |
                                                         AutoresizingMask::MaxYMargin);
    m_loading->hide();

    // Scrolling and resizing both lead to the paging check.
    connect(m_outlineView, &RowListView::boundsChanged, this,
            &ChannelTreeViewController::prepareForNewDisplay);
    ProgressIndicatorViews::showProgressIndicator(tree, 1, true);
}

void ChannelTreeViewController::didAppear(const std::shared_ptr<ChannelData> &channel) {
    CocoaBaseViewController::didAppear(nullptr);
    QWidget *tree = view();
    // Requests of the previous channel end before m_channelData changes, so none of their answers
    // can land in the new tree.
    cancelOperation();
    cancelSubOperation();
    dropMoreOperation();
    m_channelData = channel;
    // The old rows stay on screen until the new top level arrives. The flag stops them from asking
    // for pages meanwhile, which would pair the new channel's id with an old node's path.
    m_topLevelPending = bool(channel);
    if (!channel) {
        // Nothing to show and nothing to ask for.
        removeChildren(m_root.get());
        m_open.clear();
        reloadRows();
        ProgressIndicatorViews::removeProgressIndicator(tree);
        return;
    }
    // The spinner from viewDidLoad or from an earlier call may still be showing; a second one is
    // not stacked on it.
    if (!ProgressIndicatorViews::isExistProgressIndicator(tree))
        ProgressIndicatorViews::showProgressIndicator(tree, 1, true);
    startOperation();
}

void ChannelTreeViewController::didDisappear() {
    CocoaBaseViewController::didDisappear();
    cancelOperation();
    cancelSubOperation();
    dropMoreOperation();
}

// The operation's address tells which of the three requests has answered; an operation that
// matches none of them changes nothing in the tree.
void ChannelTreeViewController::didDownloadedJsonData(JsonHttpOperation *operation,
                                                      const QVariant &object,
                                                      const HttpError &error) {
    const bool accepted = jsonProcess(operation, object, error);
    // The cast gives null for an answer that is not a Tree, which is then handled like a failed
    // request.
    const auto answer = std::dynamic_pointer_cast<Tree>(object.value<ArchivablePtr>());
    if (m_treeOperation && operation == m_treeOperation.get()) {
        if (accepted && answer)
            completeIfCurrent(&ChannelTreeViewController::m_treeOperation,
                              &ChannelTreeViewController::process, answer, kTopLevelDelaySeconds);
        else
            cancelOperation();
    } else if (m_subOperation && operation == m_subOperation.get()) {
        if (accepted && answer)
            completeIfCurrent(&ChannelTreeViewController::m_subOperation,
                              &ChannelTreeViewController::processSub, answer, 0);
        else
            cancelSubOperation();
    } else if (m_moreOperation && operation == m_moreOperation.get()) {
        // The page count was raised before the request went out, so a failure lowers it again: a
        // failed page 3 leaves the count at 2, and the next try asks for 3.
        if (accepted && answer) {
            completeIfCurrent(&ChannelTreeViewController::m_moreOperation,
                              &ChannelTreeViewController::processMore, answer, 0);
        } else {
            // The same page is asked for again at the next scroll step.
            if (m_more)
                m_more->setPageCount(std::max<qint64>(1, m_more->pageCount() - 1));
            dropMoreOperation();
            // With the seen range kept, pagingCheck would find nothing new at the same scroll
            // position and the retry would wait for a deeper scroll.
            m_oldRange = {};
        }
    }
}

void ChannelTreeViewController::completeIfCurrent(OperationSlot slot, Processor method,
                                                  const std::shared_ptr<Tree> &answer,
                                                  double delay) {
    // Applied only while its request is still the current one of its kind: an answer that
    // waits its turn while the channel changes never reaches the new tree.
    completeCall(
        [this, slot, method, answer, operation = this->*slot] {
            if (operation && this->*slot == operation)
                (this->*method)(answer);
        },
        delay);
}

void ChannelTreeViewController::process(const std::shared_ptr<Tree> &answer) {
    // The panel may have gone while the answer waited for its delay: nothing to fill.
    if (!m_outlineView)
        return;
    QWidget *tree = view();
    ProgressIndicatorViews::removeProgressIndicator(tree);
    // A page asked for the rows this answer replaces would land in the new tree.
    dropMoreOperation();
    // Cleared before the paging check at the end, which does nothing while the flag is set.
    m_topLevelPending = false;
    removeChildren(m_root.get());
    m_open.clear();
    const auto items = answer->items();
    // The node gets its own copy, because processMore appends to this list and the answer's list
    // should not grow with it. An answer without a list becomes an empty one.
    m_root->setChildList(
        std::make_shared<LHSafeMutableArray>(items ? *items : LHSafeMutableArray()));
    m_root->setPageCount(1);
    // A short page ends the level. A level that exactly fills its pages costs one more request,
    // whose empty answer sets the end in processMore.
    m_root->setIsEnd(m_root->childCount() < Tree::kPageSize);
    reloadRows();
    // The jump to the top can report changed bounds; the flag holds the paging check back until
    // the single call below.
    m_reloading = true;
    m_outlineView->scrollToY(0);
    m_reloading = false;
    checkPagingAfresh();
}

// The node was marked open when its request began, so storing the children and rebuilding the rows
// is enough to show them. If it was closed meanwhile, the children are kept but not shown, and the
// next opening uses them without a request.
void ChannelTreeViewController::processSub(const std::shared_ptr<Tree> &answer) {
    const std::shared_ptr<TreeData> node = m_expandItem;
    // Frees the slot, since shouldExpandItem refuses to load another node while it is taken.
    cancelSubOperation();
    if (!node)
        return;
    const auto items = answer->items();
    node->setChildList(std::make_shared<LHSafeMutableArray>(items ? *items : LHSafeMutableArray()));
    node->setPageCount(1);
    node->setIsEnd(node->childCount() < Tree::kPageSize);
    reloadRows();
    checkPagingAfresh();
}

void ChannelTreeViewController::processMore(const std::shared_ptr<Tree> &answer) {
    const std::shared_ptr<TreeData> node = m_more;
    // Must come before the paging check below, which asks for nothing while a next page is
    // loading.
    dropMoreOperation();
    if (!node)
        return;
    const auto items = answer->items();
    const qint64 count = items ? items->count() : 0;
    // An empty page counts as short too, so the level stops asking.
    if (count < Tree::kPageSize)
        node->setIsEnd(true);
    // A node closed meanwhile has no list to add to: its page is dropped.
    const auto children = node->childList();
    if (count > 0 && children) {
        for (const QVariant &item : items->allObjects())
            children->addObject(item);
        reloadRows();
    }
    // If the added rows still do not fill the view, this asks for the following page at once.
    checkPagingAfresh();
}

// A null item stands for the root, as it does in childOfItem.
qint64 ChannelTreeViewController::numberOfChildrenOfItem(const TreeData *item) const {
    return (item ? item : m_root.get())->childCount();
}

bool ChannelTreeViewController::isItemExpandable(const TreeData *item) const {
    return item && item->expandable();
}

std::shared_ptr<TreeData> ChannelTreeViewController::childOfItem(qint64 index,
                                                                 const TreeData *item) const {
    return (item ? item : m_root.get())->childAt(index);
}

int ChannelTreeViewController::numberOfRows(RowListView *) {
    return int(m_rows.size());
}

QWidget *ChannelTreeViewController::viewForRow(RowListView *list, int row) {
    if (row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    const ChannelTreeRows::Row &entry = m_rows[size_t(row)];
    const std::shared_ptr<TreeData> node = entry.node;
    const CellClass &cls = cellClassForType(node->type());
    // Views are reused by cell type, so a single cell is not handed to a row that needs the double
    // one.
    auto *rowView = qobject_cast<TreeRowView *>(list->makeViewWithIdentifier(cls.reuseIdentifier));
    if (!rowView) {
        TreeSingleCell *cell = cls.load();
        if (!cell)
            return nullptr;
        cell->initCell();
        rowView = new TreeRowView(cell);
        RowListView::setViewIdentifier(rowView, cls.reuseIdentifier);
        // Connected once, when the view is made. Reuse can move the view to another row, so the
        // click looks up its current row instead of remembering the first one; the weak pointer
        // covers a view that has gone.
        QPointer<TreeRowView> weakRow(rowView);
        connect(rowView, &TreeRowView::disclosureClicked, this, [this, weakRow] {
            const int at = weakRow && m_outlineView ? m_outlineView->rowForView(weakRow) : -1;
            if (at >= 0 && size_t(at) < m_rows.size())
                toggleItem(m_rows[size_t(at)].node);
        });
    }
    rowView->setIndentationPerLevel(m_outlineView->indentationPerLevel());
    rowView->setLevel(entry.level);
    rowView->setDisclosure(node->expandable(), isItemExpanded(node.get()));
    TreeSingleCell *cell = rowView->cell();
    cell->setContent(node);
    // The marked node keeps its mark when its row is made anew, and so does a node with
    // the same path (also in another channel's tree).
    const QString path = node->nodePath();
    // An empty path does not count as a match, or nodes without a path would share one mark.
    const bool marked = m_selectItem && (m_selectItem == node ||
                                         (!path.isEmpty() && path == m_selectItem->nodePath()));
    rowView->setSelected(marked);
    if (marked) {
        cell->setSelectedStatus();
        // The selection moves to the node now shown, because markRow finds rows by pointer and
        // could not unmark this one through the old object.
        m_selectItem = node;
    } else {
        cell->setNormalStatus();
    }
    return rowView;
}

double ChannelTreeViewController::heightOfRow(RowListView *, int row) {
    if (row < 0 || size_t(row) >= m_rows.size())
        return 0;
    return cellClassForType(m_rows[size_t(row)].node->type()).height;
}

// The click is handled here and the answer is false, so the list makes no selection of its own;
// the mark is kept through m_selectItem.
bool ChannelTreeViewController::shouldSelectRow(RowListView *, int row) {
    if (row >= 0 && size_t(row) < m_rows.size())
        shouldSelectItem(m_rows[size_t(row)].node);
    return false;
}

// Loaded children open at once. Otherwise a request for them starts and the node opens without
// rows until processSub fills it. While another node's children are loading, the opening is
// refused.
bool ChannelTreeViewController::shouldExpandItem(const std::shared_ptr<TreeData> &item) {
    if (item->childCount() > 0)
        return true;
    if (m_subOperation)
        return false;
    m_expandItem = item;
    startSubOperation(item->nodePath());
    return true;
}

bool ChannelTreeViewController::shouldCollapseItem(const std::shared_ptr<TreeData> &item) {
    // The next page of a level that goes away is not waited for.
    if (m_moreOperation && m_more && isInSubtree(m_more.get(), item.get()))
        dropMoreOperation();
    // Comes after the subtree test above, which needs the child lists. With them gone, the next
    // opening loads the node afresh from page 1.
    removeChildren(item.get());
    return true;
}

bool ChannelTreeViewController::shouldSelectItem(const std::shared_ptr<TreeData> &item) {
    if (item != m_selectItem) {
        // The old mark is removed while m_selectItem still points to the old node.
        markRow(m_selectItem.get(), false);
        m_selectItem = item;
        markRow(item.get(), true);
    }
    // A click on a group's row opens or closes it, just like its disclosure control; other nodes
    // may start a player, depending on their jump type.
    if (item->isGroup()) {
        if (item->expandable())
            toggleItem(item);
        return false;
    }
    const QString jumpType = TemplateViewController::jumpTypeOf(*item);
    if (TemplateViewController::isJumpType(jumpType, TemplateViewController::kJumpVideoPlayer))
        jumpToVideoPlayer(item);
    else if (TemplateViewController::isJumpType(jumpType, TemplateViewController::kJumpLivePlayer))
        jumpToLivePlayer(item);
    return false;
}

void ChannelTreeViewController::markRow(const TreeData *item, bool marked) {
    TreeRowView *rowView = rowViewByItem(item);
    // A node without a row view is left alone; viewForRow sets the right mark when its view is
    // made.
    if (!rowView)
        return;
    rowView->setSelected(marked);
    if (marked)
        rowView->cell()->setSelectedStatus();
    else
        rowView->cell()->setNormalStatus();
}

void ChannelTreeViewController::toggleItem(const std::shared_ptr<TreeData> &item) {
    if (!item || !item->expandable())
        return;
    if (isItemExpanded(item.get()))
        collapseItem(item);
    else
        expandItem(item);
}

void ChannelTreeViewController::itemDidCollapse() {
    // The rows that moved up after closing count as seen. With 12 rows in view from row 0, the
    // next page is considered only once a row beyond the twelfth appears.
    m_oldRange = m_outlineView->rowsInView();
}

bool ChannelTreeViewController::isItemExpanded(const TreeData *item) const {
    const auto it = m_open.find(item);
    // The map is keyed by raw address, which a new node may get after an old one is freed. The
    // weak reference must still lead to this very node, so a stale entry does not make a new node
    // look open.
    return it != m_open.end() && it->second.lock().get() == item;
}

void ChannelTreeViewController::expandItem(const std::shared_ptr<TreeData> &item) {
    if (!item || isItemExpanded(item.get()) || !shouldExpandItem(item))
        return;
    // Recorded before the children arrive, so that the rebuild in processSub shows them.
    m_open[item.get()] = item;
    // Children already loaded open with it.
    const qint64 count = item->childCount();
    for (qint64 i = 0; i < count; ++i) {
        const auto child = item->childAt(i);
        if (child && child->expandable())
            expandItem(child);
    }
    reloadRows();
    // With no children yet a load is under way, and processSub makes this check when it ends.
    if (count > 0)
        checkPagingAfresh();
}

void ChannelTreeViewController::collapseItem(const std::shared_ptr<TreeData> &item) {
    if (!item || !isItemExpanded(item.get()))
        return;
    // Every open node below closes with it.
    for (auto it = m_open.begin(); it != m_open.end();) {
        const auto node = it->second.lock();
        // Finding the nodes below relies on the child lists, so this runs before
        // shouldCollapseItem empties them. The closing node itself is kept until that call agrees,
        // and entries of freed nodes are swept out on the way.
        if (!node || (node != item && isInSubtree(node.get(), item.get())))
            it = m_open.erase(it);
        else
            ++it;
    }
    if (!shouldCollapseItem(item))
        return;
    m_open.erase(item.get());
    reloadRows();
    itemDidCollapse();
}

// Walks the loaded children depth first. The top node counts as part of its own subtree, so
// closing a node also drops the next page of its own level.
bool ChannelTreeViewController::isInSubtree(const TreeData *node, const TreeData *top) const {
    if (!node || !top)
        return false;
    if (node == top)
        return true;
    const qint64 count = top->childCount();
    for (qint64 i = 0; i < count; ++i)
        if (isInSubtree(node, top->childAt(i).get()))
            return true;
    return false;
}

void ChannelTreeViewController::jumpToVideoPlayer(const std::shared_ptr<TreeData> &item) {
    MainWindowAccess::shared()->playVideo(QString::number(qint32(item->videoId().integer())));
}

void ChannelTreeViewController::jumpToLivePlayer(const std::shared_ptr<TreeData> &item) {
    MainWindowAccess::shared()->playLive(item->videoId().integer(), item->cameraId().integer());
}

void ChannelTreeViewController::prepareForNewDisplay() {
    // Bounds changes caused by this class's own reloads and scrolling are ignored, and so are the
    // old rows while a new top level is awaited.
    if (m_reloading || m_topLevelPending || !m_outlineView)
        return;
    const auto check = ChannelTreeRows::pagingCheck(m_rows, m_outlineView->rowsInView(), m_oldRange,
                                                    bool(m_moreOperation));
    // Stored even when no page is due, so that scrolling back up and down over the same rows does
    // not count as new.
    m_oldRange = check.seen;
    if (!check.parent)
        return;
    m_more = check.parent;
    showLoading();
    // The count is that of the last page asked for: 1 after the first load, so the first request
    // from here is for page 2.
    m_more->setPageCount(m_more->pageCount() + 1);
    startMoreOperation(m_more->nodePath(), m_more->pageCount());
}

void ChannelTreeViewController::checkPagingAfresh() {
    // An empty seen range makes the rows in view count as new, so a level whose end is already
    // visible gets its next page without a scroll.
    m_oldRange = {};
    prepareForNewDisplay();
}

void ChannelTreeViewController::reloadRows() {
    // Rebuilt before reloadData, because the list's questions about count, height and views are
    // answered from m_rows. Code that changes the nodes or m_open has to call this, or the rows no
    // longer match the tree.
    m_rows = ChannelTreeRows::flatten(
        m_root, [this](const TreeData *node) { return isItemExpanded(node); });
    if (!m_outlineView)
        return;
    m_reloading = true;
    m_outlineView->reloadData();
    m_reloading = false;
}

void ChannelTreeViewController::showLoading() {
    if (!m_loading)
        return;
    m_loading->show();
    m_loading->raise();
    m_loading->startAnimation();
}

void ChannelTreeViewController::hideLoading() {
    if (!m_loading)
        return;
    m_loading->stopAnimation();
    m_loading->hide();
}

// Request and loading strip go together here; the destructor cancels the request alone and leaves
// the widgets be.
void ChannelTreeViewController::dropMoreOperation() {
    cancelMoreOperation();
    hideLoading();
}

TreeRowView *ChannelTreeViewController::rowViewByItem(const TreeData *item) const {
    if (!item || !m_outlineView)
        return nullptr;
    // A linear search over the visible rows. A node hidden under a closed parent, or a row that
    // has no view at present, gives nullptr.
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].node.get() == item)
            return qobject_cast<TreeRowView *>(m_outlineView->viewAtRow(int(row)));
    return nullptr;
}

TreeSingleCell *ChannelTreeViewController::cellByItem(const TreeData *item) const {
    TreeRowView *rowView = rowViewByItem(item);
    return rowView ? rowView->cell() : nullptr;
}

std::shared_ptr<MacJsonHttpOperation>
ChannelTreeViewController::buildTreeOperation(const QString &nodePath, qint64 pageCount) {
    const qint64 channelId = m_channelData ? m_channelData->channelId().integer() : 0;
    return Tree::buildOperation(this, QString::number(qint32(channelId)), nodePath,
                                QString::number(pageCount));
}

void ChannelTreeViewController::startOperation() {
    // The empty path stands for the top level; the other two requests pass the path of a node.
    m_treeOperation = buildTreeOperation(QString(), 1);
    m_treeOperation->startOperation();
}

void ChannelTreeViewController::cancelOperation() {
    if (!m_treeOperation)
        return;
    // Does nothing on an empty slot, so callers need not check first. Emptying the slot also stops
    // an answer already waiting in completeIfCurrent.
    m_treeOperation->cancel();
    m_treeOperation->setDelegate(nullptr);
    m_treeOperation.reset();
}

void ChannelTreeViewController::startSubOperation(const QString &nodePath) {
    m_subOperation = buildTreeOperation(nodePath, 1);
    m_subOperation->startOperation();
}

void ChannelTreeViewController::cancelSubOperation() {
    if (!m_subOperation)
        return;
    m_subOperation->cancel();
    m_subOperation->setDelegate(nullptr);
    m_subOperation.reset();
}

void ChannelTreeViewController::startMoreOperation(const QString &nodePath, qint64 pageCount) {
    m_moreOperation = buildTreeOperation(nodePath, pageCount);
    m_moreOperation->startOperation();
}

void ChannelTreeViewController::cancelMoreOperation() {
    if (!m_moreOperation)
        return;
    m_moreOperation->cancel();
    m_moreOperation->setDelegate(nullptr);
    m_moreOperation.reset();
}

void ChannelTreeViewController::removeChildren(TreeData *item) {
    if (!item)
        return;
    // Works down through the loaded levels and empties each list before dropping it, so whoever
    // still holds a list sees it without nodes.
    if (const auto list = item->childList()) {
        for (const QVariant &child : list->allObjects())
            if (auto node = std::dynamic_pointer_cast<TreeData>(child.value<ArchivablePtr>()))
                if (node->childList())
                    removeChildren(node.get());
        list->removeAllObjects();
    }
    // A null list means not loaded: shouldExpandItem then asks for the children again, and
    // processMore drops a page that comes too late.
    item->setChildList(nullptr);
}
