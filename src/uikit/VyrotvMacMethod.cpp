/*
 * Builds attributed texts, reads colours from hexadecimal text and applies small settings to
 * widgets, keeping no state between calls. The two title builders share one helper and differ only
 * in alignment. Both colour readers rest on the same digit test but treat bad input differently:
 * one takes the leading number of a text and falls back to black, the other wants exactly six
 * digits and answers with an invalid colour.
 */
#include "uikit/VyrotvMacMethod.h"

#include <QTextDocument>
#include <QWidget>

namespace {
AttributedString titled(const QString &title, const QColor &color, const QFont &font,
                        Qt::Alignment alignment) {
    AttributedString s(title);
    s.foregroundColor = color;
    s.font = font;
    s.alignment = alignment;
    return s;
}

// Gives 0 to 15 for an ASCII digit of either case and -1 for anything else, so callers test the
// sign before using the value.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
} // namespace

AttributedString VyrotvMacMethod::attributedStringByTitle(const QString &title, const QColor &color,
                                                          const QFont &font) {
    return titled(title, color, font, Qt::AlignHCenter);
}

AttributedString VyrotvMacMethod::leftAlignAttrStrByTitle(const QString &title, const QColor &color,
                                                          const QFont &font) {
    return titled(title, color, font, Qt::AlignLeft);
}

AttributedString VyrotvMacMethod::attributedStringByDescribe(const QString &text, float lineSpace,
                                                             const QFont &font) {
    AttributedString s(text);
    s.font = font;
    s.lineSpacing = lineSpace;
    return s;
}

QColor VyrotvMacMethod::colorWithHexColorString(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // The prefix is skipped only when a hexadecimal digit follows it: "0xZZ" stays at its "0" and
    // reads as the number 0.
    if (i + 1 < text.size() && text.at(i) == QLatin1Char('0') &&
        (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')) &&
        i + 2 < text.size() && hexDigit(text.at(i + 2)) >= 0)
        i += 2;
    if (i >= text.size() || hexDigit(text.at(i)) < 0)
        return QColor(0, 0, 0);
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const int d = hexDigit(text.at(i));
        if (d < 0)
            break;
        // A number too large for 32 bits saturates, as the platform's scanner does.
        value = std::min<quint64>(value * 16 + quint64(d), 0xFFFFFFFFull);
    }
    // Bits above 23 are dropped: "FF8000" gives 255, 128, 0, while the short "FFF" is 0x000FFF and
    // gives 0, 15, 255.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QColor VyrotvMacMethod::colorValue(const QString &text) {
    QString s = text.trimmed().toUpper();
    // The "#" counts towards the six characters here, so "#12345" loses it, has five left and
    // fails the next test.
    if (s.size() >= 6 && s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.size() != 6)
        return {};
    int rgb[3];
    for (int k = 0; k < 3; ++k) {
        const int hi = hexDigit(s.at(2 * k)), lo = hexDigit(s.at(2 * k + 1));
        // A pair that is not hexadecimal makes the whole text no colour.
        if (hi < 0 || lo < 0)
            return {};
        rgb[k] = hi * 16 + lo;
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

void VyrotvMacMethod::setBackgroundColor(QWidget *view, const QColor &color) {
    if (!view)
        return;
    // The palette colour is painted behind a child widget only with this switched on. The palette
    // is copied first so that its other roles stay.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
}

QString VyrotvMacMethod::plainToolTip(const QString &text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}
