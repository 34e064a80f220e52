// One row of the play-record popover: the record's title and how far it was watched;
// under the pointer the row turns orange and shows its play and delete buttons instead
// of the watch state.
#pragma once

#include "account/PlayRecordCellDelegate.h"
#include "uikit/BaseButton.h"
#include "uikit/CocoaXIBCell.h"

#include <QLabel>
#include <QPointer>

class PlayRecordCell : public CocoaXIBCell {
    Q_OBJECT
public:
    static constexpr QSize kSize{230, 22};
    static constexpr const char *kFinished = "已看完";

    Q_INVOKABLE explicit PlayRecordCell(QWidget *parent = nullptr);
    ~PlayRecordCell() override;
    static double height() { return kSize.height(); }
    // A new row from the factory (registered on first use).
    static PlayRecordCell *load();

    void setCell(const std::shared_ptr<UserPlayRecordVideo> &record);
    void setDelegate(PlayRecordCellDelegate *delegate) { m_delegate = delegate; }
    std::shared_ptr<UserPlayRecordVideo> data() const { return m_data; }
    // "已看完" for a record played to its end, else "M分SS秒" of its watched seconds.
    static QString statusText(const UserPlayRecordVideo &record);

    void mouseEntered();
    void mouseExited();
    void clickPlay();
    void clickDelete();

    QLabel *videoTitle() const { return m_videoTitle; }
    QLabel *videoStatusDes() const { return m_videoStatusDes; }
    BaseButton *playBtn() const { return m_playBtn; }
    BaseButton *deleteBtn() const { return m_deleteBtn; }
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<UserPlayRecordVideo> m_data;
    QPointer<QLabel> m_videoTitle;
    QPointer<QLabel> m_videoStatusDes;
    QPointer<BaseButton> m_playBtn;
    QPointer<BaseButton> m_deleteBtn;
    PlayRecordCellDelegate *m_delegate = nullptr;
    bool m_hovered = false;
};
