// The arithmetic of a catalogue filter row, apart from any widget: how many lines a row
// is sized for (the values' text widths plus 24, counted against 790), where the value
// buttons stand (button widths with 12-point gaps from the first value's place, wrapping
// at the row's 936-point width), and the row label's spacing. The two measures differ, so
// the buttons may take more lines than the 790 count gives: a row is sized for the larger
// of the two, or its last buttons would stand below its bottom edge, out of reach.
// Coordinates are the row's own, origin at the bottom left.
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

    // Lines a row is sized for, given its values' names (an absent name measures 0).
    static int lineCount(const QStringList &names, const Measure &measure);
    static qreal rowHeight(int lines) { return lines * kLineHeight + kRowPadding; }
    // The origins of the value buttons of the given widths; the first one may stand at
    // (`startX`, `y`).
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
