/*
 * Fills and shows the drop-down in two ways: with suggestions requested while the user types, and
 * with history and hot words on an empty box. Both go through the panel's setSearchHotArr, which
 * may close the drop-down, so m_closed is tested after each fill before the view is touched again.
 * A request hides the view, its answer waits out a delay before it is applied, and
 * m_hiddenByRequest keeps other fills from showing the view meanwhile. Closing is final for an
 * instance; create makes a new one.
 */
#include "search/SearchFlexPanelViewController.h"

#include "search/SearchTopViewFlexPanel.h"
#include "search/SearchViewAutoCompleteItem.h"
#include "search/SearchViewAutoCompleteOperation.h"
#include "search/SearchViewController.h"
#include "search/SearchViewTextField.h"
#include "search/VyroTVHotWords.h"
#include "search/VyroTVSearchRecords.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "uikit/MainWindowAccess.h"

SearchFlexPanelViewController::SearchFlexPanelViewController() = default;

SearchFlexPanelViewController::~SearchFlexPanelViewController() {
    // The operation is shared and may outlive this object, so its delegate is cleared; a late
    // report then has no destroyed object to reach.
    if (m_autoCompleteOperation) {
        m_autoCompleteOperation->cancel();
        m_autoCompleteOperation->setDelegate(nullptr);
    }
}

SearchFlexPanelViewController *SearchFlexPanelViewController::create() {
    MainWindowAccess *access = MainWindowAccess::shared();
    CocoaBaseViewController *main = access->mainViewController();
    if (!main || !main->view() || !access->searchTopPanelView())
        return nullptr;
    // view() loads the view and with it the box's frame, so it has to come before place. The
    // returned pointer owns nothing: once this local reference goes, the drop-down lives on
    // through the main controller's child list.
    auto panel = CocoaBaseViewController::create<SearchFlexPanelViewController>();
    QWidget *view = panel->view();
    view->hide();
    view->setParent(main->view());
    panel->place();
    main->addChildVC(panel);
    return panel.get();
}

SearchFlexPanelViewController *SearchFlexPanelViewController::current() {
    CocoaBaseViewController *main = MainWindowAccess::shared()->mainViewController();
    return main ? main->childVCByClass<SearchFlexPanelViewController>() : nullptr;
}

void SearchFlexPanelViewController::closeDropDown() {
    SearchFlexPanelViewController *panel = current();
    if (!panel)
        return;
    // The main view's child list may hold the last reference; keep it until we are done.
    const Ptr keep = panel->sharedRef();
    // Runs first so that m_closed is set and the request cancelled before the view goes; an answer
    // still waiting then cannot show it again.
    panel->didDisappear();
    if (QWidget *v = panel->view()) {
        v->hide();
        v->setParent(nullptr);
    }
    panel->removeFromParentVC();
}

QWidget *SearchFlexPanelViewController::loadView() {
    return new SearchTopViewFlexPanel;
}

void SearchFlexPanelViewController::viewDidLoad() {
    CocoaBaseViewController::viewDidLoad();
    MainWindowAccess *access = MainWindowAccess::shared();
    m_searchTopPanelView = access->searchTopPanelView();
    panel()->setDelegate(this);
    CocoaBaseViewController *main = access->mainViewController();
    QWidget *mainView = main ? main->view() : nullptr;
    // The frame is taken once and reused by place, so a box that moves later does not take the
    // drop-down along. mapTo needs the main view to be an ancestor of the box.
    if (m_searchTopPanelView && mainView)
        m_searchTopPanelFrame = QRect(m_searchTopPanelView->mapTo(mainView, QPoint(0, 0)),
                                      m_searchTopPanelView->size());
    m_searchAutoCompleteArr.clear();
    m_isRequestAuto = false;
}

SearchTopViewFlexPanel *SearchFlexPanelViewController::panel() const {
    return qobject_cast<SearchTopViewFlexPanel *>(
        const_cast<SearchFlexPanelViewController *>(this)->view());
}

// A missing page, or one of another class, makes the cast null and counts as not busy.
bool SearchFlexPanelViewController::searchPageBusy() {
    auto *page =
        qobject_cast<SearchViewController *>(MainWindowAccess::shared()->searchViewController());
    return page && page->getIsRequest();
}

// A box at (400, 10) that is 30 high puts the view at (370, 45); its size is left alone.
void SearchFlexPanelViewController::place() {
    QWidget *v = view();
    if (!v)
        return;
    // Hangs under the box: its left edge 30 points left of the box's, its top 5 points
    // below the box's bottom.
    v->move(m_searchTopPanelFrame.x() - kLeftOfBox,
            m_searchTopPanelFrame.y() + m_searchTopPanelFrame.height() + kBelowBox);
}

void SearchFlexPanelViewController::raiseInMainView() {
    CocoaBaseViewController *main = MainWindowAccess::shared()->mainViewController();
    QWidget *v = view();
    if (!v || !main || !main->view() || m_closed)
        return;
    if (v->parentWidget() != main->view()) {
        // setParent hides a widget, so its state is read first and put back after. isHidden
        // reports an explicit hide, not a view that is invisible merely because its parent is.
        const bool hidden = v->isHidden();
        v->setParent(main->view());
        v->setVisible(!hidden);
    }
    v->raise();
}

