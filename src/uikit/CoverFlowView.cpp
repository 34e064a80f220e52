/*
 * Draws a row of item views as flat or tilted pictures around a fractional scroll offset, where
 * 2.0 puts position 2 in the middle. Each change of offset, from the animation, a drag or a direct
 * call, goes through layOutItems(), which loads and unloads views so that m_shown matches the
 * window of positions, then marks the frame stale. paintEvent() rebuilds the frame from snapshots
 * of the hidden views, and hit testing uses the same transforms. A position may run past the item
 * count when wrapping; wrapIndex() turns it into an index. reloadData() must run before there are
 * items to show.
 */
#include "uikit/CoverFlowView.h"

#include <QApplication>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

CoverFlowView::CoverFlowView(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOffsetInternal(value.toDouble()); });
    // The animation does not emit finished when stop() cuts it short, so code that halts a turn
    // clears m_scrolling itself.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] { finishScrolling(); });
}

CoverFlowView::~CoverFlowView() {
    m_animation.stop();
}

void CoverFlowView::setType(Type type) {
    m_type = type;
    // The default spacing depends on the type, and the default number of visible items depends on
    // the spacing.
    readOptions();
    invalidateFrame();
}

double CoverFlowView::optionValue(Option option, double value) {
    return m_delegate ? m_delegate->valueForOption(this, option, value) : value;
}

// The delegate's width wins if positive, then the width of a loaded view, then the carousel's own
// width, so there is an answer before the first item is loaded.
double CoverFlowView::effectiveItemWidth() const {
    const double asked = m_delegate ? m_delegate->itemWidth(const_cast<CoverFlowView *>(this)) : 0;
    if (asked > 0)
        return asked;
    for (const auto &[index, shown] : m_shown)
        if (shown.view)
            return shown.view->width();
    return width();
}

void CoverFlowView::readOptions() {
    Options o;
    const bool coverFlow = m_type == Type::CoverFlow;
    o.wrap = optionValue(Option::Wrap, 0) != 0;
    o.showBackfaces = optionValue(Option::ShowBackfaces, 1) != 0;
    o.tilt = optionValue(Option::Tilt, 0.9);
    o.spacing = optionValue(Option::Spacing, coverFlow ? 0.25 : 1.0);
    o.fadeMin = optionValue(Option::FadeMin, -1e9);
    o.fadeMax = optionValue(Option::FadeMax, 1e9);
    o.fadeRange = optionValue(Option::FadeRange, 1.0);
    o.fadeMinAlpha = optionValue(Option::FadeMinAlpha, 0.0);
    // By default as many items as the width holds, and one more at each end.
    const double step = std::max(1.0, effectiveItemWidth() * std::abs(o.spacing));
    // With a width of 800, items 200 wide and spacing 0.25, the step is 50 and this gives 16 + 2 =
    // 18 items. The lower limit of 1 on the step prevents a division by zero when the spacing is
    // 0.
    const double fitting = std::ceil(std::max(1, width()) / step) + 2;
    const double visible = optionValue(Option::VisibleItems, std::min(fitting, 1000.0));
    // A negative answer becomes 0, and the limit is applied before rounding so that a huge answer
    // cannot overflow the int.
    o.visibleItems = visible >= 0 ? int(std::lround(std::min(visible, 1000.0))) : 0;
    // Stored in one go, so a delegate that queries the view while answering still sees the
    // previous complete set.
    m_options = o;
}

qint64 CoverFlowView::wrapIndex(qint64 position) const {
    if (m_count <= 0)
        return -1;
    if (!m_options.wrap)
        return position >= 0 && position < m_count ? position : -1;
    // The remainder of a negative number is negative in C++, hence the added count: with 5 items,
    // position -1 gives 4 and position 7 gives 2.
    return ((position % m_count) + m_count) % m_count;
}

qint64 CoverFlowView::currentItemIndex() const {
    // Halves round away from zero, so offset 2.5 already counts as item 3. Without wrapping, an
    // offset that rounds to a place outside the items gives -1.
    return wrapIndex(qint64(std::llround(m_offset)));
}

