/*
 * Measuring and drawing go through the same private layout pass, so a height measured beforehand
 * fits what is drawn, as long as width and font agree. Attributes left unset are filled in only
 * when needed: draw puts in its fallback font and colour, while measuring uses the application's
 * default font.
 */
#include "uikit/AttributedString.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

bool AttributedString::operator==(const AttributedString &other) const {
    return m_text == other.m_text && font == other.font &&
           foregroundColor == other.foregroundColor && alignment == other.alignment &&
           lineSpacing == other.lineSpacing;
}

qreal AttributedString::layout(QTextLayout &textLayout, qreal width) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment.value_or(Qt::AlignLeft));
    textLayout.setTextOption(option);
    textLayout.setFont(font.value_or(QFont()));
    const qreal spacing = lineSpacing.value_or(0);
    qreal y = 0;
    textLayout.beginLayout();
    bool first = true;
    for (;;) {
        QTextLine line = textLayout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Spacing goes between lines only: three lines of 15 with spacing 4 give 15 + 19 + 19 =
        // 53.
        if (!first)
            y += spacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    textLayout.endLayout();
    return y;
}

qreal AttributedString::heightForWidth(qreal width) const {
    if (m_text.isEmpty())
        return 0;
    QTextLayout textLayout(m_text);
    // Rounded up so that a whole-pixel height does not cut the last line; a zero or negative width
    // is laid out as 1.
    return std::ceil(layout(textLayout, std::max<qreal>(width, 1)));
}

float AttributedString::heightWrappedToWidth(float width, const AttributedString &text) {
    return float(text.heightForWidth(width));
}

void AttributedString::draw(QPainter *painter, const QRectF &rect, const QColor &fallbackColor,
                            const QFont &fallbackFont) const {
    if (m_text.isEmpty())
        return;
    // A copy takes the fallback font, since layout reads the member and would otherwise use the
    // default font.
    AttributedString resolved = *this;
    if (!resolved.font)
        resolved.font = fallbackFont;
    QTextLayout textLayout(m_text);
    const qreal height = resolved.layout(textLayout, rect.width());
    painter->save();
    painter->setPen(foregroundColor.value_or(fallbackColor));
    // Text taller than the rectangle sticks out equally at both ends: 30 in a height of 20 starts
    // 5 above it.
    textLayout.draw(painter, QPointF(rect.x(), rect.y() + (rect.height() - height) / 2));
    painter->restore();
}
