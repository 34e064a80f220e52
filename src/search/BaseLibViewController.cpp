/*
 * Shows a paged list of posters under a set of filters and a sort bar, and builds the request
 * parameters from what those controls hold. handleInfoRefresh() lays out the three views with
 * their first rows; handleMoreInfo() then takes either the first page of a changed query or a
 * further page, told apart by m_isMoreInfo. Rows gather in m_infoArr, and the table is given the
 * whole list each time. keepShownQuery() and takeBackKeptQuery() save and restore the last
 * answered query, so that a new one can be abandoned. setEnableUI() locks the controls while a
 * request runs.
 */
#include "search/BaseLibViewController.h"

#include "search/ChooseFilter.h"
#include "search/LibNoResultView.h"
#include "search/LibViewConditionFilterView.h"
#include "search/LibViewListCategory.h"
#include "search/LibViewTypeList.h"

#include "NetworkModel/Classes/deprecated/mapping/DynamicCodingJsonData.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/DesignGeometry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ProgressIndicatorViews.h"

namespace {

const char *const kVideoIdKey = "videoId";

// Takes a view out of the grid; it goes once the event loop is back.
void takeDown(QWidget *view) {
    if (!view)
        return;
    view->hide();
    view->setParent(nullptr);
    // Deletion waits for the event loop because the view may be the one whose own handler led
    // here.
    view->deleteLater();
}

// Qt hides a widget when its parent changes, so the closing show() is needed even for a view that
// was visible before.
void place(QWidget *view, QWidget *parent, const QRectF &frame, unsigned mask) {
    view->setParent(parent);
    DesignGeometry::setFrame(view, frame);
    AutoresizingMask::setAutoresizingMask(view, mask);
    view->show();
}

} // namespace

// Rounds up, so a partly filled last row counts as a row; a total of 0 gives 0 rows.
qint32 BaseLibViewController::rowsFor(qint32 total) {
    return total / kPostersPerRow + (total % kPostersPerRow > 0 ? 1 : 0);
}

std::optional<qint32> BaseLibViewController::nextPageSize(qint32 totalSize, qint32 pageCount,
                                                          qint32 pageSize, bool isMoreInfo) {
    // Guards the division below.
    if (pageSize <= 0)
        return std::nullopt;
    // Rounded up: 45 items at 20 a page make 3 pages, so with pageCount 3 there is no next page
    // and the result is empty. A total of 0 makes 0 pages and ends the same way.
    const qint32 pages = totalSize / pageSize + (totalSize % pageSize > 0 ? 1 : 0);
    if (pageCount >= pages)
        return std::nullopt;
    // A last page asked as a further page asks only for the items left.
    if (isMoreInfo && pageCount + 1 == pages && totalSize % kPageSize > 0)
        return totalSize % kPageSize;
    return kPageSize;
}

QVariantMap BaseLibViewController::parameters(std::optional<qint32> libId, const QString &orderType,
                                              qint32 pageSize, qint32 pageCount, bool isMoreInfo,
                                              const QList<std::shared_ptr<ChooseFilter>> &chosen) {
    QVariantMap params;
    if (libId)
        params.insert(QString::fromLatin1(kLibIdKey), QString::number(*libId));
    params.insert(QString::fromLatin1(kOrderTypeKey), orderType);
    params.insert(QString::fromLatin1(kPageSizeKey), QString::number(pageSize));
    // pageCount is the last page received, so a further page asks for the one after it: with
    // pageCount 2 the value is "3". A new query asks for page 1 whatever the count says.
    params.insert(QString::fromLatin1(kPageCountKey),
                  QString::number(isMoreInfo ? pageCount + 1 : 1));
    // The map holds one value per key, so of two filters with the same type the later one in the
    // list wins.
    for (const auto &filter : chosen)
        if (filter && !filter->filterType().isEmpty())
            params.insert(filter->filterType(), filter->itemIdStr());
    return params;
}

BaseLibViewController::BaseLibViewController() = default;

BaseLibViewController::~BaseLibViewController() = default;

QWidget *BaseLibViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("BaseLibViewController"));
    return view;
}

void BaseLibViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    QWidget *grid = view();
    // Without this a plain child widget does not paint the palette's window colour.
    grid->setAutoFillBackground(true);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Window, backgroundColor());
    grid->setPalette(palette);
    // Holds an empty list, not an empty optional: rows are appended only while the optional has a
    // value, and didDisappear() takes that value away.
    m_infoArr = Rows();
    m_filterView = nullptr;
    m_chooseTypeView = nullptr;
    m_tableVC.reset();
    m_noResult = nullptr;
}

