/*
 * Shows one row of the drop-down and turns a press into a delegate call. setItemText() rebuilds
 * the label and icon for the row type, and that type then decides hovering, highlighting and what
 * a press means. The label and icon let mouse events through, so the row itself receives them and
 * works out by position whether the icon was hit.
 */
#include "search/SearchTopViewFlexPanelItem.h"

#include "search/SearchFlexPanelLayout.h"

#include "uikit/BaseButton.h"
#include "uikit/DesignGeometry.h"
#include "uikit/ImageRegistry.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr double kLabelX = 12;
constexpr double kLabelHeight = 14;
constexpr double kIconRightInset = 16;

// Headers place their text and icon 3 points higher than word rows do.
double labelY(qint32 type) {
    return (type == SearchFlexPanelLayout::HistoryHeader ||
            type == SearchFlexPanelLayout::HotHeader)
               ? 10
               : 7;
}

// Null means the row type has no icon, as for plain words and the hot header.
const char *iconName(qint32 type) {
    if (type == SearchFlexPanelLayout::History)
        return SearchTopViewFlexPanelItem::kForkImage;
    if (type == SearchFlexPanelLayout::HistoryHeader)
        return SearchTopViewFlexPanelItem::kTrashImage;
    return nullptr;
}

QColor highlightColor() {
    return QColor(248, 142, 27);
}
} // namespace

SearchTopViewFlexPanelItem::SearchTopViewFlexPanelItem(QWidget *parent) : QWidget(parent) {
    resize(width(), int(SearchFlexPanelLayout::kRowHeight));
}

// Gates both the highlight and the search on click, so headers do neither.
bool SearchTopViewFlexPanelItem::tracksHover() const {
    return m_btnType == SearchFlexPanelLayout::Word || m_btnType == SearchFlexPanelLayout::History;
}

// The row must already have its final width, because the icon is placed from the right edge and
// the label's width is derived from it. Can be called again to turn the row into another type.
void SearchTopViewFlexPanelItem::setItemText(const QString &text, qint32 btnType, qint32 index) {
    // Both pointers become null on deletion, so the mouseExited() call below touches no widgets
    // and just clears a highlight left by the previous content.
    delete m_rightBtn;
    delete m_textField;
    mouseExited();
    m_index = index;
    m_btnType = btnType;
    const double y = labelY(btnType);
    double iconWidth = 0;
    if (const char *icon = iconName(btnType)) {
        const QString name = QString::fromLatin1(icon);
        const QSize size = ImageRegistry::shared().sizeOfImage(name);
        m_rightBtn = new BaseButton(this);
        m_rightBtn->setImage(ImageRegistry::shared().imageNamed(name));
        m_rightBtn->cell()->setHoverImage(ImageRegistry::shared().imageNamed(name));
        // The row decides what a click on its icon does (see mousePressEvent).
        m_rightBtn->setAttribute(Qt::WA_TransparentForMouseEvents);
        // With a row 300 wide and an icon 10 wide, x is 300 - 16 - 10 = 274.
        DesignGeometry::setFrame(m_rightBtn, QRectF(width() - kIconRightInset - size.width(), y,
                                                    size.width(), size.height() + 2));
        m_rightBtn->awakeFromNib();
        m_rightBtn->show();
        iconWidth = size.width();
    }
    // A null text leaves the row without a label, and a press on it then searches nothing; an
    // empty text still gets one.
    if (!text.isNull()) {
        m_textField = new QLabel(this);
        // Words are shown literally, even when they contain something that looks like markup.
        m_textField->setTextFormat(Qt::PlainText);
        m_textField->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_textField->setText(text);
        QPalette palette = m_textField->palette();
        palette.setColor(QPalette::WindowText, textColor());
        m_textField->setPalette(palette);
        DesignGeometry::setFrame(m_textField,
                                 QRectF(kLabelX, y, width() - kLabelX - iconWidth, kLabelHeight));
        m_textField->show();
    }
    // Only word rows follow the mouse; a history word's icon shows while it is hovered.
    setAttribute(Qt::WA_Hover, tracksHover());
    // The header's trash icon stays visible all the time.
    if (m_rightBtn && btnType == SearchFlexPanelLayout::History)
        m_rightBtn->hide();
}

// Repaints the row highlighted with white text and reveals the icon if there is one.
void SearchTopViewFlexPanelItem::mouseEntered() {
    m_highlighted = true;
    if (m_textField) {
        QPalette palette = m_textField->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        m_textField->setPalette(palette);
    }
    if (m_rightBtn)
        m_rightBtn->show();
    update();
}

// Undoes mouseEntered(), but hides the icon only on history rows, so a header keeps its own.
void SearchTopViewFlexPanelItem::mouseExited() {
    m_highlighted = false;
    if (m_textField) {
        QPalette palette = m_textField->palette();
        palette.setColor(QPalette::WindowText, textColor());
        m_textField->setPalette(palette);
    }
    if (m_rightBtn && m_btnType == SearchFlexPanelLayout::History)
        m_rightBtn->hide();
    update();
}

void SearchTopViewFlexPanelItem::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    // Rows in an inactive window do not light up under a passing mouse.
    if (!tracksHover() || !isActiveWindow())
        return;
    m_isHovered = true;
    mouseEntered();
}

void SearchTopViewFlexPanelItem::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    // Unlike entering, leaving does not ask whether the window is active; a row highlighted before
    // the window lost focus is still reset.
    if (!tracksHover())
        return;
    m_isHovered = false;
    mouseExited();
}

// Passes the index given to setItemText(), so it refers to the list the row was built from.
void SearchTopViewFlexPanelItem::clickClose() {
    if (auto *delegate = m_delegate.get())
        delegate->closeItemByIndex(m_index);
}

void SearchTopViewFlexPanelItem::clickTrash() {
    if (auto *delegate = m_delegate.get())
        delegate->trashAllRecord();
}

void SearchTopViewFlexPanelItem::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The icon is tested before the word, so pressing a history row's icon removes the entry
    // rather than searching for it.
    const bool onIcon = m_rightBtn && m_rightBtn->geometry().contains(event->position().toPoint());
    if (onIcon) {
        if (m_btnType == SearchFlexPanelLayout::HistoryHeader)
            clickTrash();
        else if (m_btnType == SearchFlexPanelLayout::History)
            clickClose();
        return;
    }
    if (!tracksHover() || !m_textField)
        return;
    // The delegate may close the drop-down and with it this row.
    const QString word = m_textField->text();
    if (auto *delegate = m_delegate.get())
        delegate->searchWords(word);
}

// Qt sends this in place of the second press, so a double click leads to one search, not two.
void SearchTopViewFlexPanelItem::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second click of a double click does nothing.
    event->accept();
}

// Only the highlight is painted here; the text and icon are child widgets drawn on top of it.
void SearchTopViewFlexPanelItem::paintEvent(QPaintEvent *) {
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), highlightColor());
}
