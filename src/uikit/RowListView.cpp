/*
 * Shows a long list with few widgets: it holds the top of each row in m_offsets and builds views
 * only for the rows that the viewport overlaps. Changes of data, row height, viewport size or
 * scroll position end in layoutRows(), which recycles rows that left, asks the data source for
 * those that came in and places them all. m_offsets must be rebuilt before a layout whenever the
 * count or a height changes, as both the searches and the geometry read it. Views that leave wait
 * in m_pool by identifier for makeViewWithIdentifier().
 */
#include "uikit/RowListView.h"

#include "uikit/TrackingArea.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
const char *const kIdentifierProperty = "vyroRowIdentifier";
}

RowListView::RowListView(QWidget *parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);
    // A slim bar without the desktop's arrows and track, in a grey that reads on the light
    // pages and on the dark translucent panels alike.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 140); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(128, 128, 128, 200); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {"
        " background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    // A scroll area's viewport paints the Base role, and rows inherit it: their texts
    // would take the Text colour and filled views the Base colour, whatever Window and
    // WindowText colours they set. Rows are drawn on the list's own background instead.
    viewport()->setBackgroundRole(QPalette::Window);
}

RowListView::~RowListView() {
    // Rows are children of the viewport and go with it; nobody is told of their removal
    // any more (the data source may be half gone itself).
    m_dataSource = nullptr;
}

void RowListView::setDataSource(RowListDataSource *dataSource) {
    m_dataSource = dataSource;
    m_dataSourceObject = dynamic_cast<QObject *>(dataSource);
    // Remembered apart from the pointer, because a null QPointer alone cannot tell a destroyed
    // QObject from a source that never was one.
    m_dataSourceIsObject = m_dataSourceObject != nullptr;
}

RowListDataSource *RowListView::dataSource() const {
    if (m_dataSourceIsObject && !m_dataSourceObject)
        return nullptr;
    return m_dataSource;
}

void RowListView::setViewIdentifier(QWidget *view, const QString &identifier) {
    if (view)
        view->setProperty(kIdentifierProperty, identifier);
}

QString RowListView::viewIdentifier(const QWidget *view) {
    return view ? view->property(kIdentifierProperty).toString() : QString();
}

QWidget *RowListView::makeViewWithIdentifier(const QString &identifier) {
    auto it = m_pool.find(identifier);
    if (it == m_pool.end())
        return nullptr;
    // Pooled views can be destroyed from elsewhere; their null pointers are thrown away until a
    // live one turns up.
    while (!it->isEmpty()) {
        QPointer<QWidget> view = it->takeLast();
        if (view)
            return view;
    }
    return nullptr;
}

void RowListView::setRowHeight(double height) {
    m_rowHeight = height;
    noteHeightOfRowsChanged();
}

void RowListView::setRowSpacing(double spacing) {
    m_rowSpacing = spacing;
    noteHeightOfRowsChanged();
}

// Turns heights into running tops, with one extra entry for the document height: rows of 20 and 30
// with a spacing of 2 give 0, 22, 54. A height that is not finite or not positive counts as 0,
// though its spacing is still added. A selection past the new end is cleared without
// selectionDidChange().
void RowListView::rebuildOffsets() {
    RowListDataSource *ds = dataSource();
    const int count = ds ? std::max(0, ds->numberOfRows(this)) : 0;
    m_offsets.assign(size_t(count) + 1, 0.0);
    double y = 0;
    for (int row = 0; row < count; ++row) {
        m_offsets[size_t(row)] = y;
        const double h = ds->heightOfRow(this, row);
        y += (std::isfinite(h) && h > 0 ? h : 0) + m_rowSpacing;
    }
    m_offsets[size_t(count)] = y;
    if (m_selectedRow >= count)
        m_selectedRow = -1;
    updateScrollRange();
}

void RowListView::updateScrollRange() {
    const int maximum = std::max(0, int(std::ceil(documentHeight())) - viewport()->height());
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(std::max(1, viewport()->height()));
    // A shorter range can pull the value back, which scrolls the list and so lays it out through
    // scrollContentsBy().
    bar->setRange(0, maximum);
}

double RowListView::documentHeight() const {
    return m_offsets.back();
}

void RowListView::reloadData() {
    rebuildOffsets();
    layoutRows(true);
}

