// The play-record popover under the top bar's record button: the newest 20 local play records,
// newest first, as loose rows or in a table; a row plays or deletes its record, and the clear
// buttons empty the history after a confirmation.
#pragma once

#include "account/PlayRecordCellDelegate.h"
#include "account/PlayRecordLayout.h"
#include "account/PlayRecordTableViewController.h"
#include "uikit/BaseButton.h"
#include "uikit/CocoaBaseViewController.h"

#include <QLabel>
#include <QPointer>

#include "uikit/NSEventMontor.h"
class PlayRecordCell;
#include <QMessageBox>
class QMouseEvent;

class PlayRecordViewController : public CocoaBaseViewController, public PlayRecordCellDelegate {
    Q_OBJECT
public:
    using Record = std::shared_ptr<UserPlayRecordVideo>;
    static constexpr int kShownRecords = 20;
    static constexpr const char *kNoRecords = "无播放记录";
    static constexpr const char *kClearTitle = "清空";
    static constexpr const char *kAlertMessage = "清空播放记录";
    static constexpr const char *kAlertInformative =
        "您将删除所有播放记录，此操作无法恢复，确定清空吗？";
    static constexpr const char *kAlertConfirm = "确定";
    static constexpr const char *kAlertCancel = "取消";

    ~PlayRecordViewController() override;

    // Creates the panel under the record button and adds it to the main view; nullptr
    // while there is no main view or record button.
    static PlayRecordViewController *create();

    void didDisappear() override;
    // A left click anywhere in the application; closes the panel when it is outside the
    // panel and its button and no confirmation is up.
    void handleNoContain(QWidget *window, const QPointF &locationInWindow);
    void handlerClick();
    void handlerRecord();
    void trashAllRecord();
    void playCell(const Record &record) override;
    void deleteCell(const Record &record) override;
    void renewData();
    // What the top bar does to close it, too: tear-down, out of the main view, detached.
    void close();

    QList<Record> showPlayRecordArr() const { return m_showPlayRecordArr; }
    QList<PlayRecordCell *> cellArr() const;
    PlayRecordTableViewController *recordTVC() const { return m_recordTVC.get(); }
    PlayRecordLayout::Kind layoutKind() const { return m_layoutKind; }
    BaseButton *trashBtn() const { return m_trashBtn; }
    BaseButton *clearBtn() const { return m_clearBtn; }
    QLabel *emptyText() const { return m_emptyText; }
    bool isShowAlert() const { return m_isShowAlert; }
    QMessageBox *trashAlert() const { return m_trashAlert; }
    // The record button's frame in the main view, taken when the panel loaded.
    QRect btnFrame() const { return m_btnFrame; }

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    QWidget *mainView() const;

    QPointer<BaseButton> m_trashBtn;
    QPointer<BaseButton> m_clearBtn;
    QPointer<QLabel> m_lineImageView;
    QPointer<QLabel> m_bgImageView;
    QPointer<QLabel> m_emptyText;
    std::shared_ptr<PlayRecordTableViewController> m_recordTVC;
    QList<Record> m_showPlayRecordArr;
    QList<QPointer<PlayRecordCell>> m_cellArr;
    QRect m_btnFrame;
    QPointer<NSEventMontor> m_eventMonitor;
    QPointer<QMessageBox> m_trashAlert;
    bool m_isShowAlert = false;
    PlayRecordLayout::Kind m_layoutKind = PlayRecordLayout::Kind::Empty;
};
