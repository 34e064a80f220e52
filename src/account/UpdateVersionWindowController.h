// The update window, a modal child window of the main window: offers a newer version in one of
// four panels (notice, force, downloading, retry). Every way out of a mandatory update ends
// the application.
#pragma once

#include "uikit/CocoaBaseWindowController.h"

#include <QPointer>

#include <memory>

#include "account/UpdateVersionDownloadingView.h"
#include "account/UpdateVersionForceView.h"
#include "account/UpdateVersionNoticeView.h"
#include "account/UpdateVersionRetryView.h"

class DownloadFileInfo;
class UpdateVersionInfo;

class UpdateVersionWindowController : public CocoaBaseWindowController {
    Q_OBJECT
public:
    static constexpr const char *kNoShowNoticeVersion = "NoShowNoticeVersion";
    static constexpr QSize kWindowSize{400, 240};

    ~UpdateVersionWindowController() override;

    // Creates the window for the answer, runs it modally and returns after it was
    // closed, handing the controller to the caller.
    static std::shared_ptr<UpdateVersionWindowController>
    createWithInfo(const std::shared_ptr<UpdateVersionInfo> &info);
    static int createdCount();

    // Keeps the answer and shows its panel: force for a mandatory update with an
    // installer address, notice for every other answer.
    void setUpdateVersionInfo(const std::shared_ptr<UpdateVersionInfo> &info);
    std::shared_ptr<UpdateVersionInfo> data() const { return m_data; }

    void clickNoticeJump();
    void clickNoticeUpdate();
    void clickForceClose();
    void clickForceUpdate();
    void clickDownloadingCancel();
    void clickRetryRetry();
    void clickRetryCancel();
    void clickExit();
    void handlerForceUpdate();

    UpdateVersionNoticeView *updateVersionNoticeView() const { return m_noticeView; }
    UpdateVersionForceView *updateVersionForceView() const { return m_forceView; }
    UpdateVersionDownloadingView *updateVersionDownloadingView() const { return m_downloadingView; }
    UpdateVersionRetryView *updateVersionRetryView() const { return m_retryView; }
    // The panel on show (the one in the window's content).
    QWidget *currentPanel() const;

protected:
    QWidget *loadWindow() override;
    void windowDidLoad() override;

private:
    QList<QWidget *> panels() const;
    bool hasUpdateUrl() const;
    void showPanel(QWidget *panel);
    void downloadProgress(DownloadFileInfo *task);
    // `unopened`: the verified installer that the desktop did not take, or empty.
    void downloadFinished(bool success, const QString &unopened);
    void pauseDownloadsAndQuit();

    std::shared_ptr<UpdateVersionInfo> m_data;
    QPointer<UpdateVersionNoticeView> m_noticeView;
    QPointer<UpdateVersionForceView> m_forceView;
    QPointer<UpdateVersionDownloadingView> m_downloadingView;
    QPointer<UpdateVersionRetryView> m_retryView;
    int m_attempt = 0; // the download or hand-off whose callbacks count
};