QWidget *CoverFlowView::itemViewAtIndex(qint64 index) const {
    const auto it = m_shown.find(index);
    return it == m_shown.end() ? nullptr : it->second.view.data();
}

qint64 CoverFlowView::indexOfItemView(const QWidget *view) const {
    for (const auto &[index, shown] : m_shown)
        if (view && shown.view == view)
            return index;
    return -1;
}

// Ordered from left to right by position, which differs from index order when wrapping: with 5
// items and positions -1 to 1 on show, the indexes come out as 4, 0, 1.
QList<QWidget *> CoverFlowView::visibleItemViews() const {
    std::vector<std::pair<qint64, QWidget *>> byPosition;
    for (const auto &[index, shown] : m_shown)
        if (shown.view)
            byPosition.emplace_back(shown.position, shown.view.data());
    std::sort(byPosition.begin(), byPosition.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QWidget *> views;
    for (const auto &[position, view] : byPosition)
        views << view;
    return views;
}

void CoverFlowView::reloadData() {
    m_animation.stop();
    m_scrolling = false;
    m_dragging = false;
    m_pressed = false;
    // The views go to the pool rather than being deleted, so the layout below can offer them to
    // the data source again.
    while (!m_shown.empty())
        unloadItem(m_shown.begin()->first);
    m_count = m_dataSource ? std::max<qint64>(0, m_dataSource->numberOfItems(this)) : 0;
    m_offset = 0;
    readOptions();
    // The report is forced because index 0 may now stand for a different item, even if the number
    // is unchanged.
    layOutItems(true);
}

void CoverFlowView::unloadItem(qint64 index) {
    const auto it = m_shown.find(index);
    if (it == m_shown.end())
        return;
    if (QWidget *view = it->second.view) {
        view->hide();
        m_snapshots.remove(view);
        m_pool.append(view);
    }
    m_shown.erase(it);
}

void CoverFlowView::loadItem(qint64 index, qint64 position) {
    if (!m_dataSource)
        return;
    // Takes the last pooled view, passing over entries that have become null.
    QPointer<QWidget> reusing;
    while (!m_pool.isEmpty() && !reusing)
        reusing = m_pool.takeLast();
    QWidget *view = m_dataSource->viewForItem(this, index, reusing);
    // The data source may ignore the offered view and return its own; the offered one then goes
    // back for a later item.
    if (reusing && view != reusing)
        m_pool.append(reusing);
    // A view already on show for another index is refused, since one widget cannot stand at two
    // positions; this index then stays without an entry.
    if (!view || indexOfItemView(view) >= 0)
        return;
    // The data source may also return a pooled view other than the offered one. Left in the pool,
    // it would be offered for another item while still on show.
    m_pool.removeAll(view);
    if (view->parentWidget() != this)
        view->setParent(this);
    // Only what the view renders is drawn; the view itself stays off screen.
    view->hide();
    // Snapshots are keyed by view, so a reused view would otherwise be drawn with its previous
    // item's picture.
    m_snapshots.remove(view);
    m_shown[index] = Shown{view, position};
}

qint64 CoverFlowView::firstPosition(qint64 count) const {
    // The window whose middle lies nearest the offset. Two windows are as near when the
    // offset is half-way between them (with an even count: at every item, so also at the
    // start and end of each turn); the one on show stays, so an item that goes out keeps
    // its side instead of jumping across to the other.
    const double start = m_offset - double(count - 1) / 2.0;
    // Rounds to the nearest start, halves upward: 3 items at offset 2 start at 1, while 4 items at
    // offset 2 have start 0.5 and take 1 here. In that tie, a window already starting at 0 is kept
    // below.
    const qint64 up = qint64(std::floor(start + 0.5));
    if (std::abs(start - std::floor(start) - 0.5) > 1e-9 || m_shown.empty())
        return up;
    qint64 shownFirst = m_shown.begin()->second.position;
    for (const auto &[index, shown] : m_shown)
        shownFirst = std::min(shownFirst, shown.position);
    // The current item stays in the window either way.
    const bool holdsCurrent = shownFirst + count > qint64(std::llround(m_offset));
    // The second condition matters for a window of one item: at offset 1.5 the current item is 2,
    // so staying at position 1 would leave it out and the window moves on.
    return shownFirst == up - 1 && holdsCurrent ? shownFirst : up;
}

void CoverFlowView::layOutItems(bool reportCurrent) {
    // The window of positions around the middle one, each item at most once.
    std::map<qint64, qint64> wanted; // index -> position
    if (m_count > 0) {
        qint64 count = std::max(0, m_options.visibleItems);
        // With more positions than items, two of them would wrap to the same index and the later
        // would overwrite the earlier in the map.
        if (m_options.wrap)
            count = std::min(count, m_count);
        const qint64 first = firstPosition(count);
        for (qint64 position = first; position < first + count; ++position) {
            // Without wrapping, the window may reach past either end; those positions give -1 and
            // stay empty.
            const qint64 index = wrapIndex(position);
            if (index >= 0)
                wanted[index] = position;
        }
    }
    // Collected first because unloadItem() erases from m_shown, which must not happen while
    // looping over it. Unloading before loading also lets the entering items reuse the views that
    // leave.
    std::vector<qint64> leaving;
    for (const auto &[index, shown] : m_shown)
        if (!wanted.count(index))
            leaving.push_back(index);
    for (const qint64 index : leaving)
        unloadItem(index);
    for (const auto &[index, position] : wanted) {
        const auto it = m_shown.find(index);
        if (it != m_shown.end())
            it->second.position = position;
        else
            loadItem(index, position);
    }
    const qint64 current = currentItemIndex();
    if (reportCurrent || current != m_reportedCurrent) {
        // Stored before the delegate is called, so a delegate that moves the carousel from its
        // callback does not get the same index reported again by that nested layout.
        m_reportedCurrent = current;
        if (m_delegate)
            m_delegate->currentItemIndexDidChange(this);
        // The delegate may have changed how the views look.
        m_snapshots.clear();
    }
    invalidateFrame();
}

void CoverFlowView::setOffsetInternal(double offset) {
    m_offset = offset;
    layOutItems(false);
}

void CoverFlowView::setScrollOffset(double offset) {
    // A running turn would overwrite this offset at its next step. The value is taken as given,
    // without clamping or wrapping.
    m_animation.stop();
    m_scrolling = false;
    setOffsetInternal(offset);
}

void CoverFlowView::scrollToItemAtIndex(qint64 index, bool animated) {
    if (m_count <= 0)
        return;
    double target;
    if (m_options.wrap) {
        // The nearest place of that item, turning the shorter way.
        const qint64 wrapped = ((index % m_count) + m_count) % m_count;
        // With 10 items, going from offset 9 to item 1 gives -8, which is beyond half a turn, so
        // 10 is added and the target becomes 11: two steps forward instead of eight back.
        // finishScrolling() later folds 11 back to 1.
        double delta = std::fmod(double(wrapped) - m_offset, double(m_count));
        if (delta > m_count / 2.0)
            delta -= m_count;
        else if (delta < -m_count / 2.0)
            delta += m_count;
        target = m_offset + delta;
    } else {
        target = double(std::clamp<qint64>(index, 0, m_count - 1));
    }
    m_animation.stop();
    if (!animated || m_scrollDuration <= 0 || target == m_offset) {
        m_scrolling = false;
        setOffsetInternal(target);
        finishScrolling();
        return;
    }
    m_scrolling = true;
    // Starts from the present offset, so a new target given in the middle of a turn carries on
    // from where the items stand. The duration is held in seconds and the animation takes
    // milliseconds.
    m_animation.setStartValue(m_offset);
    m_animation.setEndValue(target);
    m_animation.setDuration(int(std::lround(m_scrollDuration * 1000)));
    m_animation.start();
}

void CoverFlowView::finishScrolling() {
    m_scrolling = false;
    if (m_options.wrap && m_count > 0) {
        // Back into [0, count): the same items at the same places.
        const double wrapped = std::fmod(std::fmod(m_offset, double(m_count)) + m_count, m_count);
        // The shift is a whole number of turns, so indexes stay valid: from offset 11 with 10
        // items it is -10, and an item at position 12 moves to 2. Positions and offset must move
        // together, because drawing uses their difference.
        const double shift = wrapped - m_offset;
        m_offset = wrapped;
        for (auto &[index, shown] : m_shown)
            shown.position += qint64(std::llround(shift));
    }
    // Drawn sharp again now that nothing moves.
    invalidateFrame();
}

// Items are painted from stored pictures, so a view on show that changes its look must be
// announced here; views not on show are ignored.
void CoverFlowView::itemViewNeedsDisplay(QWidget *view) {
    if (indexOfItemView(view) < 0)
        return;
    m_snapshots.remove(view);
    invalidateFrame();
}

void CoverFlowView::invalidateFrame() {
    // Several calls before the next paint cost one redraw, since they just set the flag and
    // update() merges its requests.
    m_frameValid = false;
    update();
}

// Full opacity between fadeMin and fadeMax, then a linear fall over fadeRange. With fadeMax 1,
// fadeRange 2 and fadeMinAlpha 0.2, offset 2 gives 1 - 0.5 * 0.8 = 0.6, and from offset 3 on it
// stays at 0.2.
double CoverFlowView::alphaForOffset(double offset, double fadeMin, double fadeMax,
                                     double fadeRange, double fadeMinAlpha) {
    double beyond = 0;
    if (offset > fadeMax)
        beyond = offset - fadeMax;
    else if (offset < fadeMin)
        beyond = fadeMin - offset;
    if (beyond <= 0)
        return 1.0;
    // A range of zero means a hard step, and must not reach the division below.
    if (fadeRange <= 0)
        return fadeMinAlpha;
    return 1.0 - std::min(beyond, fadeRange) / fadeRange * (1.0 - fadeMinAlpha);
}

QTransform CoverFlowView::itemTransform(Type type, double offset, const Options &options,
                                        const QSizeF &itemSize, double itemWidth,
                                        const QPointF &centre) {
    double tx = 0, tz = 0, angle = 0;
    if (type == Type::CoverFlow) {
        // Tilt and depth stop growing one item away from the middle; beyond that, items are just
        // spaced out. With width 200, tilt 0.9 and spacing 0.25, offset 1 gives tx 140 and offset
        // 2 gives 190, both with tz -100 and an 81 degree turn.
        const double clamped = std::clamp(offset, -1.0, 1.0);
        tx = (clamped * 0.5 * options.tilt + offset * options.spacing) * itemWidth;
        tz = -std::abs(clamped) * itemWidth * 0.5;
        angle = -clamped * M_PI_2 * options.tilt;
    } else {
        tx = offset * options.spacing * itemWidth;
    }
    // Turn about the item's vertical centre line, move it by (tx, 0, tz), and project it
    // onto the screen plane seen from kPerspectiveDistance in front of `centre`.
    const double d = kPerspectiveDistance;
    const double s = std::sin(angle), c = std::cos(angle);
    const double cx = centre.x(), cy = centre.y();
    // A point (x, y) measured from the item's centre lands at cx + d * (x * c + tx) / (w + x * s)
    // across and cy + d * y / (w + x * s) down. The matrix holds both multiplied out over that
    // divisor, which Qt divides by when mapping. Unturned at tz 0, w equals d and the scale is 1.
    const double w = d - tz;
    const QTransform project(d * c + cx * s, cy * s, s, //
                             0, d, 0,                   //
                             d * tx + cx * w, cy * w, w);
    // Qt applies the left factor first, so the item's centre is at the origin before it is turned.
    return QTransform::fromTranslate(-itemSize.width() / 2, -itemSize.height() / 2) * project;
}

QTransform CoverFlowView::transformOfItem(qint64 index) const {
    const auto it = m_shown.find(index);
    if (it == m_shown.end() || !it->second.view)
        return {};
    // The distance comes from the position, not the index: with 5 wrapped items at offset 0, item
    // 4 at position -1 stands one step to the left, not four to the right.
    return itemTransform(m_type, double(it->second.position) - m_offset, m_options,
                         QSizeF(it->second.view->size()), effectiveItemWidth(),
                         QPointF(width() / 2.0, height() / 2.0));
}

namespace {

QPolygonF corners(const QSizeF &size) {
    return QPolygonF({QPointF(0, 0), QPointF(size.width(), 0), QPointF(size.width(), size.height()),
                      QPointF(0, size.height())});
}

// A turned item shows its back when its corners come out the other way round.
bool showsBack(const QPolygonF &quad) {
    // The cross product of the top and left edges. It is positive (width times height) for an
    // unturned item and negative once the item is mirrored; this relies on the corner order that
    // corners() gives.
    const QPointF a = quad[1] - quad[0], b = quad[3] - quad[0];
    return a.x() * b.y() - a.y() * b.x() < 0;
}

} // namespace

QPolygonF CoverFlowView::quadOfItem(qint64 index) const {
    const QWidget *view = itemViewAtIndex(index);
    if (!view)
        return {};
    const QPolygonF quad = transformOfItem(index).map(corners(QSizeF(view->size())));
    // An empty polygon makes paintEvent() and the hit test pass over the item.
    if (!m_options.showBackfaces && showsBack(quad))
        return {};
    return quad;
}

double CoverFlowView::alphaOfItem(qint64 index) const {
    const auto it = m_shown.find(index);
    if (it == m_shown.end() || !it->second.view)
        return 0;
    return alphaForOffset(double(it->second.position) - m_offset, m_options.fadeMin,
                          m_options.fadeMax, m_options.fadeRange, m_options.fadeMinAlpha);
}

QList<qint64> CoverFlowView::drawingOrder() const {
    QList<qint64> order;
    for (const auto &[index, shown] : m_shown)
        if (shown.view)
            order << index;
    // Farther from the middle is farther back.
    std::stable_sort(order.begin(), order.end(), [this](qint64 a, qint64 b) {
        // Measured from the fractional offset, so the order changes as items pass each other
        // during a turn. Items equally far away keep their order in m_shown.
        const double da = std::abs(double(m_shown.at(a).position) - m_offset);
        const double db = std::abs(double(m_shown.at(b).position) - m_offset);
        return da > db;
    });
    return order;
}

qint64 CoverFlowView::indexOfItemAtPoint(const QPointF &point) const {
    const QList<qint64> order = drawingOrder();
    // Walks from the front item to the back one, so where items overlap the one seen on top is
    // hit. Fully faded items let the point through.
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (alphaOfItem(*it) <= 0)
            continue;
        const QPolygonF quad = quadOfItem(*it);
        if (!quad.isEmpty() && quad.containsPoint(point, Qt::OddEvenFill))
            return *it;
    }
    return -1;
}

