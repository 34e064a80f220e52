/*
 * Extends the shared text panel, set to its Force layout, with a quit button for mandatory
 * updates.
 */
#include "account/UpdateVersionForceView.h"

#include <QPushButton>

UpdateVersionForceView::UpdateVersionForceView()
    : UpdateVersionTextPanel(UpdateVersionTextLayout::Panel::Force, 36) {
    setObjectName(QStringLiteral("UpdateVersionForceView"));
    m_closeBtn = button(this, QStringLiteral("退出"), QRect(180, 184, 90, 32), false);
}
