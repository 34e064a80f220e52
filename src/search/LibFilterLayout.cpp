/*
 * Turns the measured widths of a filter row's texts into a height in lines and a position for each
 * value button. lineCount estimates from the names, while buttonLineCount runs the real placement
 * of valueOrigins and counts the lines it used. Both work without widgets, so a row can settle its
 * height before it places anything.
 */
#include "search/LibFilterLayout.h"

#include <QFont>
#include <QFontMetricsF>

#include <cfloat>

int LibFilterLayout::lineCount(const QStringList &names, const Measure &measure) {
    int lines = 1;
    int run = 0;
    for (const QString &name : names) {
        const qreal width = name.isEmpty() ? 0 : measure(name, kLineHeight);
        // The sum is cut to a whole number at each step: a width of 100.6 from an empty run gives
        // 124.
        run = int(run + width + kValueRunPadding);
        // The value that overflows starts the next line but is not counted into it.
        if (run > kLineRunLimit) {
            ++lines;
            run = 0;
        }
    }
    return lines;
}

QList<QPointF> LibFilterLayout::valueOrigins(qreal startX, qreal y,
                                             const QList<qreal> &buttonWidths) {
    QList<QPointF> origins;
    const float start = float(startX);
    float x = start;
    float line = float(y);
    float previous = 0;
    // Example: from x 100, widths 400, 400 and 100 stand at 100, at 512, and, since 1024 passes
    // 936, at 100 one line lower.
    for (qsizetype i = 0; i < buttonWidths.size(); ++i) {
        const float width = float(buttonWidths[i]);
        const float right = previous + x + float(kButtonGap) + width;
        if (right > float(kRowWidth)) {
            x = start;
            line -= float(kLineHeight);
        } else if (i > 0) {
            x = x + previous + float(kButtonGap);
        }
        origins.append(QPointF(x, line));
        previous = width;
    }
    return origins;
}

int LibFilterLayout::buttonLineCount(qreal startX, const QList<qreal> &buttonWidths) {
    qreal lowest = 0;
    for (const QPointF &origin : valueOrigins(startX, 0, buttonWidths))
        lowest = qMin(lowest, origin.y());
    return 1 + qRound(-lowest / kLineHeight);
}

QString LibFilterLayout::filterName(const QString &name) {
    if (name.isEmpty())
        return name;
    // A surrogate pair counts as one character and must not be split.
    const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + QStringLiteral("    ") + name.mid(first);
}

QFont LibFilterLayout::font() {
    QFont font;
    font.setPixelSize(kFontPixels);
    return font;
}

qreal LibFilterLayout::measureText(const QString &text, qreal lineHeight) {
    static const QFontMetricsF metrics(font());
    return metrics
        .boundingRect(QRectF(0, 0, FLT_MAX, lineHeight), Qt::AlignLeft | Qt::AlignTop, text)
        .width();
}
