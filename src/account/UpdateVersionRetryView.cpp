/*
 * Builds the panel for a mandatory update that could not be completed, with two states sharing one
 * label. The constructor sets up the plain failure state with the path box hidden, and
 * showInstallerPath() switches between the states.
 */
#include "account/UpdateVersionRetryView.h"

#include "account/UpdateVersionTextPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {
// The failure text stands alone near the middle. The longer text moves up and gets 40 pixels of
// height for wrapping, ending at y = 76, just above the path box at 84.
constexpr QRect kRetryTextFrame(30, 90, 340, 22);
constexpr QRect kNotOpenedTextFrame(30, 36, 340, 40);
} // namespace

UpdateVersionRetryView::UpdateVersionRetryView() {
    setObjectName(QStringLiteral("UpdateVersionRetryView"));
    resize(UpdateVersionTextPanel::kSize);
    m_retryText = new QLabel(QString::fromUtf8(kRetryText), this);
    m_retryText->setTextFormat(Qt::PlainText);
    m_retryText->setAlignment(Qt::AlignCenter);
    m_retryText->setWordWrap(true);
    m_retryText->setGeometry(kRetryTextFrame);
    QPalette p = m_retryText->palette();
    p.setColor(QPalette::WindowText, QColor(51, 51, 51));
    m_retryText->setPalette(p);

    // A path has no spaces to break at: it wraps anywhere, and can be selected and copied.
    m_installerPath = new QTextEdit(this);
    m_installerPath->setObjectName(QStringLiteral("installerPath"));
    m_installerPath->setReadOnly(true);
    m_installerPath->setAcceptRichText(false);
    m_installerPath->setFrameShape(QFrame::NoFrame);
    m_installerPath->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_installerPath->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                             Qt::TextSelectableByKeyboard);
    m_installerPath->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Removes the document's default inset, so the path uses the full 340 pixels.
    m_installerPath->document()->setDocumentMargin(0);
    QPalette pathPalette = m_installerPath->palette();
    // A transparent base lets the panel's background show through, so the box looks like a label.
    pathPalette.setColor(QPalette::Base, Qt::transparent);
    pathPalette.setColor(QPalette::Text, QColor(51, 51, 51));
    m_installerPath->setPalette(pathPalette);
    m_installerPath->setGeometry(30, 84, 340, 72);
    m_installerPath->hide();

    m_cancelBtn = new QPushButton(QStringLiteral("取消"), this);
    m_cancelBtn->setGeometry(100, 170, 90, 32);
    m_retryBtn = new QPushButton(QStringLiteral("重试"), this);
    m_retryBtn->setGeometry(210, 170, 90, 32);
    m_retryBtn->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(248, 142, 27); color: white; border: none; "
                       "border-radius: 4px; }"));
}

// The path alone selects the state, so text, position and visibility change together. Passing an
// empty path after a real one restores the failure text, clears the old path and hides the box.
void UpdateVersionRetryView::showInstallerPath(const QString &path) {
    const bool named = !path.isEmpty();
    m_retryText->setText(QString::fromUtf8(named ? kNotOpenedText : kRetryText));
    m_retryText->setGeometry(named ? kNotOpenedTextFrame : kRetryTextFrame);
    // Set as plain text, so characters such as < or & in a path appear literally.
    m_installerPath->setPlainText(path);
    m_installerPath->setVisible(named);
}
