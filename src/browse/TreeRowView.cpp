/*
 * Wraps a cell in a tree row, with an indented disclosure button before it and the selection fill
 * behind both. The setters store their state and then lay out, repaint or change the button's
 * image, whichever depends on it.
 */
#include "browse/TreeRowView.h"

#include "browse/TreeSingleCell.h"

#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr int kLeftMargin = 6;
constexpr int kDisclosureSide = 12;
constexpr int kDisclosureGap = 3;

// The mark in white, for a row drawn on the orange mark.
QPixmap whitened(const QPixmap &source) {
    QPixmap result(source.size());
    // Set before painting, so the source keeps its size in points on a high-density screen.
    result.setDevicePixelRatio(source.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, source);
    // SourceIn keeps the alpha already drawn, so white replaces the mark's colours while its shape
    // and soft edges stay.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), source.size()), Qt::white);
    return result;
}
} // namespace

TreeRowView::TreeRowView(TreeSingleCell *cell, QWidget *parent)
    : QWidget(parent), m_cell(cell), m_disclosure(new BaseButton(this)) {
    // The row becomes the cell's parent and so deletes it; setParent hides a widget, hence the
    // show().
    m_cell->setParent(this);
    m_cell->show();
    m_disclosure->setCursor(Qt::PointingHandCursor);
    m_disclosure->hide();
    connect(m_disclosure, &BaseButton::singleClicked, this, &TreeRowView::disclosureClicked);
    updateDisclosureImage();
}

void TreeRowView::setIndentationPerLevel(double points) {
    m_indentation = points;
    layoutRow();
}

void TreeRowView::setLevel(int level) {
    m_level = std::max(0, level);
    layoutRow();
}

void TreeRowView::setDisclosure(bool expandable, bool open) {
    m_open = open;
    m_disclosure->setVisible(expandable);
    updateDisclosureImage();
}

void TreeRowView::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The mark's colour depends on the selection; the cell's own colours are not touched here.
    updateDisclosureImage();
    update();
}

void TreeRowView::setSelectionHighlightStyle(SelectionHighlightStyle style) {
    m_style = style;
    update();
}

void TreeRowView::updateDisclosureImage() {
    const QPixmap mark = ImageRegistry::shared().imageNamed(
        QString::fromLatin1(m_open ? kDisclosureOpenImage : kDisclosureClosedImage));
    // A missing image is passed on as null, since there is nothing to paint white.
    m_disclosure->setImage(m_selected && !mark.isNull() ? whitened(mark) : mark);
}

void TreeRowView::layoutRow() {
    // At level 2 with 16 points per level the button stands at 6 + 32 = 38 and the cell at 38 + 12
    // + 3 = 53. The button's space is kept while it is hidden, so cells of one level line up.
    const int indent = kLeftMargin + int(std::lround(m_level * m_indentation));
    m_disclosure->setGeometry(indent, (height() - kDisclosureSide) / 2, kDisclosureSide,
                              kDisclosureSide);
    const int cellX = indent + kDisclosureSide + kDisclosureGap;
    m_cell->setGeometry(cellX, 0, std::max(0, width() - cellX), height());
}

void TreeRowView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutRow();
}

// Child widgets paint after their parent, so the selection fill lies under the button and the
// cell.
void TreeRowView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    drawBackgroundInRect(painter, rect());
    if (m_selected)
        drawSelectionInRect(painter, rect());
}

void TreeRowView::drawBackgroundInRect(QPainter &, const QRect &) {
    // The tree's own background shows through.
}

void TreeRowView::drawSelectionInRect(QPainter &painter, const QRect &rect) {
    if (m_style == None)
        return;
    painter.fillRect(rect, selectionColor());
}
