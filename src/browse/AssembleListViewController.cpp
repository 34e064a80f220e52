/*
 * Runs a panel that lists videos or cameras: each appearance starts a first-page request, and its
 * answer passes from didDownloadedJsonData to process, at once or after a delay. process marks the
 * playing entry, stores the list and reloads the table, which then asks back for row counts,
 * heights and cells. The current row and column are the shared mark: viewForRow applies it to
 * cells as they are made, and switchPlayIcon moves it on cells already there. Disappearing cancels
 * the request, which also voids a delayed replacement.
 */
#include "browse/AssembleListViewController.h"

#include "browse/Assemble.h"
#include "browse/AssembleCell.h"
#include "browse/AssembleData.h"
#include "browse/AssembleItem.h"

#include "BaseKit/utils/LHSafeMutableArray.h"
#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/ProgressIndicatorViews.h"
#include "uikit/RowListView.h"
#include "uikit/VyrotvMacMethod.h"

#include <QPainterPath>
#include <QRegion>

namespace {
constexpr qreal kCornerRadius = 4;
constexpr int kRetractSize = 24;
constexpr int kTableTop = 34;
const QRectF kSpinnerRect(9, 0, 32, 32);
} // namespace

AssembleListViewController::AssembleListViewController() = default;

AssembleListViewController::~AssembleListViewController() {
    // The list calls back into this object for its rows, so it is detached before the members it
    // would read go away.
    if (RowListView *list = tableView())
        list->setDataSource(nullptr);
    m_assemble.reset();
    cancelOperation();
}

QWidget *AssembleListViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QString::fromLatin1(metaObject()->className()));
    view->resize(kWidth, kHeight);
    m_backView = new QWidget(view);
    m_backView->setObjectName(QStringLiteral("backView"));
    m_backView->setGeometry(0, 0, kWidth, kHeight);
    auto *retract = new BaseButton(m_backView);
    retract->setObjectName(QStringLiteral("retractButton"));
    // A round button with an arrow towards the edge the panel slides out to; the channel
    // drawer's tab-shaped picture is made for a drawer's edge, not for a corner.
    retract->setImage(ImageRegistry::shared().imageNamed(QStringLiteral("AssembleRetractNor")));
    retract->cell()->setHoverImage(
        ImageRegistry::shared().imageNamed(QStringLiteral("AssembleRetractHov")));
    // With a width of 300 the button's left edge is at 300 - 24 - 6 = 270, and its bottom at 6 +
    // 24 = 30, just above the list, which starts at 34.
    retract->setGeometry(kWidth - kRetractSize - 6, 6, kRetractSize, kRetractSize);
    retract->awakeFromNib();
    m_retractButton = retract;
    auto *list = new RowListView(m_backView);
    list->setObjectName(QStringLiteral("AssembleTableView"));
    // The height is 480 - 34 - 4 = 442, so the list ends at 476 and leaves 4 points free at the
    // panel's bottom.
    list->setGeometry(0, kTableTop, kWidth, kHeight - kTableTop - 4);
    list->setBackgroundColor(Qt::transparent);
    // The panel lies over the player, whose keys (the arrows seek, space pauses) are the
    // window's: a click in the list leaves the focus where it was.
    list->setAcceptsFirstResponder(false);
    setTableView(list);
    return view;
}

void AssembleListViewController::viewDidLoad() {
    CocoaTableViewController::viewDidLoad();
    // The rounded, translucent black panel; the list draws nothing behind its rows.
    QColor back(Qt::black);
    back.setAlphaF(0.65f);
    VyrotvMacMethod::setBackgroundColor(m_backView, back);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(m_backView->rect()), kCornerRadius, kCornerRadius);
    // The mask clips the children too, so rows do not paint over the rounded corners.
    m_backView->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    connect(m_retractButton, &QAbstractButton::clicked, this,
            &AssembleListViewController::retractbuttonAction);
    tableView()->setDataSource(this);
    ProgressIndicatorViews::showDVOProgressIndicator(view(), kSpinnerRect, Qt::white, true);
    // A row of -1 means that no entry is marked; switchPlayIcon tests for it before it touches a
    // cell.
    m_currentRow = -1;
    m_currentColumn = -1;
}

void AssembleListViewController::didAppear(QObject *sender) {
    CocoaTableViewController::didAppear(sender);
    startOperation();
}

void AssembleListViewController::didDisappear() {
    CocoaTableViewController::didDisappear();
    cancelOperation();
}

// Drops a request still held before making the next, so one first-page operation at most is
// current. The member is set before the start because didDownloadedJsonData recognises the first
// page by comparing against it. A subclass may return null, and then nothing is started.
void AssembleListViewController::startOperation() {
    cancelOperation();
    m_handover.settle();
    m_assembleOperation = buildFirstPageOperation();
    if (m_assembleOperation)
        m_assembleOperation->startOperation();
}

void AssembleListViewController::cancelOperation() {
    if (!m_assembleOperation)
        return;
    m_assembleOperation->cancel();
    // Clearing the delegate detaches this controller from the operation even if something else
    // still holds it.
    m_assembleOperation->setDelegate(nullptr);
    m_assembleOperation.reset();
}

