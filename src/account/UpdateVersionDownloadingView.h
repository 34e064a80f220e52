// The update window's panel while a mandatory update downloads: "升级中N%" over a
// progress bar, and cancel.
#pragma once

#include <QPointer>
#include <QWidget>

#include "account/UpdateVersionProgressView.h"
#include <QLabel>
#include <QPushButton>

class UpdateVersionDownloadingView : public QWidget {
    Q_OBJECT
public:
    static UpdateVersionDownloadingView *loadFromNib() { return new UpdateVersionDownloadingView; }

    // The text shows the whole percent, the fraction of a percent dropped (0.999 is 99).
    void setPercentage(float fraction);
    static QString percentageText(float fraction);

    QLabel *downloadingText() const { return m_downloadingText; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }
    UpdateVersionProgressView *progressIndicator() const { return m_progressIndicator; }

private:
    UpdateVersionDownloadingView();
    QPointer<QLabel> m_downloadingText;
    QPointer<QPushButton> m_cancelBtn;
    QPointer<UpdateVersionProgressView> m_progressIndicator;
};
