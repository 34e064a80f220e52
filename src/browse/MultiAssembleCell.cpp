/*
 * Spreads a fixed set of buttons over a list row and fills them with the names of the row's
 * entries. Button i stands for entry i, and its "tag" property carries that index back when a
 * click is reported. The playing entry is marked by disabling its button, which also keeps it from
 * being clicked again.
 */
#include "browse/MultiAssembleCell.h"

#include "browse/AssembleData.h"

#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/VyrotvMacMethod.h"

namespace {
constexpr int kMargin = 10;
constexpr int kGap = 6;
constexpr int kButtonHeight = 30;

QPixmap image(const char *name) {
    return ImageRegistry::shared().imageNamed(QString::fromLatin1(name));
}
} // namespace

MultiAssembleCell::MultiAssembleCell(QWidget *parent) : AssembleCell(parent) {
    QFont font;
    font.setPixelSize(12);
    for (int i = 0; i < kButtonCount; ++i) {
        auto *button = new BaseButton(this);
        button->setFont(font);
        button->setImage(image(kNormalImage));
        button->awakeFromNib();
        m_buttons << button;
    }
    // height() is this class's static row height, 41, which hides QWidget::height(); the widget's
    // own height has to be written out in full, as layoutParts does.
    resize(280, int(height()));
}

// Meant to run once per cell: a second call would connect each button again, and one click would
// then be reported twice.
void MultiAssembleCell::initCell() {
    for (BaseButton *button : m_buttons) {
        connect(button, &BaseButton::clicked, this, [this, button] { buttonAction(button); });
        button->cell()->setHoverImage(image(kHoverImage));
        button->cell()->setDisableImage(image(kDisableImage));
    }
}

void MultiAssembleCell::setContent(const std::shared_ptr<LHSafeMutableArray> &datas, qint64 row,
                                   TapBlock tapBlock) {
    AssembleCell::setContent(datas, row, std::move(tapBlock));
    const qint64 count = entryCount();
    for (int i = 0; i < m_buttons.size(); ++i) {
        BaseButton *button = m_buttons[i];
        // A reused row starts from no playing look: the list marks its playing entry anew
        // right after filling, and a button disabled for an earlier mark would otherwise
        // stay disabled.
        button->setEnabled(true);
        // With three entries, buttons 0 to 2 show and 3 and 4 hide. Entries past the last button
        // are not shown.
        const auto entry = i < count ? entryAt(i) : nullptr;
        if (!entry) {
            button->hide();
            continue;
        }
        const AttributedString title =
            VyrotvMacMethod::attributedStringByTitle(entry->videoName(), Qt::white, button->font());
        button->setAttributedTitle(title);
        button->cell()->setHoverTitle(title);
        button->cell()->setDisableTitle(title);
        button->setProperty("tag", i);
        button->show();
    }
}

// A column outside the buttons is ignored, here and in setSelectStatus, so the caller need not
// check it.
void MultiAssembleCell::setNormalStatus(qint64 column) {
    if (column >= 0 && column < m_buttons.size())
        m_buttons[int(column)]->setEnabled(true);
}

void MultiAssembleCell::setSelectStatus(qint64 column) {
    if (column >= 0 && column < m_buttons.size())
        m_buttons[int(column)]->setEnabled(false);
}

void MultiAssembleCell::buttonAction(BaseButton *button) {
    // The later clicks of a double click are dropped, so it reports its entry once.
    if (button->clickCount() > 1)
        return;
    report(button->property("tag").toInt());
}

void MultiAssembleCell::resizeEvent(QResizeEvent *event) {
    AssembleCell::resizeEvent(event);
    layoutParts();
}

void MultiAssembleCell::layoutParts() {
    // Any height above 41 becomes space over the buttons. In a row 61 high, top is 20 and the
    // buttons start at 20 + 5 = 25.
    const int top = std::max(0, QWidget::height() - int(height()));
    const int n = int(m_buttons.size());
    // The constructor makes five buttons, so n is not 0. A row 280 wide gives (280 - 20 - 24) / 5
    // = 47 for each, and the pixel lost in the division stays at the right end. Hidden buttons
    // keep their place.
    const int width = std::max(0, (QWidget::width() - 2 * kMargin - (n - 1) * kGap) / n);
    for (int i = 0; i < n; ++i)
        m_buttons[i]->setGeometry(kMargin + i * (width + kGap),
                                  top + (int(height()) - kButtonHeight) / 2, width, kButtonHeight);
}
