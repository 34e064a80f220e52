/*
 * Builds a text button from two attributed titles that share one pixel-sized font and differ in
 * colour alone, so the text keeps its size when the pointer enters.
 */
#include "account/AccountControls.h"

#include "uikit/BaseButton.h"
#include "uikit/VyrotvMacMethod.h"

QFont AccountControls::pixelFont(const QFont &base, int pixels) {
    // Changes a copy, so family, weight and the other traits of `base` carry over.
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

BaseButton *AccountControls::textButton(QWidget *parent, const QString &name, const QString &title,
                                        const QColor &color, const QColor &hoverColor, int pixels) {
    auto *button = new BaseButton(parent);
    button->setObjectName(name);
    const QFont font = pixelFont(button->font(), pixels);
    button->setFont(font);
    button->setAttributedTitle(VyrotvMacMethod::attributedStringByTitle(title, color, font));
    button->cell()->setHoverTitle(
        VyrotvMacMethod::attributedStringByTitle(title, hoverColor, font));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
