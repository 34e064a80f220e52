// The width a one-line text takes in a font, unrounded, for a box as high as given: what
// the title row sizes its heading and links by. Tests may put a rule of their own in.
#pragma once

#include <QFont>
#include <QString>

#include <functional>

class TextMeasurer {
public:
    using Rule = std::function<qreal(const QString &text, const QFont &font, qreal height)>;

    // An empty text is 0 wide.
    static qreal width(const QString &text, const QFont &font, qreal height);
    // An empty rule measures with the font again.
    static void setRule(Rule rule);
};
