// The search result page, page 2 of the page switcher: its own search bar, one row per
// matching programme in the layout of its kind, then, when the answer has other videos, a
// separator and the grid of those videos. At most one search is in flight.
#pragma once

#include "search/SearchItemInfo.h"
#include "search/SearchNoResultView.h"
#include "search/SearchPanelView.h"

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "uikit/CocoaTableViewController.h"
#include "uikit/RowListDataSource.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class MacJsonHttpOperation;
class SearchLibViewController;
class SearchViewResult;
class SearchViewResultOperation;

class SearchViewController : public CocoaTableViewController,
                             public RowListDataSource,
                             public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    static constexpr double kFirstAnswerDelaySeconds = 0;
    static constexpr double kAnswerDelaySeconds = 0.8;
    static constexpr double kErrorDelaySeconds = 0.5;
    static constexpr double kTopPanelHeight = 112;
    static constexpr double kLineHeight = 10;
    static constexpr double kLibHeight = 590;
    static constexpr const char *kLineImage = "SearchLine.png";

    SearchViewController();
    ~SearchViewController() override;

    // True while a search request is in flight (until its answer or error is applied); every
    // other search start is ignored meanwhile, and the top bar's box and drop-down ask this.
    bool getIsRequest() const { return m_isRequest; }
    // Writes the word into the page's search bar and covers the page with the busy
    // indicator and its mask.
    void setKeyWords(const QString &word);
    // Nothing for an empty word or while a request is in flight; otherwise searches the
    // word, unchanged.
    void requestSearchResultByKeyWord(const QString &word, const QVariantMap &params);
    // The text of the page's search bar.
    QString getKeywords() const;
    // A search from the page's own bar: written into the top bar's box too, not recorded
    // in the history.
    void handleSearch(const QVariantMap &params);

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void processError(const QVariant &object);
    void processSearchResultOperation(std::shared_ptr<SearchViewResultOperation> answer);
    // Rebuilds the rows for an answer's data (none: the search bar and the no-result view).
    void setSearchResult(const std::shared_ptr<SearchViewResult> &result);

    int numberOfRows(RowListView *list) override;
    QWidget *viewForRow(RowListView *list, int row) override;
    double heightOfRow(RowListView *list, int row) override;
    bool shouldSelectRow(RowListView *, int) override { return true; }

    // Delays of the answers are multiplied by this (tests make them short).
    void setTimeScale(double scale) { m_timeScale = scale; }

    SearchPanelView *searchPanelView() const { return m_searchPanelView; }
    SearchLibViewController *searchLibViewController() const {
        return m_searchLibViewController.get();
    }
    SearchNoResultView *searchNoResultView() const { return m_searchNoResultView; }
    QList<SearchItemInfo> itemViewInfoArr() const { return m_itemViewInfoArr; }
    QLabel *lineImageView() const { return m_lineImageView; }
    bool isLoadLibView() const { return m_isLoadLibView; }
    bool isFirstSearchResultRequest() const { return m_isFirstSearchResultRequest; }
    std::shared_ptr<SearchViewResult> searchResult() const { return m_searchResult; }
    MacJsonHttpOperation *searchResultOperation() const { return m_searchResultOperation.get(); }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    double scaled(double seconds) const { return seconds * m_timeScale; }
    // A view the page keeps for the whole run, taken back out of the list's reuse pool.
    static QWidget *keptView(RowListView *list, QWidget *view);
    void placeNoResultView();

    QPointer<SearchPanelView> m_searchPanelView;
    std::shared_ptr<SearchLibViewController> m_searchLibViewController;
    QPointer<SearchNoResultView> m_searchNoResultView;
    QList<SearchItemInfo> m_itemViewInfoArr;
    QPointer<QLabel> m_lineImageView;
    bool m_isLoadLibView = false;
    bool m_isRequest = false;
    bool m_isFirstSearchResultRequest = true;
    // The grid has been handed the answer on show.
    bool m_libHasResult = true;
    std::shared_ptr<SearchViewResult> m_searchResult;
    std::shared_ptr<MacJsonHttpOperation> m_searchResultOperation;
    // The words of the request in flight, then of the answer on show.
    QString m_requestKeyword;
    QString m_resultKeyword;
    double m_timeScale = 1;
};
