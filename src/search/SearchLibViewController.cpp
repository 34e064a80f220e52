/*
 * Runs the grid of other videos that a search finds, with its filters and its loading of further
 * rows. setSearchResult turns an answer into grid rows; the first fill also builds the filters,
 * while later ones go to handleMoreInfo. Scrolling for more or changing a filter goes through
 * request, and the answer returns after a delay by way of didDownloadedJsonData to
 * setSearchResult. initLibView makes the table and the filter chooser, and reset readies the grid
 * for another search.
 */
#include "search/SearchLibViewController.h"

#include "search/LibViewFilterItem.h"
#include "search/LibViewFilterList.h"
#include "search/LibViewListCategory.h"
#include "search/LibViewTypeList.h"
#include "search/SearchViewFilterItem.h"
#include "search/SearchViewFilters.h"
#include "search/SearchViewResult.h"
#include "search/SearchViewResultOperation.h"
#include "search/SearchViewResultOther.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

namespace {
// Each object is stored as an ArchivablePtr because a QVariant gives back only the type it was
// made with; a pointer to T would not be found by code that asks for an ArchivablePtr.
template <class T> QVariant listOf(const QList<std::shared_ptr<T>> &objects) {
    auto list = std::make_shared<LHSafeMutableArray>(objects.size());
    for (const auto &object : objects)
        list->addObject(QVariant::fromValue(ArchivablePtr(object)));
    return QVariant::fromValue(list);
}
} // namespace