void RowListView::reloadRow(int row) {
    auto it = m_visible.find(row);
    if (it == m_visible.end())
        return;
    QPointer<QWidget> view = it->second;
    // Out of m_visible first, so that layoutRows() finds the row missing and asks for its view
    // again.
    m_visible.erase(it);
    recycle(row, view);
    layoutRows();
}

void RowListView::noteHeightOfRowsChanged() {
    rebuildOffsets();
    layoutRows();
}

void RowListView::noteNumberOfRowsChanged() {
    rebuildOffsets();
    layoutRows();
}

QRectF RowListView::rectOfRow(int row) const {
    if (row < 0 || row >= numberOfRows())
        return {};
    return QRectF(0, m_offsets[size_t(row)], viewport()->width(),
                  m_offsets[size_t(row) + 1] - m_offsets[size_t(row)]);
}

// Callers rule out an empty list first. With tops 0 and 22 and the height 54, y = 21 gives row 0
// and y = 22 gives row 1; the end entry is left out of the search, so a y past it still gives the
// last row.
int RowListView::firstRowAtOrBelow(double y) const {
    // The row whose span [top, next top) holds y.
    const auto end = m_offsets.end() - 1;
    auto it = std::upper_bound(m_offsets.begin(), end, y);
    if (it == m_offsets.begin())
        return 0;
    return int(it - m_offsets.begin()) - 1;
}

int RowListView::rowAtPoint(const QPointF &p) const {
    if (numberOfRows() == 0 || p.y() < 0 || p.y() >= documentHeight() || p.x() < 0 ||
        p.x() >= viewport()->width())
        return -1;
    return firstRowAtOrBelow(p.y());
}

RowListView::Range RowListView::rowsInRect(const QRectF &rect) const {
    const int count = numberOfRows();
    if (count == 0 || rect.height() <= 0 || rect.bottom() <= 0 || rect.top() >= documentHeight())
        return {};
    const int first = firstRowAtOrBelow(std::max(0.0, rect.top()));
    // The last row that starts above the rectangle's bottom edge.
    const auto end = m_offsets.begin() + count;
    // A row that starts exactly at the bottom edge is left out: with tops 0 and 22, a rectangle
    // from 0 to 22 covers row 0 only.
    const int last =
        int(std::lower_bound(m_offsets.begin(), end, rect.bottom()) - m_offsets.begin()) - 1;
    if (last < first)
        return {first, 1};
    return {first, last - first + 1};
}

QRectF RowListView::documentVisibleRect() const {
    return QRectF(0, scrollY(), viewport()->width(), viewport()->height());
}

QWidget *RowListView::viewAtRow(int row) const {
    const auto it = m_visible.find(row);
    return it == m_visible.end() ? nullptr : it->second.data();
}

int RowListView::rowForView(const QWidget *view) const {
    for (const QWidget *w = view; w && w != viewport(); w = w->parentWidget()) {
        for (const auto &[row, shown] : m_visible)
            if (shown == w)
                return row;
    }
    return -1;
}

double RowListView::scrollY() const {
    return verticalScrollBar()->value();
}

void RowListView::scrollToY(double y) {
    // The bar clamps the value to its range, so a target outside the document stops at an end.
    verticalScrollBar()->setValue(int(std::lround(y)));
}

void RowListView::scrollRowToVisible(int row) {
    const QRectF r = rectOfRow(row);
    if (r.isNull())
        return;
    const QRectF visible = documentVisibleRect();
    // Moves just far enough to bring the hidden edge in: with 200 pixels showing from 0, a row
    // from 300 to 340 scrolls to 140.
    if (r.top() < visible.top())
        scrollToY(r.top());
    else if (r.bottom() > visible.bottom())
        scrollToY(r.bottom() - visible.height());
}

void RowListView::selectRow(int row) {
    if (row < -1 || row >= numberOfRows() || row == m_selectedRow)
        return;
    // Stored before the signal, so that its handlers read the new row from selectedRow().
    m_selectedRow = row;
    emit selectionDidChange(row);
}

void RowListView::setAcceptsFirstResponder(bool accepts) {
    setFocusPolicy(accepts ? Qt::StrongFocus : Qt::NoFocus);
    if (!accepts && hasFocus())
        clearFocus();
}