QImage CoverFlowView::snapshotOf(QWidget *view) {
    const auto it = m_snapshots.constFind(view);
    if (it != m_snapshots.constEnd())
        return *it;
    const qreal ratio = devicePixelRatioF();
    QImage image;
    if (auto *layer = dynamic_cast<CoverFlowItemLayer *>(view)) {
        image = layer->layerImage(ratio);
    } else {
        // Sized in device pixels and tagged with the ratio: at ratio 2, a view of 200 by 100 gets
        // 400 by 200 pixels but is still drawn as 200 by 100.
        image = QImage(view->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        view->render(&image);
    }
    m_snapshots.insert(view, image);
    return image;
}

void CoverFlowView::paintEvent(QPaintEvent *) {
    const qreal ratio = devicePixelRatioF();
    // A valid frame of the right size is simply copied to the screen. The size is compared in
    // device pixels, so a new screen ratio also forces a redraw.
    if (!m_frameValid || m_frame.size() != size() * ratio) {
        m_frame = QPixmap(size() * ratio);
        m_frame.setDevicePixelRatio(ratio);
        m_frame.fill(Qt::transparent);
        QPainter painter(&m_frame);
        painter.setRenderHint(QPainter::Antialiasing);
        // While items move, speed counts more than the last bit of smoothness.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !m_scrolling && !m_dragging);
        for (const qint64 index : drawingOrder()) {
            const double alpha = alphaOfItem(index);
            // Tested before snapshotOf(), so no picture is made of an item that would not be seen.
            if (alpha <= 0 || quadOfItem(index).isEmpty())
                continue;
            QWidget *view = itemViewAtIndex(index);
            painter.setOpacity(alpha);
            painter.setTransform(transformOfItem(index));
            painter.drawImage(QPointF(0, 0), snapshotOf(view));
        }
        m_frameValid = true;
        // At rest the frame is all there is to draw: the items are drawn again when they
        // next move (a turn, a drag) or change, so a still carousel keeps one picture of
        // itself rather than one more of each item.
        if (!m_scrolling && !m_dragging)
            m_snapshots.clear();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_frame);
}

void CoverFlowView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The default number of visible items follows the width, so views are loaded or dropped when
    // that number changes; otherwise redrawing around the new centre is enough.
    const int visible = m_options.visibleItems;
    readOptions();
    if (visible != m_options.visibleItems)
        layOutItems(false);
    invalidateFrame();
}

