#include "browse/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    if (area.width() != m_shownWidth || logicalDpiX() != m_shownDpi || text() != m_shownFrom ||
        font() != m_shownFont) {
        m_shownFrom = text();
        m_shownWidth = area.width();
        m_shownDpi = logicalDpiX();
        m_shownFont = font();
        QString shown = fontMetrics().elidedText(m_shownFrom, Qt::ElideRight, m_shownWidth);
        // One line, as drawText would make it.
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        m_shown.setText(shown);
        m_shown.setTextFormat(Qt::PlainText);
        m_shown.prepare(QTransform(), m_shownFont);
        const QFontMetricsF metrics(m_shownFont, this);
        m_shownAdvance = metrics.horizontalAdvance(shown);
        m_shownHeight = metrics.ascent() + metrics.descent();
    }
    if (m_shown.text().isEmpty())
        return;
    // Placed as drawText places one line in the area: the shaping is kept with the text.
    const qreal width = m_shownAdvance, height = m_shownHeight;
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal x = area.x(), y = area.y();
    if (align & Qt::AlignRight)
        x += area.width() - width;
    else if (align & Qt::AlignHCenter)
        x += (area.width() - width) / 2;
    if (align & Qt::AlignBottom)
        y += area.height() - height;
    else if (align & Qt::AlignVCenter)
        y += (area.height() - height) / 2;
    painter.drawStaticText(QPointF(x, y), m_shown);
}
