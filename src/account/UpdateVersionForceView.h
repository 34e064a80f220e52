// The update window's panel for a mandatory update: quit, or update now.
#pragma once

#include "account/UpdateVersionTextPanel.h"

class UpdateVersionForceView : public UpdateVersionTextPanel {
    Q_OBJECT
public:
    static UpdateVersionForceView *loadFromNib() { return new UpdateVersionForceView; }

    QPushButton *closeBtn() const { return m_closeBtn; }

private:
    UpdateVersionForceView();
    QPointer<QPushButton> m_closeBtn;
};