void CoverFlowView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Out of sight (another page, the player over it) it holds no picture of itself.
    m_frame = QPixmap();
    m_frameValid = false;
    m_snapshots.clear();
}

void CoverFlowView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = event->position();
    // A drag is computed from the offset and point at the press, so rounding does not add up over
    // many moves.
    m_pressOffset = m_offset;
    m_pressIndex = indexOfItemAtPoint(event->position());
}

void CoverFlowView::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed) {
        setCursor(indexOfItemAtPoint(event->position()) >= 0 ? Qt::PointingHandCursor
                                                             : Qt::ArrowCursor);
        return;
    }
    const double dx = event->position().x() - m_pressPoint.x();
    if (!m_dragging && std::abs(dx) < QApplication::startDragDistance())
        return;
    if (!m_scrollEnabled) {
        // A drag is not a click, and it moves nothing.
        m_pressIndex = -1;
        return;
    }
    if (!m_dragging) {
        m_dragging = true;
        // Otherwise the steps of a running turn would pull the offset away from the pointer.
        m_animation.stop();
        m_scrolling = false;
    }
    const double step = std::max(1.0, effectiveItemWidth() * std::abs(m_options.spacing));
    // Dragging right lowers the offset: with a step of 50 pixels, moving 100 to the right from
    // offset 5 gives 3.
    double offset = m_pressOffset - dx / step;
    if (!m_options.wrap)
        offset = std::clamp(offset, 0.0, double(std::max<qint64>(0, m_count - 1)));
    setOffsetInternal(offset);
}

void CoverFlowView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        // Settles on the nearest item (wrapped or clamped as the options say).
        scrollToItemAtIndex(qint64(std::llround(m_offset)), true);
        return;
    }
    const qint64 index = m_pressIndex;
    m_pressIndex = -1;
    // A click counts if press and release hit the same item; one that has moved away from under
    // the pointer in between is not selected.
    if (index < 0 || indexOfItemAtPoint(event->position()) != index)
        return;
    // Clicking an item at the side turns to it and also selects it; the delegate is told without
    // waiting for an animated turn to end.
    if (index != currentItemIndex())
        scrollToItemAtIndex(index, true);
    if (m_delegate)
        m_delegate->didSelectItem(this, index);
}

// The default handler would treat this as another press. Since m_pressed stays false, the release
// that follows is ignored and the item is not selected twice.
void CoverFlowView::mouseDoubleClickEvent(QMouseEvent *event) {
    // The first click of the pair acted already.
    event->accept();
}

void CoverFlowView::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    unsetCursor();
}
