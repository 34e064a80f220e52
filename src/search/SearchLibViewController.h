// The grid of the other matching videos on the search result page. It asks the search
// endpoint again, with the words of the search it shows, for further pages and after filter
// and order changes, one request at a time.
#pragma once

#include "search/BaseLibViewController.h"

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"

#include <memory>

class MacJsonHttpOperation;
class SearchViewResult;
class SearchViewResultOperation;

class SearchLibViewController : public BaseLibViewController, public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    static constexpr double kAnswerDelaySeconds = 0.8;
    static constexpr double kErrorDelaySeconds = 0.5;

    // A filter value id sent back as the service gave it, read as a number: its leading
    // decimal digits ("012" gives 12), 0 when it has none.
    static qint64 filterItemId(const QString &itemId);

    SearchLibViewController();
    ~SearchLibViewController() override;

    // Once, before the first answer: a fresh order bar and table, no rows, no words.
    void initLibView();
    // Before the next search's answer: first-page state; the grid's own request, if
    // one runs, is cancelled, and its answer or error dropped.
    void reset();
    // The words of the search whose answer comes next (see setSearchResult).
    void setAnswerKeyword(const QString &keyword) { m_answerKeyword = keyword; }
    // Builds the grid from a first answer, or appends a further page of the grid's own.
    void setSearchResult(const std::shared_ptr<SearchViewResult> &result);

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void processError(const QVariant &object);
    void processSearchResultOperation(std::shared_ptr<SearchViewResultOperation> answer);
    void updateMoreData() override;
    void changeFilterCondition() override;

    QString keyword() const { return m_keyword; }
    std::shared_ptr<SearchViewResult> searchResult() const { return m_searchResult; }
    MacJsonHttpOperation *searchResultOperation() const { return m_searchResultOperation.get(); }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    void request(const QVariantMap &parameters);
    void cancelRequest();

    std::shared_ptr<SearchViewResult> m_searchResult;
    std::shared_ptr<MacJsonHttpOperation> m_searchResultOperation;
    QString m_keyword;
    QString m_answerKeyword;
};
