/*
 * Builds the panel shown during a download and keeps its text and bar in step: setPercentage()
 * passes one fraction to both. The label has no text until the first call.
 */
#include "account/UpdateVersionDownloadingView.h"

#include "account/UpdateVersionProgressView.h"
#include "account/UpdateVersionTextPanel.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Only %1 is a placeholder; the last percent sign is printed as it stands.
constexpr const char *kDownloadingFormat = "升级中%1%";
}

UpdateVersionDownloadingView::UpdateVersionDownloadingView() {
    setObjectName(QStringLiteral("UpdateVersionDownloadingView"));
    resize(UpdateVersionTextPanel::kSize);
    m_downloadingText = new QLabel(this);
    m_downloadingText->setTextFormat(Qt::PlainText);
    m_downloadingText->setAlignment(Qt::AlignCenter);
    // Label, bar and button share the centre line x = 200, for example 30 + 340 / 2 and 155 + 90 /
    // 2.
    m_downloadingText->setGeometry(30, 76, 340, 22);
    QPalette p = m_downloadingText->palette();
    p.setColor(QPalette::WindowText, QColor(51, 51, 51));
    m_downloadingText->setPalette(p);
    m_progressIndicator = new UpdateVersionProgressView(this);
    m_progressIndicator->setGeometry(40, 110, 320, 12);
    m_cancelBtn = new QPushButton(QStringLiteral("取消"), this);
    m_cancelBtn->setGeometry(155, 170, 90, 32);
    m_cancelBtn->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(248, 142, 27); color: white; border: none; "
                       "border-radius: 4px; }"));
}

QString UpdateVersionDownloadingView::percentageText(float fraction) {
    // The cast cuts towards zero, so 0.425 gives 42. The value is not clamped, so callers keep it
    // between 0 and 1.
    return QString::fromUtf8(kDownloadingFormat).arg(int(fraction * 100));
}

void UpdateVersionDownloadingView::setPercentage(float fraction) {
    m_progressIndicator->setPercentage(fraction);
    m_downloadingText->setText(percentageText(fraction));
}
