/*
 * Paints the text itself, on one line, and keeps the cut string until the text, width, font or
 * resolution changes.
 */
#include "browse/ElidedLabel.h"

#include <QPainter>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    // The starting resolution of 0 matches no real device, so the first paint makes the cut text.
    if (area.width() != m_shownWidth || logicalDpiX() != m_shownDpi || text() != m_shownFrom ||
        font() != m_shownFont) {
        m_shownFrom = text();
        m_shownWidth = area.width();
        m_shownDpi = logicalDpiX();
        m_shownFont = font();
        m_shown = fontMetrics().elidedText(m_shownFrom, Qt::ElideRight, m_shownWidth);
    }
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, m_shown);
}
