/*
 * Builds what the update panels share and fits the text block to its number of detail lines. The
 * constructor sets up the headline, a display-only text edit and the update button. setInfo() then
 * takes top and height from UpdateVersionTextLayout and fills in the texts. Both end their text
 * setup with place(), which reads m_top and m_height, so these must be set before it runs.
 */
#include "account/UpdateVersionTextPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {
// Works on a copy of the palette and sets it back, since palette() hands out a const reference;
// the other colour roles stay as they were.
void setTextColor(QWidget *widget, const QColor &color, QPalette::ColorRole role) {
    QPalette p = widget->palette();
    p.setColor(role, color);
    widget->setPalette(p);
}
} // namespace

UpdateVersionTextPanel::UpdateVersionTextPanel(UpdateVersionTextLayout::Panel panel, int nibTop)
    : m_panel(panel), m_top(nibTop) {
    resize(kSize);
    m_titleText = new QLabel(QString::fromUtf8(kNibTitle), this);
    m_titleText->setTextFormat(Qt::PlainText);
    m_titleText->setAlignment(Qt::AlignCenter);
    m_titleText->setGeometry(30, 24, 340, 24);
    QFont titleFont = m_titleText->font();
    titleFont.setPixelSize(16);
    m_titleText->setFont(titleFont);
    setTextColor(m_titleText, QColor(102, 102, 102), QPalette::WindowText);

    m_noticeText = new QTextEdit(this);
    m_noticeText->setReadOnly(true);
    m_noticeText->setAcceptRichText(false);
    m_noticeText->setFrameShape(QFrame::NoFrame);
    m_noticeText->setTextInteractionFlags(Qt::NoTextInteraction);
    m_noticeText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_noticeText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt's default document margin would take room inside the block, and a height of exactly 18
    // per line would no longer hold the lines.
    m_noticeText->document()->setDocumentMargin(0);
    QFont textFont = m_noticeText->font();
    textFont.setPixelSize(13);
    m_noticeText->setFont(textFont);
    QPalette p = m_noticeText->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, QColor(136, 136, 136));
    m_noticeText->setPalette(p);
    place();

    m_updateBtn = button(this, QStringLiteral("立即升级"), QRect(280, 184, 90, 32), true);
}

QPushButton *UpdateVersionTextPanel::button(QWidget *parent, const QString &title,
                                            const QRect &frame, bool orange) {
    auto *b = new QPushButton(title, parent);
    b->setGeometry(frame);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(orange ? QStringLiteral("QPushButton { background: rgb(248, 142, 27); "
                                             "color: white; border: none; border-radius: 4px; }")
                            : QStringLiteral("QPushButton { background: white; color: rgb(102, "
                                             "102, 102); border: 1px solid rgb(204, 204, 204); "
                                             "border-radius: 4px; }"));
    return b;
}

// Two lines in the notice panel give top 20 and height 36, so the block sits at y 80. Five lines
// use the three-line row, top 10 and height 54, and scroll.
void UpdateVersionTextPanel::setInfo(const QStringList &lines, const QString &title) {
    const auto layout = UpdateVersionTextLayout::forLines(m_panel, int(lines.size()));
    m_top = layout.top;
    if (layout.height)
        m_height = *layout.height;
    // Without detail lines the title fills the text block and the headline label keeps the text it
    // had.
    if (layout.headlineAsNotice) {
        m_noticeText->setPlainText(title);
    } else {
        m_titleText->setText(title);
        m_noticeText->setPlainText(lines.join(QLatin1Char('\n')));
    }
    m_noticeText->setVerticalScrollBarPolicy(layout.scrolls ? Qt::ScrollBarAsNeeded
                                                            : Qt::ScrollBarAlwaysOff);
    // Has to follow setPlainText(), which replaces the text blocks and with them the line height
    // and centring set earlier.
    place();
}

void UpdateVersionTextPanel::place() {
    // The text block is centred on its lines: each line is given one line's height.
    m_noticeText->setGeometry(30, kTextAreaTop + m_top, 340, m_height);
    for (QTextBlock block = m_noticeText->document()->begin(); block.isValid();
         block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(UpdateVersionTextLayout::kLineHeight, QTextBlockFormat::FixedHeight);
        format.setAlignment(Qt::AlignHCenter);
        // blockFormat() returned a copy; the document changes only when it is written back through
        // a cursor standing in that block.
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
    }
}
