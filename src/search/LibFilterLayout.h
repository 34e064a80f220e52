// The arithmetic of a catalogue filter row, apart from any widget: how many lines a row is
// sized for, where its value buttons stand, and the row label's spacing. Coordinates are the
// row's own, origin at the bottom left.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>

class QFont;

class LibFilterLayout {
public:
    // The width of a text as the row measures it: one line of the given height.
    using Measure = std::function<qreal(const QString &text, qreal lineHeight)>;

    static constexpr qreal kRowWidth = 936;
    static constexpr qreal kLineHeight = 26;
    static constexpr qreal kRowPadding = 5;
    static constexpr int kLineRunLimit = 790;
    static constexpr qreal kValueRunPadding = 24;
    static constexpr qreal kButtonGap = 12;
    static constexpr int kFontPixels = 12;

    // Lines a row is sized for, given its values' names (an absent name measures 0): their
    // text widths plus kValueRunPadding, counted against kLineRunLimit. The buttons may take
    // more (buttonLineCount): a row is sized for the larger, or its last buttons fall below it.
    static int lineCount(const QStringList &names, const Measure &measure);
    static qreal rowHeight(int lines) { return lines * kLineHeight + kRowPadding; }
    // The origins of the value buttons of the given widths, kButtonGap apart and wrapping at
    // kRowWidth; the first one may stand at (`startX`, `y`).
    static QList<QPointF> valueOrigins(qreal startX, qreal y, const QList<qreal> &buttonWidths);
    // The lines the value buttons of the given widths take from `startX` (1 for none).
    static int buttonLineCount(qreal startX, const QList<qreal> &buttonWidths);
    // The label of a row: four spaces after the first character ("地区" → "地    区").
    static QString filterName(const QString &name);

    // The rows' font: the system font at 12 points.
    static QFont font();
    // Measures with font(): the width of the text's line-fragment bounding rectangle
    // (unlimited width, the given height).
    static qreal measureText(const QString &text, qreal lineHeight);
};
