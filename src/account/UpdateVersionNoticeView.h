// The update window's panel for an optional update: later, update, and the box that
// stops the reminder for this version.
#pragma once

#include "account/UpdateVersionTextPanel.h"

#include <QCheckBox>

class UpdateVersionNoticeView : public UpdateVersionTextPanel {
    Q_OBJECT
public:
    static UpdateVersionNoticeView *loadFromNib() { return new UpdateVersionNoticeView; }

    QPushButton *jumpBtn() const { return m_jumpBtn; }
    QCheckBox *checkBtn() const { return m_checkBtn; }

private:
    UpdateVersionNoticeView();
    QPointer<QPushButton> m_jumpBtn;
    QPointer<QCheckBox> m_checkBtn;
};
