// The update window's panel after a failed mandatory download: retry, or quit. After a
// verified installer that the desktop would not open it names that file instead, so that
// the user can install it by hand.
#pragma once

#include <QPointer>
#include <QWidget>

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

class UpdateVersionRetryView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kRetryText = "升级包下载失败，请重试";
    static constexpr const char *kNotOpenedText = "升级包已下载并通过校验，但系统未能打开它。"
                                                  "请手动安装以下文件：";
    static UpdateVersionRetryView *loadFromNib() { return new UpdateVersionRetryView; }

    // The installer's path in plain text (selectable, to be copied), with the text that
    // says it was not opened; an empty path shows the failed download's text alone.
    void showInstallerPath(const QString &path);

    QLabel *retryText() const { return m_retryText; }
    QTextEdit *installerPathText() const { return m_installerPath; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }
    QPushButton *retryBtn() const { return m_retryBtn; }

private:
    UpdateVersionRetryView();
    QPointer<QLabel> m_retryText;
    QPointer<QTextEdit> m_installerPath;
    QPointer<QPushButton> m_cancelBtn;
    QPointer<QPushButton> m_retryBtn;
};
