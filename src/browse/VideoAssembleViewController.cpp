/*
 * Extends the related-video list page by page and moves the mark of the playing entry. Each bounds
 * change of the list runs prepareForNewDisplay, which starts a request once the last row comes
 * into view; the answer passes through didDownloadedOtherAnswer to processMore, which appends it.
 * m_moreOperation doubles as the sign that a page is under way, so it has to be released on
 * success and on failure before another page can be asked for.
 */
#include "browse/VideoAssembleViewController.h"

#include "browse/Assemble.h"
#include "browse/AssembleData.h"
#include "browse/AssembleItem.h"

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"
#include "uikit/LoadingMore.h"

VideoAssembleViewController::VideoAssembleViewController(const QString &videoId)
    : m_videoId(videoId) {}

VideoAssembleViewController::~VideoAssembleViewController() {
    // The operation was given this object as its delegate and could outlive it.
    cancelMoreOperation();
}

void VideoAssembleViewController::viewDidLoad() {
    AssembleListViewController::viewDidLoad();
    QWidget *back = backView();
    m_loading = LoadingMore::loadFromNib();
    if (!m_loading)
        m_loading = new LoadingMore;
    m_loading->setParent(back);
    m_loading->setGeometry(0, back->height() - m_loading->height(), back->width(),
                           m_loading->height());
    m_loading->setIndicatorForeground(Qt::white);
    m_loading->setTextColor(Qt::white);
    m_loading->hide();
    connect(tableView(), &RowListView::boundsChanged, this,
            &VideoAssembleViewController::prepareForNewDisplay);
}

std::shared_ptr<MacJsonHttpOperation> VideoAssembleViewController::buildFirstPageOperation() {
    return Assemble::buildOperation(this, m_videoId);
}

bool VideoAssembleViewController::isPlaying(const AssembleData &entry) const {
    return entry.videoId() == m_videoId;
}

void VideoAssembleViewController::process(std::shared_ptr<Assemble> answer) {
    AssembleListViewController::process(std::move(answer));
    // The rows on screen after the first page are the baseline; only a move past their end counts
    // as new.
    if (RowListView *list = tableView())
        m_oldRange = list->rowsInView();
}

void VideoAssembleViewController::didDownloadedOtherAnswer(JsonHttpOperation *operation,
                                                           const std::shared_ptr<Assemble> &answer,
                                                           bool accepted) {
    if (!m_moreOperation || operation != m_moreOperation.get())
        return;
    if (!accepted) {
        // The page is asked for again the next time the last row comes into view.
        cancelMoreOperation();
        hideLoading();
        // Without this the retry would not happen. Say the seen range ended at 8 and the request
        // began when rows 12 to 19 of 20 were in view: the stored end is now 20, and the check for
        // an end beyond it would fail. Putting back 8 lets it pass.
        m_oldRange = m_rangeBeforeMore;
        return;
    }
    // The deferred call holds the operation weakly and compares it with the current one, so an
    // answer whose request was cancelled or replaced in the meantime is dropped.
    std::weak_ptr<MacJsonHttpOperation> current = m_moreOperation;
    completeCall(
        [this, answer, current] {
            if (const auto op = current.lock(); op && op == m_moreOperation)
                processMore(answer);
        },
        0);
}

void VideoAssembleViewController::processMore(std::shared_ptr<Assemble> answer) {
    if (!m_assemble)
        return;
    // The count has to be taken before the append: with 20 rows held, the new page begins at row
    // 20.
    if (currentRow() == -1)
        setCurrentIndex(answer, m_assemble->count());
    m_assemble->pushBack(answer);
    reloadList();
    hideLoading();
    // Released last: a bounds change raised while the list reloads still finds an operation and
    // does not ask for another page.
    cancelMoreOperation();
}

void VideoAssembleViewController::prepareForNewDisplay() {
    RowListView *list = tableView();
    if (!list || m_moreOperation || !m_assemble || m_assemble->isOver())
        return;
    const RowListView::Range visible = list->rowsInView();
    const int end = visible.location + visible.length;
    // Scrolling back up, or moving within rows already seen, ends here. With a stored range of 0 +
    // 8, a view of 3 + 8 ends at 11 and goes on; it is recorded even if 11 is not yet the last
    // row.
    if (end <= m_oldRange.location + m_oldRange.length)
        return;
    const RowListView::Range before = m_oldRange;
    m_oldRange = visible;
    if (end != list->numberOfRows())
        return;
    if (m_loading) {
        m_loading->startAnimation();
        m_loading->show();
        m_loading->raise();
    }
    m_rangeBeforeMore = before;
    startMoreOperation();
}

void VideoAssembleViewController::hideLoading() {
    if (!m_loading)
        return;
    m_loading->stopAnimation();
    m_loading->hide();
}

void VideoAssembleViewController::startMoreOperation() {
    if (!m_assemble)
        return;
    // The next page repeats the first page's request with its page number.
    m_moreOperation = m_assemble->buildNextPageOperation(assembleOperationRef(), this);
    if (m_moreOperation)
        m_moreOperation->startOperation();
}

void VideoAssembleViewController::cancelMoreOperation() {
    if (!m_moreOperation)
        return;
    m_moreOperation->cancel();
    // The pointer is shared, so dropping this reference need not destroy the operation; without a
    // delegate it can no longer call back here.
    m_moreOperation->setDelegate(nullptr);
    m_moreOperation.reset();
}

bool VideoAssembleViewController::shouldSelectRow(RowListView *, int row) {
    if (!isSingleRow(row))
        return false;
    if (const auto item = rowAt(row))
        if (const auto entry = item->entryAt(0))
            switchVideo(entry, row, 0);
    return true;
}

void VideoAssembleViewController::switchVideo(const std::shared_ptr<AssembleData> &entry,
                                              qint64 row, qint64 column) {
    // isPlaying compares against this id, so it changes before the mark moves and before the
    // delegate is told.
    m_videoId = entry->videoId();
    switchPlayIcon(row, column);
    if (VideoAssembleVCDelegate *delegate = m_delegate.get())
        delegate->switchVideo(this, entry->videoId());
}

void VideoAssembleViewController::retractbuttonAction() {
    if (VideoAssembleVCDelegate *delegate = m_delegate.get())
        delegate->assembleDidRetract(this);
}

void VideoAssembleViewController::switchNextByVideoId(const QString &videoId) {
    qint64 row = 0;
    qint64 column = 0;
    if (currentRow() != -1) {
        const auto marked = rowAt(currentRow());
        const QString type = marked ? marked->type().toLower() : QString();
        const qint64 rows = m_assemble ? m_assemble->count() : 0;
        const bool hasNextRow = currentRow() + 1 < rows;
        // In a grid row 2 with three entries, a mark in column 1 leads to row 2, column 2; a mark
        // in column 2 leads to row 3, column 0, or to row 0 if row 2 is the last. A missing row
        // has an empty type, so marked is not null once the type matches.
        if (type == QLatin1String("grid") && currentColumn() + 1 < marked->entryCount()) {
            row = currentRow();
            column = currentColumn() + 1;
        } else if (hasNextRow) {
            row = currentRow() + 1;
        }
    }
    const auto item = rowAt(row);
    const auto entry = item ? item->entryAt(column) : nullptr;
    if (entry && entry->videoId() == videoId)
        switchPlayIcon(row, column);
}
