// The drop-down under the top bar's search box: up to eight suggested titles while the user
// types, the search history above the hot words on an empty field. It floats over the pages
// as a child of the main view controller.
#pragma once

#include "search/SearchTopViewFlexPanelItemDelegate.h"

#include "NetworkModel/Classes/json/JsonHttpOperationDelegate.h"
#include "uikit/CocoaBaseViewController.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

class MacJsonHttpOperation;
class SearchTopViewFlexPanel;
class SearchViewAutoCompleteItem;
class SearchViewAutoCompleteOperation;

class SearchFlexPanelViewController : public CocoaBaseViewController,
                                      public SearchTopViewFlexPanelItemDelegate,
                                      public JsonHttpOperationDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxTitles = 8;
    static constexpr double kAnswerDelaySeconds = 0.8;
    // Where the drop-down hangs: this far left of the box, its top this far below it.
    static constexpr int kLeftOfBox = 30;
    static constexpr int kBelowBox = 5;

    SearchFlexPanelViewController();
    ~SearchFlexPanelViewController() override;

    // Creates the drop-down under the search box and adds it to the main view; it shows
    // once it has something to show. Nothing without a main view and a box. Nobody keeps it:
    // it is made on the first edit or click, found by current(), and closed by a search, a
    // click outside it and the box, or a fill with nothing to show.
    static SearchFlexPanelViewController *create();
    // The open drop-down, or nullptr.
    static SearchFlexPanelViewController *current();
    // Closes the open drop-down: didDisappear, view taken out, detached.
    static void closeDropDown();

    // Asks for suggestions for `text` unless a suggestion request is still in flight or
    // waiting to be applied (such an edit is never asked for).
    void requestAutoCompleteByKeyWord(const QString &text);
    // The history and the hot words, when there are hot words and no search runs.
    void clickTextFieldWithNoWord();
    void didDisappear() override;

    void didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                               const HttpError &error) override;
    void processAutoCompleteOperation(std::shared_ptr<SearchViewAutoCompleteOperation> answer);
    void handleAutoComplete(const QList<std::shared_ptr<SearchViewAutoCompleteItem>> &items);

    void searchWords(const QString &word) override;
    void closeItemByIndex(qint32 index) override;
    void trashAllRecord() override;

    void setSearchTopPanelView(QWidget *box) { m_searchTopPanelView = box; }
    QWidget *searchTopPanelView() const { return m_searchTopPanelView; }
    // The box in the main view's coordinates, as it was when the view loaded.
    QRect searchTopPanelFrame() const { return m_searchTopPanelFrame; }
    bool isRequestAuto() const { return m_isRequestAuto; }
    MacJsonHttpOperation *autoCompleteOperation() const { return m_autoCompleteOperation.get(); }
    QList<std::shared_ptr<SearchViewAutoCompleteItem>> searchAutoCompleteArr() const {
        return m_searchAutoCompleteArr;
    }
    SearchTopViewFlexPanel *panel() const;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    // Fills the panel with the history and the hot words that fit beside it.
    void showHistoryAndHotWords();
    // Puts the view under the box again, in front of the other overlays.
    void place();
    void raiseInMainView();
    static bool searchPageBusy();

    std::shared_ptr<MacJsonHttpOperation> m_autoCompleteOperation;
    QPointer<QWidget> m_searchTopPanelView;
    QRect m_searchTopPanelFrame;
    bool m_isRequestAuto = false;
    // A suggestion request hid the view: no fill shows it until an answer is applied.
    bool m_hiddenByRequest = false;
    bool m_closed = false;
    QList<std::shared_ptr<SearchViewAutoCompleteItem>> m_searchAutoCompleteArr;
};
