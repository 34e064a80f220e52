#include "account/UpdateVersionWindowController.h"

#include "BaseKit/utils/UserDefaults.h"
#include "NetworkModel/DownloadManager.h"
#include "account/UpdateVersionDownloadingView.h"
#include "account/UpdateVersionForceView.h"
#include "account/UpdateVersionInfo.h"
#include "account/UpdateVersionNoticeView.h"
#include "account/UpdateVersionRetryView.h"
#include "uikit/MainWindowAccess.h"
#include "uikit/RoundedWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace {
int g_created = 0;

// The window class of the update window.
class UpdateVersionWindow : public RoundedWindow {
public:
    UpdateVersionWindow() : RoundedWindow(UpdateVersionWindowController::kWindowSize) {
        setObjectName(QStringLiteral("UpdateVersionWindow"));
        setWindowTitle(QStringLiteral("软件更新"));
    }

    // Runs when the window system closes the window (a window manager's close key).
    std::function<void()> closeRequested;

protected:
    void closeEvent(QCloseEvent *event) override {
        // That close is a way out like the window's buttons: the controller closes the
        // window its own way (ending the modal run first). Its own close passes.
        if (event->spontaneous() && closeRequested) {
            event->ignore();
            closeRequested();
            return;
        }
        RoundedWindow::closeEvent(event);
    }
};

bool isMandatory(const std::shared_ptr<UpdateVersionInfo> &info) {
    return info && info->forceUpdate().integer() == 1;
}
} // namespace

UpdateVersionWindowController::~UpdateVersionWindowController() {
    // The panels are the controller's; those not on show have no parent to free them.
    for (QWidget *panel : panels())
        if (!panel->parentWidget())
            delete panel;
}

QList<QWidget *> UpdateVersionWindowController::panels() const {
    QList<QWidget *> all;
    for (QWidget *panel :
         {static_cast<QWidget *>(m_noticeView), static_cast<QWidget *>(m_forceView),
          static_cast<QWidget *>(m_downloadingView), static_cast<QWidget *>(m_retryView)})
        if (panel)
            all << panel;
    return all;
}

std::shared_ptr<UpdateVersionWindowController>
UpdateVersionWindowController::createWithInfo(const std::shared_ptr<UpdateVersionInfo> &info) {
    auto controller = CocoaBaseWindowController::create<UpdateVersionWindowController>();
    controller->window();
    controller->setUpdateVersionInfo(info);
    ++g_created;
    MainWindowAccess::shared()->runModalChildWindow(controller);
    return controller;
}

int UpdateVersionWindowController::createdCount() {
    return g_created;
}

QWidget *UpdateVersionWindowController::loadWindow() {
    return new UpdateVersionWindow;
}

void UpdateVersionWindowController::windowDidLoad() {
    CocoaBaseWindowController::windowDidLoad();
    m_noticeView = UpdateVersionNoticeView::loadFromNib();
    m_forceView = UpdateVersionForceView::loadFromNib();
    m_downloadingView = UpdateVersionDownloadingView::loadFromNib();
    m_retryView = UpdateVersionRetryView::loadFromNib();
    connect(m_noticeView->jumpBtn(), &QPushButton::clicked, this,
            &UpdateVersionWindowController::clickNoticeJump);
    connect(m_noticeView->updateBtn(), &QPushButton::clicked, this,
            &UpdateVersionWindowController::clickNoticeUpdate);
    connect(m_forceView->closeBtn(), &QPushButton::clicked, this,
            &UpdateVersionWindowController::clickForceClose);
    connect(m_forceView->updateBtn(), &QPushButton::clicked, this,
            &UpdateVersionWindowController::clickForceUpdate);
    connect(m_downloadingView->cancelBtn(), &QPushButton::clicked, this,
            &UpdateVersionWindowController::clickDownloadingCancel);
    connect(m_retryView->retryBtn(), &QPushButton::clicked, this,
            &UpdateVersionWindowController::clickRetryRetry);
    connect(m_retryView->cancelBtn(), &QPushButton::clicked, this,
            &UpdateVersionWindowController::clickRetryCancel);
    showPanel(m_noticeView);
    if (auto *w = dynamic_cast<UpdateVersionWindow *>(window())) {
        const QPointer<UpdateVersionWindowController> self(this);
        // A mandatory update is left as through its quit button, an optional one as "later".
        w->closeRequested = [self] {
            if (!self)
                return;
            if (isMandatory(self->m_data))
                self->pauseDownloadsAndQuit();
            else
                self->clickExit();
        };
    }
}

QWidget *UpdateVersionWindowController::currentPanel() const {
    for (QWidget *panel : panels())
        if (panel->parentWidget())
            return panel;
    return nullptr;
}

void UpdateVersionWindowController::showPanel(QWidget *panel) {
    QWidget *content = window();
    if (!content || !panel)
        return;
    if (QWidget *shown = currentPanel()) {
        shown->hide();
        shown->setParent(nullptr);
    }
    panel->setParent(content);
    panel->move(0, 0);
    panel->show();
}

