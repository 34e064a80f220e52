/*
 * Adds a multi-line description below the title of a TemplateItemBackView card, whose own
 * description is switched off. textAreaHeight and layoutParts add up the same offsets, so a change
 * to one must be made in the other.
 */
#include "browse/DescItemView.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

DescItemView::DescItemView(QWidget *parent) : TemplateItemBackView(parent) {
    m_multiDesc = new TitleItemView(this);
    QFont font;
    font.setPixelSize(12);
    m_multiDesc->name()->setFont(font);
    m_multiDesc->setDelegate(this);
    setShowsDescription(false);
    m_multiDesc->hide();
}

int DescItemView::textAreaHeight() const {
    return 6 + kNameHeight + 4 + kMultiDescHeight + 2 * textInset();
}

void DescItemView::layoutParts() {
    TemplateItemBackView::layoutParts();
    if (!m_multiDesc)
        return;
    const QRect picture = pictureRect();
    // QRect::bottom() is the last row inside the picture, hence the 1 to get past it.
    const int y = picture.bottom() + 1 + 6 + textInset() + kNameHeight + 4;
    m_multiDesc->setGeometry(textInset(), y, width() - 2 * textInset(), kMultiDescHeight);
    m_multiDesc->updateTrackingArea(m_multiDesc->rect());
}

void DescItemView::setMultiDescByStr(const QString &text) {
    if (text.isEmpty()) {
        m_multiDesc->hide();
        return;
    }
    m_multiDesc->show();
    // A line height of the font's plus 8 points between lines, as rich text that only
    // carries the spacing; the text itself is escaped, never interpreted.
    const int lineHeight = m_multiDesc->name()->fontMetrics().height() + int(kLineSpacing);
    m_multiDesc->name()->setTextFormat(Qt::RichText);
    // Escaping comes before the line breaks go in, or the break tags would be escaped as well. The
    // text is the last argument filled in, so a %1 inside it stays as it is.
    m_multiDesc->name()->setText(
        QStringLiteral("<p style=\"line-height:%1px; margin:0\">%2</p>")
            .arg(lineHeight)
            .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"))));
}