void BaseLibViewController::didAppear(QObject *sender) {
    CocoaBaseViewController::didAppear(sender);
}

void BaseLibViewController::didDisappear() {
    CocoaBaseViewController::didDisappear();
    takeDown(m_noResult);
    takeDown(m_filterView);
    takeDown(m_chooseTypeView);
    // The table's view is taken down while its controller still exists to hand it over; the
    // controller is released further down.
    if (m_tableVC)
        takeDown(m_tableVC->view());
    m_infoArr.reset();
    m_noResult = nullptr;
    m_filterView = nullptr;
    m_chooseTypeView = nullptr;
    m_tableVC.reset();
    m_isHideTable = false;
}

// Removes the three views but, unlike didDisappear(), keeps the rows and the no-result view.
void BaseLibViewController::dropViews() {
    takeDown(m_filterView);
    takeDown(m_chooseTypeView);
    if (m_tableVC)
        takeDown(m_tableVC->view());
    m_filterView = nullptr;
    m_chooseTypeView = nullptr;
    m_tableVC.reset();
}

// Back to the state before a first page. The list is emptied but keeps its value, so the next
// answer can still append to it; the table shows its old rows until setContent() is called.
void BaseLibViewController::resetData() {
    m_isMoreInfo = false;
    m_totalSize = 0;
    m_pageCount = 1;
    m_pageSize = kPageSize;
    if (m_infoArr)
        m_infoArr->clear();
}

void BaseLibViewController::setEnableUI(bool enable) {
    m_isRequest = !enable;
    if (enable) {
        if (QWidget *grid = view())
            ProgressIndicatorViews::removeProgressIndicator(grid);
        if (m_filterView)
            m_filterView->setEnable(true);
        if (m_chooseTypeView)
            m_chooseTypeView->setIsEnable(true);
        if (m_tableVC)
            m_tableVC->endUpdateUI();
        return;
    }
    if (m_filterView)
        m_filterView->setEnable(false);
    if (m_chooseTypeView)
        m_chooseTypeView->setIsEnable(false);
    // An earlier empty result may have hidden the table, so it is shown again before its update
    // begins.
    if (m_tableVC) {
        if (QWidget *table = m_tableVC->view())
            table->show();
        if (RowListView *list = m_tableVC->scrollView())
            list->viewport()->show();
        m_tableVC->beginUpdateUI(m_isHideTable);
    }
    // The flag holds for one request only; whoever wants it for the next has to set it again.
    m_isHideTable = false;
}

// With no further page m_pageSize stays as it was.
void BaseLibViewController::updateMoreData() {
    if (const auto size = nextPageSize(m_totalSize, m_pageCount, m_pageSize, m_isMoreInfo))
        m_pageSize = *size;
}

LibViewTableViewController::TapBlock BaseLibViewController::tapBlock() {
    // The block is handed to the table and may outlive this controller; the guarded pointer then
    // turns a tap into nothing.
    QPointer<BaseLibViewController> self(this);
    return [self](const QVariant &item) {
        if (self)
            self->playVideo(item);
    };
}

BaseLibViewController::Choices BaseLibViewController::choicesOnScreen() const {
    Choices choices;
    if (m_filterView)
        for (const LibViewConditionFilterItemView *row : m_filterView->rows())
            choices.filters << row->choice();
    // With no sort bar the order counts as newest, the same default that getDictionaryWithLibId()
    // sends.
    choices.newest = !m_chooseTypeView || m_chooseTypeView->isChooseNewest();
    return choices;
}

// Must run before resetData(), which clears the rows and counts copied here. The choices come from
// m_shownChoices, not from the controls, because the controls may already show the new pick while
// the rows still belong to the old query.
void BaseLibViewController::keepShownQuery() {
    KeptQuery kept;
    kept.choices = m_shownChoices;
    kept.rows = m_infoArr.value_or(Rows());
    kept.totalSize = m_totalSize;
    kept.pageCount = m_pageCount;
    kept.pageSize = m_pageSize;
    kept.noResult = m_noResult && !m_noResult->isHidden();
    m_keptQuery = std::move(kept);
}

