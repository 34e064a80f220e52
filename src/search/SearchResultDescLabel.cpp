/*
 * Paints wrapped text itself and ends the last line that fits with an ellipsis when more text
 * follows. setAttributedText stores the text and schedules a repaint; paintEvent lays out the
 * lines afresh at the current width.
 */
#include "search/SearchResultDescLabel.h"

#include <QPainter>
#include <QTextLayout>

SearchResultDescLabel::SearchResultDescLabel(QWidget *parent) : QWidget(parent) {}

void SearchResultDescLabel::setAttributedText(const AttributedString &text) {
    m_text = text;
    update();
}

bool SearchResultDescLabel::truncatesLastVisibleLine() const {
    return AttributedString::heightWrappedToWidth(float(width()), m_text) > float(height());
}

void SearchResultDescLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QFont font = m_text.font.value_or(this->font());
    painter.setFont(font);
    painter.setPen(m_text.foregroundColor.value_or(palette().color(QPalette::WindowText)));
    const qreal spacing = m_text.lineSpacing.value_or(0);
    QTextLayout layout(m_text.string(), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    QList<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        line.setPosition(QPointF(0, y));
        y += line.height() + spacing;
        lines.append(line);
    }
    layout.endLayout();
    const QFontMetricsF metrics(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QTextLine &line = lines[i];
        const bool lastThatFits =
            i + 1 < lines.size() && lines[i + 1].position().y() + lines[i + 1].height() > height();
        if (line.position().y() + line.height() > height())
            break;
        if (lastThatFits) {
            // The rest of the text does not fit: this line ends in an ellipsis.
            const QString rest = m_text.string().mid(line.textStart());
            // The rest runs from this line to the end of the text, with simplified() turning line
            // breaks into spaces. drawText expects the baseline, hence the added ascent.
            painter.drawText(QPointF(0, line.position().y() + line.ascent()),
                             metrics.elidedText(rest.simplified(), Qt::ElideRight, width()));
            break;
        }
        line.draw(&painter, QPointF(0, 0));
    }
}
