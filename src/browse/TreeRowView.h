// One row of the channel tree: indented by its level, with the disclosure mark of a node
// that can be opened, and the row's cell. It has no background of its own; while the
// tree keeps it marked it fills itself with the accent orange.
#pragma once

#include <QColor>
#include <QWidget>

class BaseButton;
class TreeSingleCell;

class TreeRowView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kDisclosureClosedImage = "ChannelTreeDisclosureClosed";
    static constexpr const char *kDisclosureOpenImage = "ChannelTreeDisclosureOpen";
    static QColor selectionColor() { return QColor(248, 142, 27); }
    enum SelectionHighlightStyle { None = -1, Regular = 0 };

    // Takes the cell as its child.
    explicit TreeRowView(TreeSingleCell *cell, QWidget *parent = nullptr);

    TreeSingleCell *cell() const { return m_cell; }
    BaseButton *disclosureButton() const { return m_disclosure; }

    // Points of indentation per level of the tree.
    void setIndentationPerLevel(double points);
    void setLevel(int level);
    int level() const { return m_level; }
    // The mark shows for a node that can be opened, pointing down while it is open.
    void setDisclosure(bool expandable, bool open);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setSelectionHighlightStyle(SelectionHighlightStyle style);

signals:
    void disclosureClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void drawBackgroundInRect(QPainter &painter, const QRect &rect);
    void drawSelectionInRect(QPainter &painter, const QRect &rect);

private:
    void layoutRow();
    void updateDisclosureImage();

    TreeSingleCell *m_cell;
    BaseButton *m_disclosure;
    double m_indentation = 10;
    int m_level = 0;
    bool m_open = false;
    bool m_selected = false;
    SelectionHighlightStyle m_style = Regular;
};