void RowListView::setBackgroundColor(const QColor &color) {
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, color);
    viewport()->setPalette(p);
    viewport()->setAutoFillBackground(color.alpha() > 0);
}

void RowListView::setHasVerticalScroller(bool has) {
    setVerticalScrollBarPolicy(has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void RowListView::recycle(int row, QWidget *view) {
    if (!view)
        return;
    // Told before the view is hidden or pooled; the identifier is read afterwards, so one changed
    // in the callback counts.
    if (RowListDataSource *ds = dataSource())
        ds->didRemoveRowView(this, view, row);
    view->hide();
    const QString identifier = viewIdentifier(view);
    if (identifier.isEmpty())
        view->deleteLater();
    else
        m_pool[identifier].append(view);
}

void RowListView::layoutRows(bool rebuildAll) {
    if (m_inLayout) {
        // A data source that reloads from inside a callback: finish this pass first.
        m_layoutAgain = true;
        // A full rebuild asked for during the pass is kept even if a later request asks for less.
        m_rebuildAgain = m_rebuildAgain || rebuildAll;
        return;
    }
    m_inLayout = true;
    // Each turn reads the range and count afresh, since a callback may have rebuilt the offsets;
    // the turns end when no callback has asked for another layout.
    do {
        const bool rebuild = rebuildAll || m_rebuildAgain;
        rebuildAll = m_layoutAgain = m_rebuildAgain = false;
        const Range range = rowsInView();
        const int count = numberOfRows();
        // Rows that left go first, so that viewForRow() can take their views from the pool in this
        // same pass.
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            const int row = it->first;
            if (rebuild || !it->second || row >= count || row < range.location ||
                row >= range.location + range.length) {
                QPointer<QWidget> view = it->second;
                it = m_visible.erase(it);
                recycle(row, view);
            } else {
                ++it;
            }
        }
        for (int row = range.location; row < range.location + range.length; ++row) {
            // Once a callback has asked for another pass the range may be out of date, so the rest
            // waits for the next turn.
            if (m_layoutAgain || row >= numberOfRows())
                break;
            if (m_visible.count(row))
                continue;
            RowListDataSource *ds = dataSource();
            QWidget *view = ds ? ds->viewForRow(this, row) : nullptr;
            // A widget that already shows another row, or sits inside one, is refused and this row
            // stays empty.
            if (!view || rowForView(view) >= 0)
                continue;
            if (view->parentWidget() != viewport())
                view->setParent(viewport());
            m_visible[row] = view;
            const QRectF r = rectOfRow(row);
            view->setGeometry(0, int(std::lround(r.top() - scrollY())), viewport()->width(),
                              int(std::lround(r.height() - m_rowSpacing)));
            view->show();
            // Fetched again, as viewForRow() may have changed or destroyed the data source.
            if (RowListDataSource *after = dataSource())
                after->didAddRowView(this, view, row);
        }
        const double top = scrollY();
        const int width = viewport()->width();
        // Rows kept from before still have their old places, so all are set again from the current
        // offsets and scroll position.
        for (const auto &[row, view] : m_visible) {
            if (!view || row >= numberOfRows())
                continue;
            const double y = m_offsets[size_t(row)];
            const double h = m_offsets[size_t(row) + 1] - y - m_rowSpacing;
            view->setGeometry(0, int(std::lround(y - top)), width, int(std::lround(h)));
        }
    } while (m_layoutAgain);
    m_inLayout = false;
}

void RowListView::scrollContentsBy(int dx, int dy) {
    // The rows move with what they show: on an opaque list the window's pixels move too, and
    // only the strip the step exposes is painted again (elsewhere Qt repaints the list).
    // Rows placed below are already where the new offset puts them.
    viewport()->scroll(dx, dy);
    layoutRows();
    // Rows moved under a pointer that may not have: hovered views look again.
    for (const auto &[row, view] : m_visible)
        TrackingArea::updateTrackingAreas(view);
    emit boundsChanged();
}

void RowListView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
    emit boundsChanged();
}

void RowListView::mousePressEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The event is in viewport coordinates, while rowAtPoint() takes the document's: y = 30 with
    // 100 scrolled off is 130.
    const int row = rowAtPoint(event->position() + QPointF(0, scrollY()));
    RowListDataSource *ds = dataSource();
    if (row >= 0 && ds && ds->shouldSelectRow(this, row))
        selectRow(row);
}
