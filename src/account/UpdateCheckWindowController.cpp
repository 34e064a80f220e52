/*
 * Shows the result of an update check in a small modal window. Both factories go through run(),
 * which builds the window, swaps in the no-network text if asked, and then hands control to the
 * main window's modal run. The close button's click reaches clickClose(), which ends that run and
 * lets the factory return.
 */
#include "account/UpdateCheckWindowController.h"

#include "uikit/MainWindowAccess.h"
#include "uikit/RoundedWindow.h"

#include <QLabel>
#include <QPushButton>

namespace {
// The contents are centred by hand on the width of 320: the label leaves 20 on each side of 280,
// the button 115 on each side of 90.
constexpr QSize kWindowSize(320, 160);

// The window class of the update check window.
class UpdateCheckWindow : public RoundedWindow {
public:
    UpdateCheckWindow() : RoundedWindow(kWindowSize) {
        setObjectName(QStringLiteral("UpdateCheckWindow"));
        setWindowTitle(QStringLiteral("检查更新"));
    }
};
} // namespace

std::shared_ptr<UpdateCheckWindowController> UpdateCheckWindowController::create() {
    return run(false);
}

std::shared_ptr<UpdateCheckWindowController> UpdateCheckWindowController::createNoNetwork() {
    return run(true);
}

std::shared_ptr<UpdateCheckWindowController> UpdateCheckWindowController::run(bool noNetwork) {
    auto controller = CocoaBaseWindowController::create<UpdateCheckWindowController>();
    // Asking for the window builds it, so the label exists before its text may be replaced.
    controller->window();
    if (noNetwork)
        controller->showNoNetwork();
    MainWindowAccess::shared()->runModalChildWindow(controller);
    return controller;
}

QWidget *UpdateCheckWindowController::loadWindow() {
    auto *w = new UpdateCheckWindow;
    m_noticeText = new QLabel(QString::fromUtf8(kUpToDate), w);
    m_noticeText->setTextFormat(Qt::PlainText);
    m_noticeText->setAlignment(Qt::AlignCenter);
    m_noticeText->setGeometry(20, 40, 280, 24);
    QFont font = m_noticeText->font();
    font.setPixelSize(15);
    m_noticeText->setFont(font);
    m_closeBtn = new QPushButton(QStringLiteral("确定"), w);
    m_closeBtn->setGeometry(115, 100, 90, 32);
    m_closeBtn->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(248, 142, 27); color: white; border: none; "
                       "border-radius: 4px; }"));
    connect(m_closeBtn, &QPushButton::clicked, this, &UpdateCheckWindowController::clickClose);
    return w;
}

void UpdateCheckWindowController::showNoNetwork() {
    // Loads the window if needed, so this also works when called before anything else has asked
    // for it.
    window();
    if (m_noticeText)
        m_noticeText->setText(QString::fromUtf8(kNoNetwork));
}

void UpdateCheckWindowController::clickClose() {
    MainWindowAccess::closeModalChildWindow(this);
}
