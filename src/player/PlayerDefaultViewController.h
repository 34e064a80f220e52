// The player tab's idle page, shown while nothing plays: the newest four local play records
// as tiles, a clear-all button behind a confirmation, and a back control to the home page.
// It reads the store when it loads and when told to refresh.
#pragma once

#include "player/PlayerRecordView.h"

#include "uikit/CocoaBaseViewController.h"

#include <QPointer>

#include "uikit/BaseButton.h"

class PlayerDefaultViewController : public CocoaBaseViewController,
                                    public PlayerRecordViewDelegate {
    Q_OBJECT
public:
    static constexpr int kShownRecords = 4;
    static constexpr const char *kTrashImage = "PlayerTrashNor";
    static constexpr const char *kTrashHoverImage = "PlayerTrashHov";
    static constexpr const char *kAlertMessage = "清空播放记录";
    static constexpr const char *kAlertInformative =
        "您将删除所有播放记录，此操作无法恢复，确定清空吗？";
    static constexpr const char *kAlertIcon = "AlertIcon";
    static constexpr const char *kConfirm = "确定";
    static constexpr const char *kCancel = "取消";
    static constexpr const char *kNoRecordText = "暂无播放记录";
    static constexpr const char *kBackText = "返回";

    PlayerDefaultViewController();
    ~PlayerDefaultViewController() override;

    void loadPlayRecords();
    // The newest records, at most four, newest first; the no-record panel instead when
    // the store is empty.
    void refreshLocalRecords();

    void selectVideo(PlayerRecordView *view,
                     const std::shared_ptr<UserPlayRecordVideo> &record) override;
    void clearVideo(PlayerRecordView *view,
                    const std::shared_ptr<UserPlayRecordVideo> &record) override;
    // Clears the store behind a confirmation; nothing with an empty store.
    void trashBtnAction();
    void backToLib();

    BaseButton *trashBtn() const { return m_trashBtn; }
    QWidget *noRecord() const { return m_noRecord; }
    PlayerRecordView *playerRecordView() const { return m_playerRecordView; }
    QWidget *backControl() const { return m_back; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    void layoutParts();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<BaseButton> m_trashBtn;
    QPointer<QWidget> m_noRecord;
    QPointer<PlayerRecordView> m_playerRecordView;
    QPointer<QWidget> m_back;
};
