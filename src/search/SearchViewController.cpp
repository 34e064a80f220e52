/*
 * Runs the search page: it sends a query, turns the answer into a list of row descriptions and
 * serves those rows to the list. A search goes from handleSearch() to
 * requestSearchResultByKeyWord(), comes back in didDownloadedJsonData(), and after a delay reaches
 * setSearchResult(), which rebuilds m_itemViewInfoArr and reloads. m_isRequest blocks a second
 * search until that last step. The search panel, line and grid are kept as single views and reused
 * across reloads, whereas programme cells are dequeued by type.
 */
#include "search/SearchViewController.h"

#include "search/SearchLibViewController.h"
#include "search/SearchNoResultView.h"
#include "search/SearchPanelView.h"
#include "search/SearchResultArtCell.h"
#include "search/SearchResultMovieCell.h"
#include "search/SearchResultTVCell.h"
#include "search/SearchViewResult.h"
#include "search/SearchViewResultOperation.h"
#include "search/SearchViewResultRelate.h"
#include "search/SearchViewTextField.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/RowListView.h"
#include "uikit/VyrotvMacMethod.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
constexpr QSize kPageSize(1280, 700);

// The static exists once per cell type T, so each type is registered on its first use and never
// again.
template <class T> void registerCellOnce() {
    static const bool registered = (CocoaXIBCell::registerCell<T>(), true);
    Q_UNUSED(registered);
}

// An item of another class casts to null, which the movie and series cells ignore in setData(). If
// no cell can be dequeued, the row gets a null view.
template <class T> QWidget *programmeCell(RowListView *list, const QVariant &programme) {
    registerCellOnce<T>();
    T *cell = CocoaXIBCell::dequeueCell<T>(list);
    if (cell)
        cell->setData(
            std::dynamic_pointer_cast<SearchViewResultRelate>(programme.value<ArchivablePtr>()));
    return cell;
}

// Keeps the no-result view centred over the page as it resizes.
class CentreOnResize : public QObject {
public:
    // The page owns this object, so the filter disappears together with the widget it watches.
    CentreOnResize(QWidget *page, std::function<void()> place)
        : QObject(page), m_place(std::move(place)) {
        page->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize)
            m_place();
        // False lets the page go on to handle the event itself.
        return false;
    }

private:
    std::function<void()> m_place;
};
} // namespace

SearchViewController::SearchViewController() = default;

SearchViewController::~SearchViewController() {
    // Cancelling and clearing the delegate keeps a running request from calling back into a
    // destroyed controller.
    if (m_searchResultOperation) {
        m_searchResultOperation->cancel();
        m_searchResultOperation->setDelegate(nullptr);
    }
    // These two have a parent only once the list has taken them in; without one, nothing else
    // would delete them. When parented, they are left to that parent.
    for (QWidget *kept : {static_cast<QWidget *>(m_lineImageView.data()),
                          static_cast<QWidget *>(m_searchPanelView.data())})
        if (kept && !kept->parentWidget())
            delete kept;
    // Takes the grid's view out of the list, so that destroying the list's widgets does not
    // destroy it as a child. Asking isViewLoaded() first avoids working on a view that was never
    // loaded.
    if (m_searchLibViewController && m_searchLibViewController->isViewLoaded())
        if (QWidget *grid = m_searchLibViewController->view())
            grid->setParent(nullptr);
    m_itemViewInfoArr.clear();
}

