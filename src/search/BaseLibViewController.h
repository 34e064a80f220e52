// The common base of the catalogue grids (a library's catalogue screen, the search page's grid
// of other videos): filter rows, order bar and poster table, the paging state and parameters,
// the controls disabled while a request is in flight. The subclasses own the requests.
#pragma once

#include "search/LibNoResultView.h"
#include "search/LibViewChooseTypeView.h"
#include "search/LibViewConditionFilterItemView.h"
#include "search/LibViewConditionFilterView.h"
#include "search/LibViewTableViewController.h"

#include "uikit/CocoaBaseViewController.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ChooseFilter;
class LibViewListCategory;
class LibViewTypeList;

class BaseLibViewController : public CocoaBaseViewController,
                              public LibViewTableViewControllerDelegate,
                              public LibViewChooseTypeViewDelegate,
                              public LibViewConditionFilterItemViewDelegate {
    Q_OBJECT
public:
    using Rows = LibViewTableViewController::Rows;

    static constexpr qint32 kPageSize = 24;
    static constexpr qint32 kPostersPerRow = 4;
    static constexpr double kTableRightInset = 5;
    static constexpr const char *kLibIdKey = "libId";
    static constexpr const char *kOrderTypeKey = "orderType";
    static constexpr const char *kPageSizeKey = "pageSize";
    static constexpr const char *kPageCountKey = "pageCount";
    static QColor backgroundColor() { return QColor::fromRgbF(0.9608f, 0.9608f, 0.9608f); }

    // The rows a result of `total` posters fills, four to a row.
    static qint32 rowsFor(qint32 total);
    // The size the next further page asks for: 24, or the remainder for a last page asked
    // as a further page; nothing when `pageCount` pages of `pageSize` already cover
    // `totalSize` (there is no further page, and the size stays as it was).
    static std::optional<qint32> nextPageSize(qint32 totalSize, qint32 pageCount, qint32 pageSize,
                                              bool isMoreInfo);
    // The request parameters: "libId" when asked for, the order, the page size, the page
    // (the one after `pageCount` for a further page, else 1), then every chosen filter;
    // a later entry replaces an earlier one of the same key.
    static QVariantMap parameters(std::optional<qint32> libId, const QString &orderType,
                                  qint32 pageSize, qint32 pageCount, bool isMoreInfo,
                                  const QList<std::shared_ptr<ChooseFilter>> &chosen);

    BaseLibViewController();
    ~BaseLibViewController() override;

    void didAppear(QObject *sender) override;
    void didDisappear() override;

    // First-page state: page 1, 24 items, no rows, total 0.
    void resetData();
    void setEnableUI(bool enable);
    // The paging step before a further page is asked: computes the page size.
    void updateMoreData() override;
    // A further page, or a first page after a filter or order change, in the views built.
    void handleMoreInfo(qint32 total, const Rows &rows);
    void changeFilterCondition() override;
    // Builds the views for the first answer of a query.
    void handleInfoRefresh(qint32 total, const Rows &rows,
                           const std::shared_ptr<LibViewListCategory> &category);
    // Plays the poster's video on the player tab, whatever its jump type.
    void playVideo(const QVariant &item);
    QVariantMap getDictionaryWithLibId(bool withLibId);
    double getHeight() const;
    void changeType() override;

    // Delays of the answers are multiplied by this (tests make them short).
    void setTimeScale(double scale) { m_timeScale = scale; }
    double timeScale() const { return m_timeScale; }

    LibViewConditionFilterView *libViewConditionFilterView() const { return m_filterView; }
    LibViewChooseTypeView *libViewChooseTypeView() const { return m_chooseTypeView; }
    LibViewTableViewController *libViewTableViewController() const { return m_tableVC.get(); }
    LibNoResultView *libNoResult() const { return m_noResult; }
    const std::optional<Rows> &infoArr() const { return m_infoArr; }

    qint32 libId() const { return m_libId; }
    void setLibId(qint32 libId) { m_libId = libId; }
    qint32 pageSize() const { return m_pageSize; }
    qint32 pageCount() const { return m_pageCount; }
    qint32 totalSize() const { return m_totalSize; }
    bool initFinish() const { return m_initFinish; }
    bool isRequest() const { return m_isRequest; }
    bool isMoreInfo() const { return m_isMoreInfo; }
    bool isDisAppear() const { return m_isDisAppear; }
    bool isHideTable() const { return m_isHideTable; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    // The delays of the answers, scaled.
    double scaled(double seconds) const { return seconds * m_timeScale; }
    // Forgets the views without taking them down: a new screen has none.
    void dropViews();
    LibViewTableViewController::TapBlock tapBlock();

    // Before a filter or order change asks for its first page: keeps the query the grid
    // shows (its choices, order, rows and totals). When that request fails,
    // takeBackKeptQuery shows it again, so the new choice never stands over the old rows
    // and no page of one query is appended to the rows of the other.
    void keepShownQuery();
    void takeBackKeptQuery();
    // A new request starts: whatever an earlier one still reports, answer or error (a
    // cancelled request reports its cancellation), is dropped.
    void supersedeRequests() { ++m_requestGeneration; }
    // The grid is set anew: the same, and the kept query goes too.
    void forgetRequests();
    // Runs `call` after `delay` unless a request was superseded meanwhile.
    void completeUnlessSuperseded(std::function<void()> call, double delay);

    QPointer<LibViewConditionFilterView> m_filterView;
    QPointer<LibViewChooseTypeView> m_chooseTypeView;
    std::shared_ptr<LibViewTableViewController> m_tableVC;
    QPointer<LibNoResultView> m_noResult;
    std::optional<Rows> m_infoArr;
    bool m_initFinish = false;
    bool m_isRequest = false;
    bool m_isMoreInfo = false;
    bool m_isDisAppear = false;
    bool m_isHideTable = false;
    qint32 m_libId = 0;
    qint32 m_pageSize = kPageSize;
    qint32 m_pageCount = 1;
    qint32 m_totalSize = 0;

private:
    struct Choices {
        QList<LibViewConditionFilterItemView::Choice> filters; // in the order of the rows
        bool newest = true;
    };
    struct KeptQuery {
        Choices choices;
        Rows rows;
        qint32 totalSize = 0;
        qint32 pageCount = 1;
        qint32 pageSize = kPageSize;
        bool noResult = false;
    };
    Choices choicesOnScreen() const;

    double m_timeScale = 1;
    // The choices of the query whose first page the grid shows; the filter rows and the
    // order bar already show a new choice while its request is in flight.
    Choices m_shownChoices;
    std::optional<KeptQuery> m_keptQuery;
    quint64 m_requestGeneration = 0;
};