// Sorts answers by operation: the current first page is shown through process, and the rest go to
// the subclass. An object of another type casts to null and counts as no answer.
void AssembleListViewController::didDownloadedJsonData(JsonHttpOperation *operation,
                                                       const QVariant &object,
                                                       const HttpError &error) {
    const bool accepted = jsonProcess(operation, object, error);
    const auto answer = std::dynamic_pointer_cast<Assemble>(object.value<ArchivablePtr>());
    if (m_assembleOperation && operation == m_assembleOperation.get()) {
        // A refused or empty first page returns early, so the list shown, the mark and the
        // progress indicator stay as they were.
        if (!accepted || !answer)
            return;
        // A list already shown or handed over is the cached one: the network's changed list
        // follows later.
        const double delay = m_handover.handOver(bool(m_assemble), kReplaceDelaySeconds);
        // A weak pointer keeps the waiting block from prolonging the operation's life. The
        // comparison with the member also rejects the answer when a newer request has taken its
        // place during the delay.
        std::weak_ptr<MacJsonHttpOperation> current = m_assembleOperation;
        completeCall(
            [this, answer, current] {
                // Not once the request was dropped (the panel went away meanwhile).
                if (const auto op = current.lock(); op && op == m_assembleOperation)
                    process(answer);
            },
            delay);
        return;
    }
    // A failed answer is passed on as null with false, so the subclass still learns that its
    // request has ended.
    didDownloadedOtherAnswer(operation, accepted ? answer : nullptr, accepted && answer);
}

// The mark is set before the reload because viewForRow reads it while the cells are built. If
// nothing in the answer is playing, the earlier row and column remain. The argument must not be
// null, which didDownloadedJsonData checks before it schedules the call.
void AssembleListViewController::process(std::shared_ptr<Assemble> answer) {
    m_handover.settle();
    setCurrentIndex(answer, 0);
    m_assemble = std::dynamic_pointer_cast<Assemble>(answer->mutableCopy());
    reloadList();
    if (QWidget *panel = view())
        ProgressIndicatorViews::removeDVOProgressIndicator(panel);
}

void AssembleListViewController::reloadList() {
    if (RowListView *list = tableView()) {
        list->reloadData();
        listDidReload();
    }
}

std::shared_ptr<AssembleItem> AssembleListViewController::rowAt(qint64 row) const {
    return m_assemble ? m_assemble->rowAt(row) : nullptr;
}

bool AssembleListViewController::isSingleRow(qint64 row) const {
    const auto item = rowAt(row);
    return item && item->type().compare(QLatin1String("single"), Qt::CaseInsensitive) == 0;
}

// Searches row by row and stops at the first match, so a video listed twice is marked at its
// earlier place. With a rowOffset of 20, a match in the answer's third row, second entry, gives
// row 22 and column 1.
void AssembleListViewController::setCurrentIndex(const std::shared_ptr<Assemble> &answer,
                                                 qint64 rowOffset) {
    const qint64 rows = answer ? answer->count() : 0;
    for (qint64 r = 0; r < rows; ++r) {
        const auto item = answer->rowAt(r);
        const qint64 entries = item ? item->entryCount() : 0;
        for (qint64 c = 0; c < entries; ++c) {
            const auto entry = item->entryAt(c);
            if (entry && isPlaying(*entry)) {
                m_currentRow = rowOffset + r;
                m_currentColumn = c;
                return;
            }
        }
    }
}

// Gives null for a negative row, for a row that has no view at the moment, and for a view that is
// not an AssembleCell.
AssembleCell *AssembleListViewController::cellAtRow(qint64 row) const {
    RowListView *list = tableView();
    return list && row >= 0 ? qobject_cast<AssembleCell *>(list->viewAtRow(int(row))) : nullptr;
}

// The mark is stored even when the new row has no cell; viewForRow gives that row its playing look
// once a cell is made. Passing -1 as the row only clears the old look.
void AssembleListViewController::switchPlayIcon(qint64 row, qint64 column) {
    if (m_currentRow != -1)
        if (AssembleCell *old = cellAtRow(m_currentRow))
            old->setNormalStatus(m_currentColumn);
    m_currentRow = row;
    m_currentColumn = column;
    if (row != -1)
        if (AssembleCell *cell = cellAtRow(row))
            cell->setSelectStatus(column);
}

int AssembleListViewController::numberOfRows(RowListView *) {
    return m_assemble ? int(m_assemble->count()) : 0;
}

QWidget *AssembleListViewController::viewForRow(RowListView *list, int row) {
    const auto item = rowAt(row);
    const auto *cls = item ? AssembleCell::cellClassForType(item->type()) : nullptr;
    // An unknown layout gets no view, and heightOfRow gives the same row a height of 1.
    if (!cls)
        return nullptr;
    auto *cell = static_cast<AssembleCell *>(cls->dequeue(list));
    if (!cell)
        return nullptr;
    // The callback is stored in the cell, which the list may keep for reuse, so it holds a guarded
    // pointer that turns null when the controller is destroyed.
    QPointer<AssembleListViewController> self(this);
    cell->setContent(item->entries(), row,
                     [self](const std::shared_ptr<AssembleData> &entry, qint64 r, qint64 c) {
                         if (self)
                             self->switchVideo(entry, r, c);
                     });
    // A dequeued cell can still carry the playing look of the row it served before, so the look is
    // cleared first and then given only to the marked row.
    cell->setNormalStatus(m_currentColumn);
    if (row == m_currentRow)
        cell->setSelectStatus(m_currentColumn);
    return cell;
}

double AssembleListViewController::heightOfRow(RowListView *, int row) {
    const auto item = rowAt(row);
    return item ? AssembleCell::heightForType(item->type(), row) : AssembleCell::kUnknownRowHeight;
}

// An index out of range has no model, so isSingleRow answers false and the row cannot be selected.
bool AssembleListViewController::shouldSelectRow(RowListView *, int row) {
    return isSingleRow(row);
}