bool UpdateVersionWindowController::hasUpdateUrl() const {
    return m_data && !m_data->updateUrl().isEmpty();
}

void UpdateVersionWindowController::setUpdateVersionInfo(
    const std::shared_ptr<UpdateVersionInfo> &info) {
    m_data = info;
    window();
    const QStringList lines = info ? info->updateDetails().texts() : QStringList();
    const QString title = info ? info->message() : QString();
    if (isMandatory(info) && hasUpdateUrl()) {
        m_forceView->setInfo(lines, title);
        showPanel(m_forceView);
    } else {
        m_noticeView->setInfo(lines, title);
        showPanel(m_noticeView);
    }
}

void UpdateVersionWindowController::clickNoticeJump() {
    clickExit();
}

void UpdateVersionWindowController::clickNoticeUpdate() {
    // Goes on in the background after the window has closed; the download manager opens
    // the installer once its checksum matched.
    if (hasUpdateUrl())
        DownloadManager::singleton().startDownload(m_data->updateUrl(), m_data->md5(),
                                                   DownloadManager::privateDownloadFolder());
    clickExit();
}

void UpdateVersionWindowController::clickForceClose() {
    pauseDownloadsAndQuit();
}

void UpdateVersionWindowController::clickForceUpdate() {
    if (hasUpdateUrl())
        handlerForceUpdate();
}

void UpdateVersionWindowController::clickDownloadingCancel() {
    pauseDownloadsAndQuit();
}

void UpdateVersionWindowController::clickRetryRetry() {
    if (!hasUpdateUrl())
        return;
    if (m_retryView) {
        m_retryView->hide();
        m_retryView->setParent(nullptr);
    }
    handlerForceUpdate();
}

void UpdateVersionWindowController::clickRetryCancel() {
    clickExit();
}

void UpdateVersionWindowController::handlerForceUpdate() {
    // Progress and finish arrive on plain timers and network events, so they go on during
    // the modal run; a late one after the controller is gone, or after the user left this
    // attempt, finds nothing.
    const QPointer<UpdateVersionWindowController> self(this);
    const int attempt = ++m_attempt;
    const auto current = [self, attempt] { return self && self->m_attempt == attempt; };
    const auto queueing = DownloadManager::singleton().queueDownload(
        m_data->updateUrl(), m_data->md5(), DownloadManager::privateDownloadFolder(),
        [self, current](DownloadFileInfo *task) {
            if (current())
                self->downloadProgress(task);
        },
        [self, current](DownloadFileInfo *task, bool success) {
            if (current())
                self->downloadFinished(success, task && task->handOffFailed()
                                                    ? task->downloadDestinationPath()
                                                    : QString());
        },
        [self, current](bool opened, const QString &path) {
            if (current())
                self->downloadFinished(opened, path);
        });
    switch (queueing) {
    case DownloadManager::Queueing::Refused:
        pauseDownloadsAndQuit();
        return;
    case DownloadManager::Queueing::Queued:
        showPanel(m_downloadingView);
        m_downloadingView->setPercentage(0);
        return;
    case DownloadManager::Queueing::OpeningVerifiedFile:
        // The installer is all there; the window waits for the desktop to take it.
        showPanel(m_downloadingView);
        m_downloadingView->setPercentage(1);
        return;
    }
}

void UpdateVersionWindowController::downloadProgress(DownloadFileInfo *task) {
    if (m_downloadingView && task)
        m_downloadingView->setPercentage(float(task->downloadPercentage()));
}

void UpdateVersionWindowController::downloadFinished(bool success, const QString &unopened) {
    if (m_downloadingView) {
        m_downloadingView->hide();
        m_downloadingView->setParent(nullptr);
    }
    // Success is an installer the desktop took: the application makes way for it. A verified
    // installer it did not take is named, to be installed by hand; the client stays.
    if (success) {
        pauseDownloadsAndQuit();
        return;
    }
    m_retryView->showInstallerPath(unopened);
    showPanel(m_retryView);
}

void UpdateVersionWindowController::pauseDownloadsAndQuit() {
    ++m_attempt; // an installer still being handed over is no reason to quit again
    DownloadManager::singleton().pauseAllDownloadTask();
    // Only a mandatory update gets here, so closing the window ends the application.
    clickExit();
}

void UpdateVersionWindowController::clickExit() {
    MainWindowAccess::closeModalChildWindow(this);
    if (isMandatory(m_data)) {
        MainWindowAccess::shared()->purge();
        return;
    }
    if (m_noticeView && m_noticeView->checkBtn()->isChecked() && m_data) {
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        defaults.setObject(m_data->updateVersion(), QString::fromLatin1(kNoShowNoticeVersion));
        defaults.synchronize();
    }
}
