/*
 * Draws a row of buttons of which the chosen one is disabled, and reports clicks to a delegate. No
 * button list is stored: buttons are found among the child widgets, and each carries its tag as a
 * dynamic property. A click passes through buttonAction, which moves the selection before it calls
 * the delegate, while switchByType moves the selection silently, so code that changes pages can
 * set the switch without being called back.
 */
#include "app/TopSwitchView.h"

#include "app/TopSwitchViewDelegate.h"
#include "uikit/BaseButton.h"
#include "uikit/ImageRegistry.h"
#include "uikit/VyrotvMacMethod.h"

namespace {
const char *const kTagProperty = "vyroTag";
const QColor kTitleColor(85, 85, 85);
const QColor kActiveTitleColor(0, 0, 0);
} // namespace

TopSwitchView::TopSwitchView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TopSwitchView"));
}

BaseButton *TopSwitchView::addButton(const QString &title, qint64 tag) {
    auto *button = new BaseButton(this);
    button->setProperty(kTagProperty, tag);
    QFont font = button->font();
    font.setPixelSize(14);
    button->setFont(font);
    button->setTitle(title);
    const QSize size = ImageRegistry::shared().sizeOfImage(QString::fromLatin1(kSelectedImage));
    // The new button is already a child and is counted, hence the minus one: the first lands at x
    // = 0, the second one image width further right.
    const int x = int(buttons().size() - 1) * size.width();
    button->setGeometry(QRect(QPoint(x, 0), size));
    style(button);
    resize(x + size.width(), size.height());
    return button;
}

void TopSwitchView::awakeFromNib() {
    for (BaseButton *button : buttons())
        style(button);
}

void TopSwitchView::style(BaseButton *button) {
    // Once per button: clicks go to the switch.
    if (!button->property("vyroStyled").toBool()) {
        // style runs again from awakeFromNib, and a second connection would report every click
        // twice.
        button->setProperty("vyroStyled", true);
        connect(button, &BaseButton::clicked, this, [this, button] { buttonAction(button); });
    }
    const QString title = button->title();
    const QFont font = button->font();
    button->setAttributedTitle(VyrotvMacMethod::attributedStringByTitle(title, kTitleColor, font));
    BaseButtonCell *cell = button->cell();
    cell->setHoverImage(ImageRegistry::shared().imageNamed(QString::fromLatin1(kHoverImage)));
    cell->setHoverTitle(VyrotvMacMethod::attributedStringByTitle(title, kActiveTitleColor, font));
    cell->setDisableImage(ImageRegistry::shared().imageNamed(QString::fromLatin1(kSelectedImage)));
    cell->setDisableTitle(VyrotvMacMethod::attributedStringByTitle(title, kActiveTitleColor, font));
}

// Raising a button moves it to the end of the children, so the order here changes with the
// selection; find a button by tag, not by position.
QList<BaseButton *> TopSwitchView::buttons() const {
    QList<BaseButton *> list;
    for (QObject *child : children())
        if (auto *button = qobject_cast<BaseButton *>(child))
            list << button;
    return list;
}

void TopSwitchView::buttonAction(BaseButton *button) {
    switchByButton(button);
    if (m_delegate && button)
        m_delegate->topSwitchViewDidSelectType(this, button->property(kTagProperty).toLongLong());
}

void TopSwitchView::switchByType(quint32 type) {
    switchByButton(buttonByType(qint32(type)));
}

BaseButton *TopSwitchView::buttonByType(qint32 type) const {
    for (BaseButton *button : buttons())
        if (button->property(kTagProperty).toLongLong() == type)
            return button;
    return nullptr;
}

void TopSwitchView::switchByButton(BaseButton *button) {
    // A type without a button arrives here as null and leaves the current selection as it is.
    if (!button)
        return;
    for (BaseButton *other : buttons()) {
        other->setEnabled(other != button);
        if (other != button)
            other->mouseExited();
    }
    // The chosen button is drawn on top.
    button->raise();
}
