/*
 * Extends the shared text panel, set to its Notice layout, with a button to postpone the update
 * and a checkbox, initially unchecked, to stop the reminder.
 */
#include "account/UpdateVersionNoticeView.h"

#include <QCheckBox>
#include <QPushButton>

UpdateVersionNoticeView::UpdateVersionNoticeView()
    : UpdateVersionTextPanel(UpdateVersionTextLayout::Panel::Notice, 30) {
    setObjectName(QStringLiteral("UpdateVersionNoticeView"));
    m_jumpBtn = button(this, QStringLiteral("以后再说"), QRect(180, 184, 90, 32), false);
    m_checkBtn = new QCheckBox(QStringLiteral("不再提醒"), this);
    m_checkBtn->setGeometry(30, 190, 120, 20);
    QPalette p = m_checkBtn->palette();
    p.setColor(QPalette::WindowText, QColor(136, 136, 136));
    m_checkBtn->setPalette(p);
}
