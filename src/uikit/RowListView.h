// A scrolling list of rows whose views are widgets, built only for the rows in view and
// reused by identifier as rows scroll out: the list behind every table and outline of the
// screens. Row heights come from the data source per row.
#pragma once

#include "uikit/RowListDataSource.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <map>
#include <vector>

class RowListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Range {
        int location = 0;
        int length = 0;
        bool operator==(const Range &) const = default;
    };

    explicit RowListView(QWidget *parent = nullptr);
    ~RowListView() override;

    // The data source is not owned; when it is a QObject, its destruction detaches it.
    void setDataSource(RowListDataSource *dataSource);
    RowListDataSource *dataSource() const;

    // The identifier a row view is reused by (a cell's class name); views without one
    // are freed when they scroll out.
    static void setViewIdentifier(QWidget *view, const QString &identifier);
    static QString viewIdentifier(const QWidget *view);
    // A view of that identifier that scrolled out, ready to be filled again; nullptr
    // when there is none.
    QWidget *makeViewWithIdentifier(const QString &identifier);

    // Asks the data source again for everything: rows in view are handed back to the
    // pool and rebuilt. The scroll position is kept where it still fits.
    void reloadData();
    // Rebuilds the views of the given rows that are in view.
    void reloadRow(int row);
    // Heights or the row count changed: lays out again without rebuilding the views.
    void noteHeightOfRowsChanged();
    void noteNumberOfRowsChanged();

    int numberOfRows() const { return int(m_offsets.size()) - 1; }
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    // Vertical space between rows.
    double rowSpacing() const { return m_rowSpacing; }
    void setRowSpacing(double spacing);

    // Geometry in document coordinates (top-left origin, y grows down the list).
    QRectF rectOfRow(int row) const;
    int rowAtPoint(const QPointF &documentPoint) const;
    Range rowsInRect(const QRectF &documentRect) const;
    QRectF documentVisibleRect() const;
    Range rowsInView() const { return rowsInRect(documentVisibleRect()); }
    double documentHeight() const;

    // The view shown for `row`, nullptr when the row is not in view.
    QWidget *viewAtRow(int row) const;
    // The row whose view is `view` or holds it; -1 for none.
    int rowForView(const QWidget *view) const;

    double scrollY() const;
    void scrollToY(double y);
    void scrollRowToVisible(int row);

    // A left click selects the row under it when the data source lets it; other buttons
    // select nothing.
    int selectedRow() const { return m_selectedRow; }
    void selectRow(int row);

    // Whether a click gives the list the keyboard focus, and with it the keys that scroll
    // it (on by default). A list that takes none leaves every key to its window.
    void setAcceptsFirstResponder(bool accepts);
    bool acceptsFirstResponder() const { return focusPolicy() != Qt::NoFocus; }

    void setBackgroundColor(const QColor &color);
    void setHasVerticalScroller(bool has);

signals:
    // The visible part moved or changed size.
    void boundsChanged();
    void selectionDidChange(int row);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuildOffsets();
    void updateScrollRange();
    void layoutRows(bool rebuildAll = false);
    void recycle(int row, QWidget *view);
    int firstRowAtOrBelow(double y) const;

    RowListDataSource *m_dataSource = nullptr;
    QPointer<QObject> m_dataSourceObject;
    bool m_dataSourceIsObject = false;

    std::vector<double> m_offsets{0.0}; // top of each row, then the document height
    std::map<int, QPointer<QWidget>> m_visible;
    QHash<QString, QList<QPointer<QWidget>>> m_pool;
    double m_rowHeight = 17;
    double m_rowSpacing = 0;
    int m_selectedRow = -1;
    bool m_inLayout = false;
    bool m_layoutAgain = false;
    bool m_rebuildAgain = false;
};