void BaseLibViewController::takeBackKeptQuery() {
    if (!m_keptQuery)
        return;
    // Moved out and cleared before anything is restored, so one snapshot is used once and a second
    // call does nothing.
    const KeptQuery kept = std::move(*m_keptQuery);
    m_keptQuery.reset();
    if (m_filterView) {
        const auto &rows = m_filterView->rows();
        // Bounded by both lists, since the filter view may have a different number of rows than
        // when the choices were recorded.
        for (qsizetype i = 0; i < rows.size() && i < kept.choices.filters.size(); ++i)
            rows[i]->restoreChoice(kept.choices.filters[i]);
    }
    if (m_chooseTypeView)
        m_chooseTypeView->restoreOrder(kept.choices.newest);
    if (m_infoArr)
        *m_infoArr = kept.rows;
    m_totalSize = kept.totalSize;
    m_pageCount = kept.pageCount;
    m_pageSize = kept.pageSize;
    m_isMoreInfo = false;
    // The table still holds the kept rows: only the no-result view may have to come back.
    if (kept.noResult && m_noResult) {
        if (m_tableVC && m_tableVC->view())
            m_tableVC->view()->hide();
        m_noResult->show();
    }
}

// Dropping the snapshot as well means a later takeBackKeptQuery() cannot bring back the old query.
void BaseLibViewController::forgetRequests() {
    supersedeRequests();
    m_keptQuery.reset();
}

void BaseLibViewController::completeUnlessSuperseded(std::function<void()> call, double delay) {
    // The number is copied when the call is scheduled and compared when it runs: scheduled at 4,
    // the call is skipped if the counter has reached 5 by then.
    const quint64 generation = m_requestGeneration;
    completeCall(
        [this, generation, call = std::move(call)] {
            if (generation == m_requestGeneration)
                call();
        },
        delay);
}

// A non-zero total adds the rows and returns; a zero total ends the request here and, for a first
// page, swaps the table for the no-result view.
void BaseLibViewController::handleMoreInfo(qint32 total, const Rows &rows) {
    QWidget *grid = view();
    if (!m_isMoreInfo) {
        // The first page of the new query: it is the one shown from now on.
        m_shownChoices = choicesOnScreen();
        m_keptQuery.reset();
    }
    if (total != 0) {
        m_totalSize = total;
        if (m_tableVC && m_tableVC->view())
            m_tableVC->view()->show();
        // The count grows when the page arrives, not when it is asked for, so a request that fails
        // can ask for the same page again.
        if (m_isMoreInfo)
            ++m_pageCount;
        if (m_infoArr)
            m_infoArr->append(rows);
        if (m_chooseTypeView)
            m_chooseTypeView->updateVideoCount(m_totalSize);
        // The row count comes from the total of the whole query, not from the posters loaded so
        // far.
        if (m_tableVC)
            m_tableVC->setContent(m_infoArr.value_or(Rows()), tapBlock(), rowsFor(total),
                                  m_isMoreInfo);
        // This path leaves m_isRequest and the controls as they are; setEnableUI(true) releases
        // them. The empty path below does so itself.
        return;
    }
    if (m_tableVC && m_tableVC->view())
        ProgressIndicatorViews::removeProgressIndicator(m_tableVC->view());
    // An empty further page leaves the table and its rows in view; only an empty first page
    // replaces them.
    if (!m_isMoreInfo && grid) {
        if (m_tableVC && m_tableVC->view())
            m_tableVC->view()->hide();
        if (!m_noResult)
            m_noResult = LibNoResultView::loadFromNib();
        if (m_noResult) {
            // Centred in the grid: in a grid 800 wide, a view 200 wide starts at 400 - 100 = 300.
            // The four flexible margins keep it centred when the grid is resized.
            const QSizeF size = m_noResult->size();
            place(m_noResult, grid,
                  QRectF(grid->width() / 2.0 - size.width() / 2,
                         grid->height() / 2.0 - size.height() / 2, size.width(), size.height()),
                  AutoresizingMask::MinXMargin | AutoresizingMask::MaxXMargin |
                      AutoresizingMask::MinYMargin | AutoresizingMask::MaxYMargin);
        }
        if (m_chooseTypeView)
            m_chooseTypeView->updateVideoCount(0);
    }
    m_isMoreInfo = false;
    m_isRequest = false;
    if (m_filterView)
        m_filterView->setEnable(true);
    if (m_chooseTypeView)
        m_chooseTypeView->setIsEnable(true);
}

// Clears the old query's rows and counters; it sends no request itself.
void BaseLibViewController::changeFilterCondition() {
    resetData();
}

