/*
 * Loads a library in two steps: the filter definitions come first, and their answer triggers the
 * request for page one. Paging and filter changes then repeat the second request alone. Both
 * answers arrive in didDownloadedJsonData, which recognises them by comparing pointers with the
 * two held operations and hands them on after a delay. m_isRequest blocks a new query while one is
 * running, and m_initFinish decides whether a page starts the grid or extends it.
 */
#include "search/LibViewController.h"

#include "search/LibNoResultView.h"
#include "search/LibViewListCategory.h"
#include "search/LibViewListCategoryOperation.h"
#include "search/LibViewListOperation.h"
#include "search/LibViewTypeList.h"
#include "search/LibViewTypeListInfo.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "uikit/AutoresizingMask.h"
#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/ProgressIndicatorViews.h"

namespace {
// The screen's own layout, bottom-left origin: the close button in the top right corner.
constexpr QSizeF kViewSize(1280, 700);
constexpr QSizeF kCloseViewSize(40, 40);
constexpr qreal kCloseViewInset = 12;
const char *const kCloseImage = "CloseButtonNor";
const char *const kCloseHoverImage = "CloseButtonHov";
} // namespace

LibViewController::LibViewController() = default;

// Both operations were built with this object as their delegate, so they are detached before it
// goes away.
LibViewController::~LibViewController() {
    cancel(m_listCategoryOperation);
    cancel(m_libViewListOperation);
}

QWidget *LibViewController::loadView() {
    QWidget *view = BaseLibViewController::loadView();
    view->setObjectName(QStringLiteral("LibViewController"));
    view->resize(kViewSize.toSize());

    m_closeButtonView = new QWidget(view);
    // In the 1280 × 700 layout the frame starts at x 1228 and y 660: 12 points from the right edge
    // and flush with the top.
    DesignGeometry::setFrame(m_closeButtonView,
                             QRectF(kViewSize.width() - kCloseViewSize.width() - kCloseViewInset,
                                    kViewSize.height() - kCloseViewSize.height(),
                                    kCloseViewSize.width(), kCloseViewSize.height()));
    // The left and bottom margins stretch, which keeps the button in the top right corner when the
    // screen grows.
    AutoresizingMask::setAutoresizingMask(m_closeButtonView, AutoresizingMask::MinXMargin |
                                                                 AutoresizingMask::MinYMargin);
    m_closeButton = new BaseButton(m_closeButtonView);
    m_closeButton->setObjectName(QStringLiteral("LibCloseButton"));
    m_closeButton->setImage(ImageRegistry::shared().imageNamed(QString::fromLatin1(kCloseImage)));
    m_closeButton->cell()->setHoverImage(
        ImageRegistry::shared().imageNamed(QString::fromLatin1(kCloseHoverImage)));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setGeometry(QRect(QPoint(0, 0), kCloseViewSize.toSize()));
    m_closeButton->awakeFromNib();
    connect(m_closeButton, &BaseButton::singleClicked, this, &LibViewController::clickCloseBtn);
    return view;
}

void LibViewController::viewDidLoad() {
    BaseLibViewController::viewDidLoad();
    m_isDisAppear = false;
}

void LibViewController::didAppear(QObject *sender) {
    BaseLibViewController::didAppear(sender);
}

// m_isDisAppear stays set until viewDidLoad or resetWithLibId clears it; while it is set, even a
// good answer is handled by processError.
void LibViewController::didDisappear() {
    BaseLibViewController::didDisappear();
    cancel(m_listCategoryOperation);
    cancel(m_libViewListOperation);
    forgetRequests();
    m_isRequest = false;
    m_isDisAppear = true;
}

// Takes the field by reference so that the reset empties the caller's own member; after that a
// late report no longer matches in didDownloadedJsonData. An empty field is left alone, so
// repeated calls do no harm.
void LibViewController::cancel(std::shared_ptr<MacJsonHttpOperation> &operation) {
    if (!operation)
        return;
    operation->cancel();
    operation->setDelegate(nullptr);
    operation.reset();
}

void LibViewController::initLibView(qint32 libId) {
    m_libId = libId;
    requestListCategory();
}

void LibViewController::resetWithLibId(qint32 libId) {
    m_initFinish = false;
    m_isRequest = false;
    m_isDisAppear = false;
    forgetRequests();
    dropViews();
    // processListCategoryOperation goes on if m_listCategory is set, so the previous library's
    // category must be gone before the new answer is searched.
    m_listCategory.reset();
    m_libId = libId;
    resetData();
    requestListCategory();
}

void LibViewController::requestListCategory() {
    if (QWidget *grid = view())
        ProgressIndicatorViews::showProgressIndicator(grid, 0, true);
    cancel(m_listCategoryOperation);
    // Cancelling covers the request itself; this covers an answer that has already arrived and is
    // still waiting out its delay.
    supersedeRequests();
    m_listCategoryOperation = LibViewListCategoryOperation::getLibraryCategoriesWithDelegate(this);
    m_listCategoryOperation->startOperation();
}

