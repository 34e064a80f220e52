// The update window's panel after a failed mandatory download: retry, or quit.
#pragma once

#include <QPointer>
#include <QWidget>

#include <QLabel>
#include <QPushButton>

class UpdateVersionRetryView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kRetryText = "升级包下载失败，请重试";
    static UpdateVersionRetryView *loadFromNib() { return new UpdateVersionRetryView; }

    QLabel *retryText() const { return m_retryText; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }
    QPushButton *retryBtn() const { return m_retryBtn; }

private:
    UpdateVersionRetryView();
    QPointer<QLabel> m_retryText;
    QPointer<QPushButton> m_cancelBtn;
    QPointer<QPushButton> m_retryBtn;
};
