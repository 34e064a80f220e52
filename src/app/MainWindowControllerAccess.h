// MainWindowAccess answered by the main window controller, its top bar and its pages:
// what the screen libraries below the application reach of the main window and of each
// other. MainWindowController installs it when its window loads.
#pragma once

#include "uikit/MainWindowAccess.h"

class MainWindowControllerAccess : public MainWindowAccess {
public:
    static MainWindowControllerAccess &shared();

    QWidget *mainWindow() const override;
    CocoaBaseViewController *mainViewController() const override;
    QWidget *searchTextField() const override;
    QWidget *playRecordBtn() const override;
    QWidget *userCenterBtn() const override;
    bool isSearchBoxFirstResponder() const override;
    void toggleFullScreen() override;
    QWidget *searchTopPanelView() const override;
    CocoaBaseViewController *searchViewController() const override;

    qint64 runModalChildWindow(const CocoaBaseWindowController::Ptr &child) override;
    qint64 runModalForWindow(QWidget *window) override;
    void stopModalWithUserCode() override;
    qint64 userWindowModalCode() const override;

    void playVideo(const QString &videoId) override;
    void playLive(qint64 liveId, qint64 cameraId) override;
    void showLibrary(int libId) override;
    void switchTemplateViewController() override;
    void showHome() override;
    void searchWords(const QString &word) override;
    void setSearchKeyWords(const QString &text) override;
    bool isHomePageCurrent() const override;
    void backToBeforeViewController() override;
    void purge() override;
    void refreshLocalRecords() override;
    void backFromPlayer() override;
};
