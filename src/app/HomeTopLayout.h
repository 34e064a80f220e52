// The channel bar's arithmetic, apart from any widget: where each channel button stands
// for the measured sizes of the channel names, how wide the list is, and where the
// indicator slides to under a button. Bottom-left-origin coordinates of the list view.
#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

class HomeTopLayout {
public:
    static constexpr qreal kButtonPadding = 3;
    static constexpr qreal kButtonSpacing = 50;

    struct Result {
        QList<QRectF> buttons;
        qreal listWidth = 0;
    };

    // `textSizes`: each channel name measured in the bar's font; `slide`: the indicator's
    // frame (its size and its y origin count).
    static Result layout(const QList<QSizeF> &textSizes, const QRectF &slide);
    // The indicator's x under a button: centred on it, never left of the list.
    static qreal slideX(const QRectF &button, qreal slideWidth);
};
