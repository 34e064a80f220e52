/*
 * Places channel buttons from left to right and centres the indicator under one, by pure
 * arithmetic.
 */
#include "app/HomeTopLayout.h"

#include <algorithm>

HomeTopLayout::Result HomeTopLayout::layout(const QList<QSizeF> &textSizes, const QRectF &slide) {
    Result result;
    qreal x = 0;
    for (qsizetype i = 0; i < textSizes.size(); ++i) {
        const qreal w = textSizes[i].width();
        const qreal h = textSizes[i].height();
        // With a 20 wide indicator and names 27 and 37 wide, buttons start at 0 and 80, the list
        // is 110 wide, and the indicator under the second spans 90 to 110.
        if (i == 0)
            x = std::max<qreal>(0, slide.width() / 2 - (w + kButtonPadding) / 2);
        const qreal y = (slide.height() - h) / 2 + slide.y() + 1;
        const QRectF button(x, y, w + kButtonPadding, h);
        result.buttons.append(button);
        x = button.x() + button.width() + kButtonSpacing;
    }
    result.listWidth =
        result.buttons.isEmpty()
            ? slide.width() / 2
            : result.buttons.last().x() + result.buttons.last().width() / 2 + slide.width() / 2;
    return result;
}

qreal HomeTopLayout::slideX(const QRectF &button, qreal slideWidth) {
    return std::max<qreal>(0, button.x() + button.width() / 2 - slideWidth / 2);
}
