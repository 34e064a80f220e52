// The description of a programme result: plain text wrapped to the label's width with
// extra space between lines, the last line that fits cut with an ellipsis when the text
// is taller than the label.
#pragma once

#include "uikit/AttributedString.h"

#include <QWidget>

class SearchResultDescLabel : public QWidget {
    Q_OBJECT
public:
    explicit SearchResultDescLabel(QWidget *parent = nullptr);

    void setAttributedText(const AttributedString &text);
    const AttributedString &attributedText() const { return m_text; }
    QString text() const { return m_text.string(); }
    // Whether the text is taller than the label (its last visible line is cut).
    bool truncatesLastVisibleLine() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AttributedString m_text;
};
