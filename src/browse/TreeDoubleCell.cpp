/*
 * Extends the single row with a description line. setContent, the two status methods and
 * layoutContent call the base version first and then treat m_desc likewise, while titleBand
 * replaces the base band with the upper line.
 */
#include "browse/TreeDoubleCell.h"

#include "browse/ElidedLabel.h"
#include "browse/TreeData.h"

namespace {
// Registers the class during static initialisation; the comma expression gives the constant a
// value to hold.
[[maybe_unused]] const bool treeDoubleCellRegistered =
    (CocoaXIBCell::registerCell<TreeDoubleCell>(), true);
constexpr int kLineHeight = 19;
} // namespace

TreeDoubleCell::TreeDoubleCell(QWidget *parent)
    : TreeSingleCell(parent), m_desc(new ElidedLabel(this)) {
    QFont font = m_desc->font();
    font.setPixelSize(11);
    m_desc->setFont(font);
    m_desc->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_desc->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColor(m_desc, descColor());
    // This height() is the class's static 43, not the widget's current height.
    resize(200, int(height()));
}

void TreeDoubleCell::setContent(const std::shared_ptr<TreeData> &data) {
    TreeSingleCell::setContent(data);
    m_desc->setText(data ? data->nodeDesc() : QString());
}

void TreeDoubleCell::setNormalStatus() {
    TreeSingleCell::setNormalStatus();
    setTextColor(m_desc, descColor());
}

void TreeDoubleCell::setSelectedStatus() {
    TreeSingleCell::setSelectedStatus();
    setTextColor(m_desc, Qt::white);
}

QRect TreeDoubleCell::titleBand() const {
    return QRect(0, 3, width(), kLineHeight);
}

void TreeDoubleCell::layoutContent() {
    TreeSingleCell::layoutContent();
    // The title band takes y 3 to 21 and the description 22 to 40 of the 43 high row. The left
    // edge is read from the title, so the base layout must run first.
    if (m_desc)
        m_desc->setGeometry(title()->x(), 3 + kLineHeight, std::max(0, width() - title()->x() - 4),
                            kLineHeight);
}
