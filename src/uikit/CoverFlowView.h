// A carousel of item views drawn in perspective: in the cover-flow layout the current item
// faces the viewer in the middle and its neighbours turn away to either side; in the linear
// layout all stand in one row. Only the views of the items in its window are kept.
#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QPolygonF>
#include <QTransform>
#include <QVariantAnimation>
#include <QWidget>

#include <map>

class CoverFlowView;

class CoverFlowViewDataSource {
public:
    virtual ~CoverFlowViewDataSource() = default;
    virtual qint64 numberOfItems(CoverFlowView *carousel) = 0;
    // The view of item `index`; `reusingView` is a view no item shows any more, or null.
    virtual QWidget *viewForItem(CoverFlowView *carousel, qint64 index, QWidget *reusingView) = 0;
};

// An item view that draws itself with a layer of its own (corners, a mask) in the carousel.
class CoverFlowItemLayer {
public:
    virtual ~CoverFlowItemLayer() = default;
    virtual QImage layerImage(qreal devicePixelRatio) = 0;
};

class CoverFlowView : public QWidget {
    Q_OBJECT
public:
    enum class Type { Linear, CoverFlow };
    enum class Option {
        Wrap,
        ShowBackfaces,
        VisibleItems,
        Tilt,
        Spacing,
        FadeMin,
        FadeMax,
        FadeRange,
        FadeMinAlpha,
    };

    // The options in effect, after the delegate had its say.
    struct Options {
        bool wrap = false;
        bool showBackfaces = true;
        int visibleItems = 1;
        double tilt = 0.9;
        double spacing = 0.25;
        double fadeMin = -1e9;
        double fadeMax = 1e9;
        double fadeRange = 1.0;
        double fadeMinAlpha = 0.0;
    };

    // Distance of the eye from the items' plane, in points.
    static constexpr double kPerspectiveDistance = 500;
    static constexpr double kDefaultScrollDuration = 0.4;

    explicit CoverFlowView(QWidget *parent = nullptr);
    ~CoverFlowView() override;

    class Delegate;
    // Neither is owned; clear them before they go away.
    void setDataSource(CoverFlowViewDataSource *dataSource) { m_dataSource = dataSource; }
    CoverFlowViewDataSource *dataSource() const { return m_dataSource; }
    void setDelegate(Delegate *delegate) { m_delegate = delegate; }
    Delegate *delegate() const { return m_delegate; }

    void setType(Type type);
    Type type() const { return m_type; }
    // Scrolling by dragging; clicks select items either way.
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    // Length of an animated scroll, in seconds.
    void setScrollDuration(double seconds) { m_scrollDuration = seconds; }
    double scrollDuration() const { return m_scrollDuration; }

    // Asks the data source and the delegate again; the first item comes to the middle and
    // the delegate hears that the current item changed.
    void reloadData();

    qint64 numberOfItems() const { return m_count; }
    // -1 without items.
    qint64 currentItemIndex() const;
    QWidget *currentItemView() const { return itemViewAtIndex(currentItemIndex()); }
    // The views of the items shown, from left to right.
    QList<QWidget *> visibleItemViews() const;
    QWidget *itemViewAtIndex(qint64 index) const;
    qint64 indexOfItemView(const QWidget *view) const;
    const Options &options() const { return m_options; }

    // Position in items: 0 shows item 0 in the middle, 1.5 is half-way from item 1 to 2.
    double scrollOffset() const { return m_offset; }
    void setScrollOffset(double offset);
    // Brings item `index` to the middle; with wrap-around by the shorter way.
    void scrollToItemAtIndex(qint64 index, bool animated);

    bool isDragging() const { return m_dragging; }
    // A released drag settles through an animated scroll, so the carousel never coasts.
    bool isDecelerating() const { return false; }
    bool isScrolling() const { return m_scrolling; }
    // How many items it keeps drawn for the frames of a move (none at rest).
    qsizetype keptItemImages() const { return m_snapshots.size(); }
    // Whether it keeps its last frame drawn (not while hidden: it is drawn again on show).
    bool keepsFrame() const { return !m_frame.isNull(); }

    // The item view's look changed: it is drawn again. Item views are never on screen
    // themselves (the carousel draws what they render), so one whose look changes on its own
    // (a picture arrived) must say so here.
    void itemViewNeedsDisplay(QWidget *view);

    // Where the view of item `index` is drawn (its corners from top left, clockwise) and
    // how opaque; an empty polygon and 0 when it is not drawn.
    QPolygonF quadOfItem(qint64 index) const;
    double alphaOfItem(qint64 index) const;
    // The item drawn in front at `point`, -1 for none.
    qint64 indexOfItemAtPoint(const QPointF &point) const;

    // Opacity of an item `offset` positions from the middle: 1 between fadeMin and fadeMax,
    // falling linearly to fadeMinAlpha over fadeRange positions beyond them.
    static double alphaForOffset(double offset, double fadeMin, double fadeMax, double fadeRange,
                                 double fadeMinAlpha);
    // Maps an item view's own coordinates (top-left origin, `itemSize`) into the carousel's,
    // for an item `offset` positions from the middle around `centre`.
    static QTransform itemTransform(Type type, double offset, const Options &options,
                                    const QSizeF &itemSize, double itemWidth,
                                    const QPointF &centre);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Shown {
        QPointer<QWidget> view;
        qint64 position = 0; // the unwrapped place of the item; offset = position - m_offset
    };

    double optionValue(Option option, double value);
    void readOptions();
    double effectiveItemWidth() const;
    qint64 wrapIndex(qint64 position) const;
    // The first place of the window of `count` item places around the offset.
    qint64 firstPosition(qint64 count) const;
    void layOutItems(bool reportCurrent);
    void loadItem(qint64 index, qint64 position);
    void unloadItem(qint64 index);
    void setOffsetInternal(double offset);
    void finishScrolling();
    void invalidateFrame();
    QImage snapshotOf(QWidget *view);
    // The items in drawing order (back to front).
    QList<qint64> drawingOrder() const;
    QTransform transformOfItem(qint64 index) const;

    CoverFlowViewDataSource *m_dataSource = nullptr;
    Delegate *m_delegate = nullptr;
    Type m_type = Type::Linear;
    Options m_options;
    bool m_scrollEnabled = true;
    double m_scrollDuration = kDefaultScrollDuration;

    qint64 m_count = 0;
    double m_offset = 0;
    qint64 m_reportedCurrent = -1;
    std::map<qint64, Shown> m_shown; // by item index
    QList<QPointer<QWidget>> m_pool;
    QHash<const QWidget *, QImage> m_snapshots;

    QPixmap m_frame;
    bool m_frameValid = false;

    QVariantAnimation m_animation;
    bool m_scrolling = false;

    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPoint;
    qint64 m_pressIndex = -1;
    double m_pressOffset = 0;
};

class CoverFlowView::Delegate {
public:
    virtual ~Delegate() = default;
    // The value of an option, given the carousel's default.
    virtual double valueForOption(CoverFlowView *, Option, double value) { return value; }
    // The distance between neighbouring items is measured in this width; 0 takes the
    // width of the item views.
    virtual double itemWidth(CoverFlowView *) { return 0; }
    // A click chose an item (a side item is first turned to the middle).
    virtual void didSelectItem(CoverFlowView *, qint64) {}
    virtual void currentItemIndexDidChange(CoverFlowView *) {}
};

using CoverFlowViewDelegate = CoverFlowView::Delegate;
