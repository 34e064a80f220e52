// Small helpers every screen builds its views with: attributed titles, loading a view
// class by its class name, and colours from hexadecimal text.
#pragma once

#include "uikit/AttributedString.h"
#include "uikit/NibFactory.h"

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

class VyrotvMacMethod {
public:
    // The whole text in `color` and `font`, centred. A null text gives an empty title.
    static AttributedString attributedStringByTitle(const QString &title, const QColor &color,
                                                    const QFont &font);
    // The same, left-aligned.
    static AttributedString leftAlignAttrStrByTitle(const QString &title, const QColor &color,
                                                    const QFont &font);
    // The whole text in `font` with `lineSpace` points between lines; no colour.
    static AttributedString attributedStringByDescribe(const QString &text, float lineSpace,
                                                       const QFont &font);

    // A tool tip that shows `text` as it is: Qt takes a tool tip that looks like markup for
    // rich text (links, pictures from local files), so such a text is escaped.
    static QString plainToolTip(const QString &text);

    // The view registered under T's class name, or nullptr.
    template <class T> static T *loadFromNib() { return NibFactory::load<T>(); }

    // "FF8000", " 0xff8000": the first hexadecimal number of the text, bits 16-23 red,
    // 8-15 green, 0-7 blue; black when the text does not start with one.
    static QColor colorWithHexColorString(const QString &text);
    // The view fills its whole area with `color` behind its children.
    static void setBackgroundColor(QWidget *view, const QColor &color);

    // "#ff8000" (trimmed, case ignored): six hexadecimal digits after an optional "#";
    // an invalid colour for anything else.
    static QColor colorValue(const QString &text);
};
