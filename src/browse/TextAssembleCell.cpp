/*
 * Shows the first entry as one text button and reports its clicks as column 0. Selection is
 * expressed through the enabled state: a selected row's button is disabled, so it takes no clicks
 * and has a white title of its own.
 */
#include "browse/TextAssembleCell.h"

#include "browse/AssembleData.h"

#include "uikit/BaseButton.h"
#include "uikit/VyrotvMacMethod.h"

namespace {
constexpr int kTextMargin = 10;
constexpr int kTextButtonHeight = 25;
} // namespace

TextAssembleCell::TextAssembleCell(QWidget *parent)
    : AssembleCell(parent), m_name(new BaseButton(this)) {
    QFont font;
    font.setPixelSize(13);
    m_name->setFont(font);
    m_name->awakeFromNib();
    resize(280, int(height()));
}

// A lambda connection cannot be made unique, so a second call would report each click twice.
void TextAssembleCell::initCell() {
    connect(m_name, &BaseButton::clicked, this, [this] { buttonAction(m_name); });
}

void TextAssembleCell::setContent(const std::shared_ptr<LHSafeMutableArray> &datas, qint64 row,
                                  TapBlock tapBlock) {
    AssembleCell::setContent(datas, row, std::move(tapBlock));
    const auto entry = entryAt(0);
    if (!entry) {
        m_name->hide();
        return;
    }
    const QString title = entry->videoName();
    const QFont font = m_name->font();
    m_name->setAttributedTitle(VyrotvMacMethod::leftAlignAttrStrByTitle(title, lightGrey(), font));
    m_name->cell()->setHoverTitle(VyrotvMacMethod::leftAlignAttrStrByTitle(title, orange(), font));
    m_name->cell()->setDisableTitle(
        VyrotvMacMethod::leftAlignAttrStrByTitle(title, Qt::white, font));
    // A reused cell may have been hidden by an earlier empty row.
    m_name->show();
}

void TextAssembleCell::setNormalStatus(qint64) {
    m_name->setEnabled(true);
}

void TextAssembleCell::setSelectStatus(qint64) {
    m_name->setEnabled(false);
}

void TextAssembleCell::buttonAction(BaseButton *button) {
    // The second click of a double click has a count of 2 and is dropped, so the row is reported
    // once.
    if (button->clickCount() > 1)
        return;
    report(0);
}

void TextAssembleCell::resizeEvent(QResizeEvent *event) {
    AssembleCell::resizeEvent(event);
    layoutParts();
}

void TextAssembleCell::layoutParts() {
    // The static height() hides QWidget's, so it is 35 whatever the real size. In a first row of
    // 49 the spare 14 stays above, and the button starts at 14 + 5 = 19.
    const int top = std::max(0, QWidget::height() - int(height()));
    m_name->setGeometry(kTextMargin, top + (int(height()) - kTextButtonHeight) / 2,
                        std::max(0, width() - 2 * kTextMargin), kTextButtonHeight);
}
