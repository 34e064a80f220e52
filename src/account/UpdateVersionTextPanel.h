// What the notice and force panels of the update window share: the headline, the block of
// detail lines (placed by UpdateVersionTextLayout, scrolling when long) and the orange update
// button.
#pragma once

#include "account/UpdateVersionTextLayout.h"

#include <QPointer>
#include <QWidget>

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

class UpdateVersionTextPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{400, 240};
    // The text area the block is placed in, below the headline.
    static constexpr int kTextAreaTop = 60;
    static constexpr int kNibHeight = 18;
    static constexpr const char *kNibTitle = "发现新版本";

    // Detail lines (joined with line breaks) and the headline.
    void setInfo(const QStringList &lines, const QString &title);

    QLabel *titleText() const { return m_titleText; }
    // Read-only and plain text only, so that its lines can be centred and given one line
    // height each.
    QTextEdit *noticeText() const { return m_noticeText; }
    QPushButton *updateBtn() const { return m_updateBtn; }
    int topConstraint() const { return m_top; }
    int heightConstraint() const { return m_height; }

protected:
    UpdateVersionTextPanel(UpdateVersionTextLayout::Panel panel, int nibTop);
    static QPushButton *button(QWidget *parent, const QString &title, const QRect &frame,
                               bool orange);

private:
    void place();

    UpdateVersionTextLayout::Panel m_panel;
    QPointer<QLabel> m_titleText;
    QPointer<QTextEdit> m_noticeText;
    QPointer<QPushButton> m_updateBtn;
    int m_top;
    int m_height = kNibHeight;
};
