/*
 * Measures with a process-wide replaceable rule if one is set, otherwise with the font's metrics.
 */
#include "browse/TextMeasurer.h"

#include <QFontMetricsF>

#include <cfloat>

namespace {
TextMeasurer::Rule &rule() {
    static TextMeasurer::Rule instance;
    return instance;
}
} // namespace

qreal TextMeasurer::width(const QString &text, const QFont &font, qreal height) {
    if (text.isEmpty())
        return 0;
    if (rule())
        return rule()(text, font, height);
    // The box is practically endless in width, so its right edge never limits the text.
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, FLT_MAX, height), Qt::AlignLeft | Qt::AlignTop, text)
        .width();
}

void TextMeasurer::setRule(Rule newRule) {
    rule() = std::move(newRule);
}