void SearchFlexPanelViewController::requestAutoCompleteByKeyWord(const QString &text) {
    if (m_isRequestAuto)
        return;
    if (QWidget *v = view())
        v->hide();
    m_hiddenByRequest = true;
    if (m_autoCompleteOperation) {
        m_autoCompleteOperation->cancel();
        m_autoCompleteOperation->setDelegate(nullptr);
    }
    m_autoCompleteOperation =
        SearchViewAutoCompleteOperation::getAutoCompleteWithDelegate(this, text);
    m_autoCompleteOperation->startOperation();
    // Cleared on failure or when the delayed answer is processed, so the 0.8 second wait blocks
    // new requests too.
    m_isRequestAuto = true;
}

void SearchFlexPanelViewController::didDownloadedJsonData(JsonHttpOperation *operation,
                                                          const QVariant &object,
                                                          const HttpError &error) {
    // A replaced operation that still reports must not clear the flag that now belongs to its
    // successor.
    if (!m_autoCompleteOperation || operation != m_autoCompleteOperation.get())
        return;
    const auto answer =
        std::dynamic_pointer_cast<SearchViewAutoCompleteOperation>(object.value<ArchivablePtr>());
    // A failure lets the next edit ask again but leaves the view hidden, since m_hiddenByRequest
    // stays set.
    if (!answer || error.isError()) {
        m_isRequestAuto = false;
        return;
    }
    complete(&SearchFlexPanelViewController::processAutoCompleteOperation, answer,
             kAnswerDelaySeconds);
}

void SearchFlexPanelViewController::processAutoCompleteOperation(
    std::shared_ptr<SearchViewAutoCompleteOperation> answer) {
    m_isRequestAuto = false;
    // A drop-down closed while the answer waited stays closed.
    if (m_closed)
        return;
    if (!answer || answer->err_code().integer() != MacJsonData::SuccessCode || searchPageBusy())
        return;
    m_searchAutoCompleteArr = answer->data().objects<SearchViewAutoCompleteItem>();
    // An answer without titles can close the drop-down inside this call, hence the second look at
    // m_closed.
    handleAutoComplete(m_searchAutoCompleteArr);
    if (m_closed)
        return;
    m_hiddenByRequest = false;
    if (QWidget *v = view())
        v->show();
}

void SearchFlexPanelViewController::handleAutoComplete(
    const QList<std::shared_ptr<SearchViewAutoCompleteItem>> &items) {
    // If the box was emptied while the answer waited, the panel keeps its last fill, and the
    // caller still shows the view. Without a field the titles are filled in regardless.
    auto *field =
        qobject_cast<SearchViewTextField *>(MainWindowAccess::shared()->searchTextField());
    if (field && !field->haveWords())
        return;
    QStringList titles;
    for (const auto &item : items) {
        if (titles.size() >= kMaxTitles)
            break;
        titles.append(item->title());
    }
    if (!titles.isEmpty())
        raiseInMainView();
    panel()->setSearchHotArr(titles, {}, true);
    if (m_closed)
        return;
    place();
    panel()->setDelegate(this);
}

void SearchFlexPanelViewController::clickTextFieldWithNoWord() {
    // Without hot words a click shows nothing, even when there is history. Deleting a record calls
    // showHistoryAndHotWords directly and skips this test.
    if (VyroTVHotWords::singleton().getHotwords().isEmpty() || searchPageBusy())
        return;
    showHistoryAndHotWords();
}

void SearchFlexPanelViewController::showHistoryAndHotWords() {
    const QStringList history = VyroTVSearchRecords::singleton().getSearchRecords();
    raiseInMainView();
    // History goes first and hot words take what is left of eight: three records leave room for
    // five. The lower bound matters because nine records would give -1, which mid reads as the
    // whole list.
    const QStringList hot = VyroTVHotWords::singleton().getHotwords().mid(
        0, std::max<qsizetype>(0, kMaxTitles - history.size()));
    panel()->setSearchHotArr(hot, history, false);
    if (m_closed)
        return;
    place();
    panel()->setDelegate(this);
    // A fill never shows a view that a pending or failed suggestion request hid.
    if (!m_hiddenByRequest)
        view()->show();
}

void SearchFlexPanelViewController::didDisappear() {
    CocoaBaseViewController::didDisappear();
    // With the operation dropped, didDownloadedJsonData ignores a report that is still on its way.
    if (m_autoCompleteOperation) {
        m_autoCompleteOperation->cancel();
        m_autoCompleteOperation->setDelegate(nullptr);
        m_autoCompleteOperation.reset();
    }
    m_searchAutoCompleteArr.clear();
    m_closed = true;
}

void SearchFlexPanelViewController::searchWords(const QString &word) {
    MainWindowAccess::shared()->searchWords(word);
}

void SearchFlexPanelViewController::closeItemByIndex(qint32 index) {
    VyroTVSearchRecords::singleton().removeAtIndex(index);
    // Removal shifts the records after the index, so the panel is refilled at once to bring its
    // row indices back in line with them.
    showHistoryAndHotWords();
}

void SearchFlexPanelViewController::trashAllRecord() {
    VyroTVSearchRecords::singleton().clear();
    panel()->setSearchHotArr(VyroTVHotWords::singleton().getHotwords(), {}, false);
    if (m_closed)
        return;
    place();
    panel()->setDelegate(this);
}