void BaseLibViewController::handleInfoRefresh(
    qint32 total, const Rows &rows, const std::shared_ptr<LibViewListCategory> &category) {
    QWidget *grid = view();
    if (!grid)
        return;
    const qreal W = grid->width();
    const qreal H = grid->height();
    m_totalSize = total;
    if (m_noResult)
        m_noResult->hide(); // kept for the next empty result

    // The filter view is built anew from each category answer, so choices made in the old one are
    // lost; the sort bar and the table controller are reused after a reset.
    takeDown(m_filterView);
    m_filterView = new LibViewConditionFilterView(category);
    const qreal filterHeight = m_filterView->height();
    place(m_filterView, grid, QRectF(0, H - filterHeight, W, filterHeight),
          AutoresizingMask::WidthSizable | AutoresizingMask::MinYMargin);
    m_filterView->setDelegate(this);

    if (m_chooseTypeView) {
        m_chooseTypeView->reset();
        m_chooseTypeView->setParent(nullptr);
    } else {
        m_chooseTypeView = LibViewChooseTypeView::loadFromNib();
    }
    // The bar's position is taken from the filter view's frame, so the filter view has to be
    // placed first.
    const QRectF filterFrame = DesignGeometry::frame(m_filterView);
    const qreal barHeight = m_chooseTypeView->height();
    place(m_chooseTypeView, grid,
          QRectF(0, filterFrame.y() - barHeight, m_chooseTypeView->width(), barHeight),
          AutoresizingMask::MinYMargin);
    m_chooseTypeView->updateVideoCount(m_totalSize);
    m_chooseTypeView->setDelegate(this);

    if (m_tableVC) {
        if (QWidget *table = m_tableVC->view())
            table->setParent(nullptr);
        m_tableVC->recoverUI();
    } else {
        m_tableVC = create<LibViewTableViewController>();
    }
    QWidget *table = m_tableVC->view();
    if (m_infoArr) {
        // Appends rather than replaces, so a refresh for another query needs resetData() before it
        // or the old rows stay in front.
        m_infoArr->append(rows);
        m_tableVC->setContent(*m_infoArr, tapBlock(), rowsFor(total), m_isMoreInfo);
    }
    m_tableVC->setDelegate(this);
    // The three views share the height: with H 600, a filter of 100 and a bar of 40, the filter
    // starts at y 500, the bar at 460, and the table fills 0 to 460.
    place(table, grid, QRectF(0, 0, W - kTableRightInset, H - barHeight - m_filterView->height()),
          AutoresizingMask::WidthSizable | AutoresizingMask::HeightSizable);
    m_initFinish = true;
    // Records the choices that belong to these rows, for a later keepShownQuery(); an older
    // snapshot no longer applies.
    m_shownChoices = choicesOnScreen();
    m_keptQuery.reset();
}

void BaseLibViewController::playVideo(const QVariant &item) {
    // An item that does not hold this model type gives null, and the tap is ignored.
    const auto model =
        std::dynamic_pointer_cast<DynamicCodingJsonData>(item.value<ArchivablePtr>());
    if (!model)
        return;
    const QString videoId = ModelValue(model->valueForKey(QString::fromLatin1(kVideoIdKey))).text();
    MainWindowAccess::shared()->playVideo(videoId);
}

QVariantMap BaseLibViewController::getDictionaryWithLibId(bool withLibId) {
    const QString order = m_chooseTypeView
                              ? m_chooseTypeView->getOrderType()
                              : QString::fromLatin1(LibViewChooseTypeView::kOrderNewest);
    // An empty optional leaves the library id out of the parameters altogether. Before the filter
    // view exists no filters are sent.
    return parameters(withLibId ? std::optional<qint32>(m_libId) : std::nullopt, order, m_pageSize,
                      m_pageCount, m_isMoreInfo,
                      m_filterView ? m_filterView->getChooseInfo()
                                   : QList<std::shared_ptr<ChooseFilter>>());
}

// Adds up only the views that exist, so it is 0 before the first refresh and after didDisappear().
double BaseLibViewController::getHeight() const {
    double height = m_filterView ? m_filterView->height() : 0;
    if (m_chooseTypeView)
        height += m_chooseTypeView->QWidget::height();
    if (m_tableVC && m_tableVC->scrollView())
        height += m_tableVC->scrollView()->QWidget::height();
    return height;
}

// Pages loaded in one order cannot be continued in another, so a new order starts over just as a
// new filter does.
void BaseLibViewController::changeType() {
    changeFilterCondition();
}
