// A text with attributes over its whole length (font, foreground colour, paragraph
// alignment and line spacing), the form every title and description of the screens
// takes; it measures itself at a width and draws itself into a rectangle.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QTextLayout;

class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(const QString &text) : m_text(text) {}

    const QString &string() const { return m_text; }
    void setString(const QString &text) { m_text = text; }
    // Length in UTF-16 code units, as the platform counts.
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    std::optional<QFont> font;
    std::optional<QColor> foregroundColor;
    // Set only by a paragraph style; unset leaves the platform's natural (left) alignment.
    std::optional<Qt::Alignment> alignment;
    std::optional<qreal> lineSpacing;

    bool operator==(const AttributedString &other) const;

    // Height of the text laid out in a container `width` wide and unbounded in height.
    static float heightWrappedToWidth(float width, const AttributedString &text);
    // Height at `width` of this text (wrapping at word boundaries).
    qreal heightForWidth(qreal width) const;
    // Draws the text wrapped into `rect`, centred vertically like a button's title.
    void draw(QPainter *painter, const QRectF &rect, const QColor &fallbackColor = Qt::black,
              const QFont &fallbackFont = QFont()) const;

private:
    qreal layout(QTextLayout &layout, qreal width) const;
    QString m_text;
};