void LibViewController::requestCategoryInfoWithDictionary(const QVariantMap &parameters) {
    cancel(m_libViewListOperation);
    supersedeRequests();
    // Stored before it is started, because didDownloadedJsonData ignores an operation that is not
    // in one of the two fields.
    m_libViewListOperation =
        LibViewListOperation::getLibraryCategoriesWithDelegate(this, parameters);
    m_libViewListOperation->startOperation();
}

void LibViewController::didDownloadedJsonData(JsonHttpOperation *operation, const QVariant &object,
                                              const HttpError &error) {
    const bool fromCategory = m_listCategoryOperation && operation == m_listCategoryOperation.get();
    const bool fromList = m_libViewListOperation && operation == m_libViewListOperation.get();
    // A request that a newer one or the teardown cancelled still reports (its cancellation
    // as an error): it is no longer the screen's and touches nothing, least of all the
    // controls of the request that replaced it.
    if (!fromCategory && !fromList)
        return;
    if (!jsonProcess(operation, object, error) || m_isDisAppear) {
        completeUnlessSuperseded([this, object] { processError(object); },
                                 scaled(kErrorDelaySeconds));
        return;
    }
    const ArchivablePtr answer = object.value<ArchivablePtr>();
    if (fromCategory) {
        if (auto categories = std::dynamic_pointer_cast<LibViewListCategoryOperation>(answer))
            completeUnlessSuperseded(
                [this, categories] { processListCategoryOperation(categories); },
                scaled(kCategoryDelaySeconds));
    } else if (auto list = std::dynamic_pointer_cast<LibViewListOperation>(answer)) {
        // The lambda holds the answer by shared pointer, which keeps it alive through the delay.
        completeUnlessSuperseded([this, list] { processListOperation(list); },
                                 scaled(kListDelaySeconds));
    }
}

// Ends the request and returns to the query that changeFilterCondition kept, so that the controls
// again match the rows on screen.
void LibViewController::processError(const QVariant &) {
    m_isRequest = false;
    takeBackKeptQuery();
    setEnableUI(true);
}

void LibViewController::processListCategoryOperation(
    std::shared_ptr<LibViewListCategoryOperation> answer) {
    if (answer && answer->err_code().integer() == MacJsonData::SuccessCode) {
        for (const auto &category : answer->data().objects<LibViewListCategory>()) {
            // The first category with the library's id wins.
            if (qint32(category->libId().integer()) == m_libId) {
                m_listCategory = category;
                break;
            }
        }
    }
    // No category for the library: nothing is asked and the spinner stays.
    if (!m_listCategory || !m_listCategoryOperation)
        return;
    // The opening query carries just the library, page 1 and the page size; filters and order come
    // in with getDictionaryWithLibId later.
    requestCategoryInfoWithDictionary({
        {QString::fromLatin1(kLibIdKey), QString::number(m_libId)},
        {QString::fromLatin1(kPageCountKey), QStringLiteral("1")},
        {QString::fromLatin1(kPageSizeKey), QString::number(m_pageSize)},
    });
}

void LibViewController::processListOperation(std::shared_ptr<LibViewListOperation> answer) {
    // Comes before the checks, so an answer with an error code also gives the controls back.
    setEnableUI(true);
    if (!answer || answer->err_code().integer() != MacJsonData::SuccessCode)
        return;
    const auto info = answer->data().object<LibViewTypeListInfo>();
    // An answer without data counts as zero rows and is still handled, which lets the grid react
    // to an empty result.
    const qint32 total = info ? info->totalValue() : 0;
    const Rows rows = info ? info->items().objects<LibViewTypeList>() : Rows();
    if (m_initFinish)
        handleMoreInfo(total, rows);
    else
        handleInfoRefresh(total, rows, m_listCategory);
    // The grid's views were added over the screen's own close button.
    if (m_closeButtonView)
        m_closeButtonView->raise();
}

void LibViewController::clickCloseBtn() {
    MainWindowAccess::shared()->switchTemplateViewController();
}

void LibViewController::updateData(bool more) {
    if (m_isRequest)
        return;
    m_isMoreInfo = more;
    // The base version is named explicitly: a plain updateMoreData() would reach the override
    // below, which calls updateData again without end.
    BaseLibViewController::updateMoreData();
    setEnableUI(false);
    requestCategoryInfoWithDictionary(getDictionaryWithLibId(true));
}

void LibViewController::updateMoreData() {
    updateData(true);
}

void LibViewController::changeFilterCondition() {
    // updateData makes the same test, but by then the query would already have been reset with no
    // request to follow.
    if (m_isRequest)
        return;
    // Must precede resetData, which changes the state that processError may need to restore.
    keepShownQuery();
    resetData();
    if (m_noResult)
        m_noResult->hide();
    if (m_tableVC)
        m_tableVC->recoverUI();
    m_isHideTable = true;
    updateData(false);
}