QWidget *SearchViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("SearchViewController"));
    view->resize(kPageSize);
    VyrotvMacMethod::setBackgroundColor(view, QColor(245, 245, 245));
    auto *list = new RowListView(view);
    list->setObjectName(QStringLiteral("SearchResultList"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    setTableView(list);
    return view;
}

// Creates the long-lived views once and gives each an identifier for the list. Rows appear only
// when setSearchResult() fills the array.
void SearchViewController::viewDidLoad() {
    CocoaTableViewController::viewDidLoad();
    QWidget *page = view();
    m_isFirstSearchResultRequest = true;
    RowListView *list = tableView();
    list->setBackgroundColor(Qt::transparent);
    list->setDataSource(this);

    m_searchPanelView = SearchPanelView::loadFromNib();
    RowListView::setViewIdentifier(m_searchPanelView, QStringLiteral("SearchPanelView"));
    // The callbacks below hold this guarded pointer, which turns null when the controller goes, so
    // a late call does nothing.
    QPointer<SearchViewController> self(this);
    m_searchPanelView->setSearchBlock([self](const QVariantMap &params) {
        if (self)
            self->handleSearch(params);
    });

    m_itemViewInfoArr.clear();
    m_searchLibViewController = create<SearchLibViewController>();
    RowListView::setViewIdentifier(m_searchLibViewController->view(),
                                   QStringLiteral("SearchLibViewController"));

    // The separator: the line picture stretched to the page's width.
    const QString lineName = QString::fromLatin1(kLineImage);
    const QSize lineSize(page->width(), ImageRegistry::shared().sizeOfImage(lineName).height());
    // Created without a parent, since it joins the list only when a result needs a separator; the
    // destructor covers the case where it never did.
    m_lineImageView = new QLabel;
    m_lineImageView->setPixmap(ImageRegistry::shared().imageNamed(lineName).scaled(
        lineSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_lineImageView->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lineImageView->resize(lineSize);
    RowListView::setViewIdentifier(m_lineImageView, QStringLiteral("SearchLine"));

    m_searchNoResultView = SearchNoResultView::loadFromNib();
    // A child of the page rather than a row, so it can lie over the list.
    m_searchNoResultView->setParent(page);
    m_searchNoResultView->hide();
    placeNoResultView();
    new CentreOnResize(page, [self] {
        if (self)
            self->placeNoResultView();
    });
    m_isLoadLibView = false;
    m_isRequest = false;
}

// Centres by halves: on a 1280 x 700 page, a 400 x 200 view goes to x = 640 - 200 = 440 and y =
// 350 - 100 = 250.
void SearchViewController::placeNoResultView() {
    QWidget *page = view();
    if (!page || !m_searchNoResultView)
        return;
    const QSize size = m_searchNoResultView->size();
    m_searchNoResultView->move(page->width() / 2 - size.width() / 2,
                               page->height() / 2 - size.height() / 2);
}

// Fills the panel's field and shows the progress indicator, but sends nothing; the request is a
// separate call.
void SearchViewController::setKeyWords(const QString &word) {
    if (!view())
        return;
    m_searchPanelView->setKeyWords(word);
    ProgressIndicatorViews::showProgressIndicator(view(), 0, true);
}

// Gives a null string until viewDidLoad() has created the panel.
QString SearchViewController::getKeywords() const {
    return m_searchPanelView ? m_searchPanelView->getKeyWords() : QString();
}

// Starts at most one request at a time: an empty word or a pending search makes the call do
// nothing. The flag is released when the answer or error has been processed, not when it arrives.
void SearchViewController::requestSearchResultByKeyWord(const QString &word,
                                                        const QVariantMap &params) {
    if (word.isEmpty() || m_isRequest)
        return;
    m_isRequest = true;
    // Detaches the earlier operation before it is replaced, so it can no longer report to this
    // controller.
    if (m_searchResultOperation) {
        m_searchResultOperation->cancel();
        m_searchResultOperation->setDelegate(nullptr);
    }
    // Remembered separately because the text in the panel may change before the answer is shown.
    m_requestKeyword = word;
    m_searchResultOperation = SearchViewResultOperation::getResultWithDelegate(this, word, params);
    // Started only after the member is assigned, since the answer is matched against
    // m_searchResultOperation.
    m_searchResultOperation->startOperation();
}

void SearchViewController::handleSearch(const QVariantMap &params) {
    const QString word = getKeywords();
    // Repeats the check made by the request, so the progress indicator is not shown for a search
    // that would not start.
    if (word.isEmpty() || m_isRequest)
        return;
    setKeyWords(word);
    MainWindowAccess::shared()->setSearchKeyWords(word);
    requestSearchResultByKeyWord(word, params);
}

// Does not touch the page directly: both outcomes are handed to complete() with a delay, and
// m_isRequest stays set until then.
void SearchViewController::didDownloadedJsonData(JsonHttpOperation *operation,
                                                 const QVariant &object, const HttpError &error) {
    const auto answer =
        std::dynamic_pointer_cast<SearchViewResultOperation>(object.value<ArchivablePtr>());
    if (!answer || error.isError()) {
        complete(&SearchViewController::processError, object, scaled(kErrorDelaySeconds));
        return;
    }
    // An answer from any operation other than the current one is dropped.
    if (!m_searchResultOperation || operation != m_searchResultOperation.get())
        return;
    // The first answer after the page loads has its own delay; later ones share another.
    const double delay =
        m_isFirstSearchResultRequest ? kFirstAnswerDelaySeconds : kAnswerDelaySeconds;
    m_isFirstSearchResultRequest = false;
    complete(&SearchViewController::processSearchResultOperation, answer, scaled(delay));
}

// An error ends up as an empty result, so the user sees the no-result view.
void SearchViewController::processError(const QVariant &) {
    m_isRequest = false;
    setSearchResult(nullptr);
}

void SearchViewController::processSearchResultOperation(
    std::shared_ptr<SearchViewResultOperation> answer) {
    m_searchResult = answer ? answer->data().object<SearchViewResult>() : nullptr;
    // From here on this is the word of the answer on show, which the grid receives;
    // m_requestKeyword may move on with the next search.
    m_resultKeyword = m_requestKeyword;
    setSearchResult(m_searchResult);
}

// Rebuilds all rows from the result; null counts as nothing found. The search panel is the first
// row in every case, so a new search can be made even without results.
void SearchViewController::setSearchResult(const std::shared_ptr<SearchViewResult> &result) {
    // Cleared before the early return, so a missing page or list cannot leave searching blocked.
    m_isRequest = false;
    QWidget *page = view();
    RowListView *list = tableView();
    if (!page || !list)
        return;
    ProgressIndicatorViews::removeProgressIndicator(page);
    m_searchNoResultView->hide();
    list->scrollToY(0);

    m_itemViewInfoArr.clear();
    m_itemViewInfoArr.append({QString::fromLatin1(SearchItemInfo::kTopPanel), {}, kTopPanelHeight});
    const auto related = result ? result->relatedVideos().objects<SearchViewResultRelate>()
                                : QList<std::shared_ptr<SearchViewResultRelate>>();
    const qint64 others = result ? result->otherVideos().count() : 0;
    // Two related programmes and five other videos give 1 + 2 + 2 = 5 rows: the panel, the
    // programmes, the line and one grid row for all the others.
    if (related.isEmpty() && others == 0) {
        placeNoResultView();
        m_searchNoResultView->show();
        m_searchNoResultView->raise();
    } else {
        for (const auto &programme : related)
            m_itemViewInfoArr.append(SearchItemInfo::forTemplateType(
                programme->templateType(), QVariant::fromValue(ArchivablePtr(programme))));
        if (others > 0) {
            m_itemViewInfoArr.append({QString::fromLatin1(SearchItemInfo::kLine), {}, kLineHeight});
            m_itemViewInfoArr.append({QString::fromLatin1(SearchItemInfo::kLib),
                                      QVariant::fromValue(ArchivablePtr(result)), kLibHeight});
        }
        // Marks the grid as out of date; it is filled when its row is next requested, not here.
        m_libHasResult = false;
        if (m_isLoadLibView)
            m_searchLibViewController->reset();
    }
    list->reloadData();
    list->scrollToY(0);
}

int SearchViewController::numberOfRows(RowListView *) {
    return int(m_itemViewInfoArr.size());
}

// A row out of range or with no height of its own counts as 1 high, so the list never gets 0 for
// those.
double SearchViewController::heightOfRow(RowListView *, int row) {
    if (row < 0 || row >= m_itemViewInfoArr.size() || m_itemViewInfoArr[row].itemHeight == 0)
        return 1;
    return m_itemViewInfoArr[row].itemHeight;
}

// Whatever the identifier lookup returns is ignored; the row gets the controller's own instance,
// so its state survives reloads.
QWidget *SearchViewController::keptView(RowListView *list, QWidget *view) {
    if (view)
        list->makeViewWithIdentifier(RowListView::viewIdentifier(view));
    return view;
}

// Chooses the view by the type string set in setSearchResult(); an unknown type or a row out of
// range gives null.
QWidget *SearchViewController::viewForRow(RowListView *list, int row) {
    if (row < 0 || row >= m_itemViewInfoArr.size())
        return nullptr;
    const SearchItemInfo &info = m_itemViewInfoArr[row];
    const QString &type = info.itemType;
    if (type == QLatin1String(SearchItemInfo::kTopPanel))
        return keptView(list, m_searchPanelView);
    if (type == QLatin1String(SearchItemInfo::kArt))
        return programmeCell<SearchResultArtCell>(list, info.itemObj);
    if (type == QLatin1String(SearchItemInfo::kMovie))
        return programmeCell<SearchResultMovieCell>(list, info.itemObj);
    if (type == QLatin1String(SearchItemInfo::kTv))
        return programmeCell<SearchResultTVCell>(list, info.itemObj);
    if (type == QLatin1String(SearchItemInfo::kLine))
        return keptView(list, m_lineImageView);
    if (type == QLatin1String(SearchItemInfo::kLib)) {
        QWidget *grid = m_searchLibViewController->view();
        // The grid lays itself out in the size it has when it is built: its row's.
        grid->resize(list->viewport()->width(), int(kLibHeight));
        // The grid is built once, on the first request for its row, so a page that never shows
        // other videos never builds it.
        if (!m_isLoadLibView) {
            m_searchLibViewController->setTimeScale(m_timeScale);
            m_searchLibViewController->initLibView();
            m_isLoadLibView = true;
        }
        // Fills the grid once per answer; scrolling the row away and back returns it without
        // loading the same result again.
        if (!m_libHasResult) {
            m_libHasResult = true;
            m_searchLibViewController->setAnswerKeyword(m_resultKeyword);
            m_searchLibViewController->setSearchResult(
                std::dynamic_pointer_cast<SearchViewResult>(info.itemObj.value<ArchivablePtr>()));
        }
        return keptView(list, grid);
    }
    return nullptr;
}