// Reads the leading digits and ignores the rest: "12ab" gives 12, while "ab", "-5" and an empty id
// give 0.
qint64 SearchLibViewController::filterItemId(const QString &itemId) {
    qint64 value = 0;
    for (const QChar c : itemId) {
        if (c < u'0' || c > u'9')
            break;
        // Below this bound value * 10 + 9 still fits. The test is slightly strict:
        // 9223372036854775807 would fit, yet it stops at its first 18 digits, 922337203685477580.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break; // keeps the digits that fit
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

SearchLibViewController::SearchLibViewController() = default;

SearchLibViewController::~SearchLibViewController() {
    cancelRequest();
}

QWidget *SearchLibViewController::loadView() {
    QWidget *view = BaseLibViewController::loadView();
    view->setObjectName(QStringLiteral("SearchLibViewController"));
    return view;
}

void SearchLibViewController::viewDidLoad() {
    // No background of its own (the page's shows through) and no base set-up: the row
    // list comes with initLibView.
    CocoaBaseViewController::viewDidLoad();
}

// Clearing the delegate and dropping the operation both matter: a late report finds no one to
// call, and one already on its way no longer matches in didDownloadedJsonData.
void SearchLibViewController::cancelRequest() {
    if (!m_searchResultOperation)
        return;
    m_searchResultOperation->cancel();
    m_searchResultOperation->setDelegate(nullptr);
    m_searchResultOperation.reset();
}

void SearchLibViewController::initLibView() {
    // Called for its effect: the view has to be loaded before the parts that belong in it are
    // made.
    view();
    if (m_filterView) {
        m_filterView->hide();
        // deleteLater keeps the old widgets alive until control is back in the event loop, so a
        // handler of theirs that is still running can finish.
        m_filterView->deleteLater();
    }
    m_filterView = nullptr;
    if (m_chooseTypeView)
        m_chooseTypeView->deleteLater();
    m_chooseTypeView = LibViewChooseTypeView::loadFromNib();
    if (m_tableVC && m_tableVC->view())
        m_tableVC->view()->deleteLater();
    m_tableVC = create<LibViewTableViewController>();
    m_infoArr = Rows();
    m_initFinish = false;
    m_isRequest = false;
    m_keyword = QString(QLatin1String(""));
    resetData();
}

void SearchLibViewController::reset() {
    resetData();
    // Makes the next result count as a first fill, which rebuilds the filters and takes over the
    // new search's words.
    m_initFinish = false;
    m_isRequest = false;
    // The request of the previous search's grid would add its videos to the next one.
    cancelRequest();
    forgetRequests();
}

// A null result is handled as an empty one, with total 0, no rows and no filters, so the grid is
// still brought up to date and the controls enabled.
void SearchLibViewController::setSearchResult(const std::shared_ptr<SearchViewResult> &result) {
    setEnableUI(true);
    Rows rows;
    if (result) {
        for (const auto &other : result->otherVideos().objects<SearchViewResultOther>()) {
            auto row = std::make_shared<LibViewTypeList>();
            row->setType(other->type());
            // The posters are passed on unconverted, so these rows hold the search's own item
            // class.
            row->setTemplateData(other->templateData().variant());
            rows.append(row);
        }
    }
    const qint32 total = result ? qint32(result->total().integer()) : 0;
    // Filters are built only on the first fill; answers to a filter change or a request for more
    // leave the existing ones in place.
    if (m_initFinish) {
        handleMoreInfo(total, rows);
    } else {
        auto category = std::make_shared<LibViewListCategory>();
        QList<std::shared_ptr<LibViewFilterList>> kinds;
        if (result) {
            for (const auto &filters : result->filters().objects<SearchViewFilters>()) {
                auto kind = std::make_shared<LibViewFilterList>();
                kind->setFilterName(filters->filterName());
                kind->setFilterType(filters->filterType());
                QList<std::shared_ptr<LibViewFilterItem>> values;
                for (const auto &item : filters->filterItems().objects<SearchViewFilterItem>()) {
                    auto value = std::make_shared<LibViewFilterItem>();
                    // The search gives its filter ids as text, while the catalogue's filter items
                    // hold numbers.
                    value->setItemId(filterItemId(item->itemId()));
                    value->setItemName(item->itemName());
                    values.append(value);
                }
                kind->setFilters(listOf(values));
                kinds.append(kind);
            }
        }
        category->setFilterItems(listOf(kinds));
        handleInfoRefresh(total, rows, category);
        // The words of the search this answer belongs to, not whatever the search bar
        // holds by the time the grid comes into view.
        m_keyword = m_answerKeyword;
    }
    // Cleared after the fill, so the mark set by updateMoreData still stands while handleMoreInfo
    // runs.
    m_isMoreInfo = false;
}

void SearchLibViewController::didDownloadedJsonData(JsonHttpOperation *operation,
                                                    const QVariant &object,
                                                    const HttpError &error) {
    // A request that a newer one or a reset cancelled still reports (its cancellation as an
    // error): it touches nothing, least of all the controls of the request that replaced it.
    if (!m_searchResultOperation || operation != m_searchResultOperation.get())
        return;
    const auto answer =
        std::dynamic_pointer_cast<SearchViewResultOperation>(object.value<ArchivablePtr>());
    if (!answer || error.isError()) {
        // The lambda holds its own copy of the object, as the caller's reference may be gone when
        // the delay ends.
        completeUnlessSuperseded([this, object] { processError(object); },
                                 scaled(kErrorDelaySeconds));
        return;
    }
    completeUnlessSuperseded([this, answer] { processSearchResultOperation(answer); },
                             scaled(kAnswerDelaySeconds));
}

void SearchLibViewController::processError(const QVariant &) {
    // Undoes what changeFilterCondition set aside with keepShownQuery, so that a failed change
    // leaves the query matching the rows on show.
    takeBackKeptQuery();
    setEnableUI(true);
}

void SearchLibViewController::processSearchResultOperation(
    std::shared_ptr<SearchViewResultOperation> answer) {
    // An answer without usable data becomes a null result, which empties the grid instead of
    // stopping here.
    m_searchResult = answer ? answer->data().object<SearchViewResult>() : nullptr;
    setSearchResult(m_searchResult);
}

// Keeps one operation at a time. Cancelling stops one still loading; superseding also covers an
// answer that has arrived and is waiting out its delay. The words sent are m_keyword, those of the
// grid on show.
void SearchLibViewController::request(const QVariantMap &parameters) {
    cancelRequest();
    supersedeRequests();
    m_searchResultOperation =
        SearchViewResultOperation::getResultWithDelegate(this, m_keyword, parameters);
    m_searchResultOperation->startOperation();
}

void SearchLibViewController::updateMoreData() {
    if (m_isRequest)
        return;
    m_isMoreInfo = true;
    m_pageSize = kPageSize;
    BaseLibViewController::updateMoreData();
    // Built after the page size and the base class step, since it is handed only a flag and has to
    // take the paging from the controller's state.
    const QVariantMap parameters = getDictionaryWithLibId(false);
    setEnableUI(false);
    request(parameters);
}

void SearchLibViewController::changeFilterCondition() {
    if (m_isRequest)
        return;
    // Comes before resetData, which would otherwise wipe the query that processError needs to
    // bring back.
    keepShownQuery();
    resetData();
    const QVariantMap parameters = getDictionaryWithLibId(false);
    if (m_noResult)
        m_noResult->hide();
    m_isHideTable = true;
    // The controls stay disabled until setSearchResult or processError enables them, so each way
    // out of a request has to reach one of the two.
    setEnableUI(false);
    if (m_tableVC)
        m_tableVC->recoverUI();
    request(parameters);
}
