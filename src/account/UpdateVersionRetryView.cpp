#include "account/UpdateVersionRetryView.h"

#include "account/UpdateVersionTextPanel.h"

#include <QLabel>
#include <QPushButton>

UpdateVersionRetryView::UpdateVersionRetryView() {
    setObjectName(QStringLiteral("UpdateVersionRetryView"));
    resize(UpdateVersionTextPanel::kSize);
    m_retryText = new QLabel(QString::fromUtf8(kRetryText), this);
    m_retryText->setTextFormat(Qt::PlainText);
    m_retryText->setAlignment(Qt::AlignCenter);
    m_retryText->setGeometry(30, 90, 340, 22);
    QPalette p = m_retryText->palette();
    p.setColor(QPalette::WindowText, QColor(51, 51, 51));
    m_retryText->setPalette(p);
    m_cancelBtn = new QPushButton(QStringLiteral("取消"), this);
    m_cancelBtn->setGeometry(100, 170, 90, 32);
    m_retryBtn = new QPushButton(QStringLiteral("重试"), this);
    m_retryBtn->setGeometry(210, 170, 90, 32);
    m_retryBtn->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(248, 142, 27); color: white; border: none; "
                       "border-radius: 4px; }"));
}
