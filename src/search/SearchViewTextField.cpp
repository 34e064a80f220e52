#include "search/SearchViewTextField.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFrame>
#include <QTimer>

SearchViewTextField::SearchViewTextField(QWidget *parent) : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setPlaceholderText(QString::fromUtf8(kPlaceholder));
    setTextMargins(0, 0, 0, 0);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, QColor(51, 51, 51));
    p.setColor(QPalette::PlaceholderText, QColor(153, 153, 153));
    setPalette(p);
}

void SearchViewTextField::setValid(bool valid) {
    setEnabled(valid);
    setReadOnly(!valid);
}

void SearchViewTextField::clearWords() {
    // Emptied in place: the editor keeps the focus and the caret, so typing goes on.
    clear();
    setCursorPosition(0);
}

void SearchViewTextField::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    if (!haveWords())
        return;
    QPointer<SearchViewTextField> self(this);
    QTimer::singleShot(kSelectDelayMs, this, [self] {
        if (self && self->hasFocus())
            self->selectAll();
    });
}

void SearchViewTextField::paintEvent(QPaintEvent *event) {
    // Long text is cut at the end with an ellipsis while the field is not being edited.
    if (hasFocus() || !haveWords()) {
        QLineEdit::paintEvent(event);
        return;
    }
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(text()) <= width()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                     fm.elidedText(text(), Qt::ElideRight, width()));
}
