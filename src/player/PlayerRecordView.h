// The record tiles of the player tab's idle page: one play record's picture and title under a
// hover mask with a play icon and a close button; a click on the picture asks to play the
// record, the close button to delete it. Tiles without a record are hidden.
#pragma once

#include "uikit/MaskImageView.h"
#include "uikit/WeakDelegate.h"

#include <QList>
#include <QWidget>

#include <memory>

class LHSafeMutableArray;
class PlayerRecordView;
class PosterPictureView;
class QLabel;
class UserPlayRecordVideo;

class PlayerRecordViewDelegate {
public:
    virtual ~PlayerRecordViewDelegate() = default;
    virtual void selectVideo(PlayerRecordView *, const std::shared_ptr<UserPlayRecordVideo> &) {}
    virtual void clearVideo(PlayerRecordView *, const std::shared_ptr<UserPlayRecordVideo> &) {}
};

class PlayerRecordView : public QWidget, public MaskImageViewDelegate {
    Q_OBJECT
public:
    static constexpr int kTileCount = 4;
    static constexpr int kPictureWidth = 240;
    static constexpr int kPictureHeight = 135;
    static constexpr int kNameHeight = 30;
    static constexpr int kGap = 20;
    static constexpr const char *kPlaceholder = "DefaultChart1";
    static constexpr const char *kPlayIcon = "PlayIcon";

    struct Tile {
        QWidget *view = nullptr;
        PosterPictureView *pic = nullptr;
        QLabel *name = nullptr;
        MaskImageView *maskImageView = nullptr;
    };

    explicit PlayerRecordView(QWidget *parent = nullptr);
    ~PlayerRecordView() override;

    void awakeFromNib() {}
    // The orange hover mask with the play icon and a close button on every tile.
    void setMaskAttr();
    // Shows the records, one per tile in order; tiles beyond them hide.
    void setContent(const std::shared_ptr<LHSafeMutableArray> &records);

    void clickAction(MaskImageView *view) override;
    void closeAction(MaskImageView *view) override;

    void setDelegate(PlayerRecordViewDelegate *delegate) { m_delegate = delegate; }
    PlayerRecordViewDelegate *delegate() const { return m_delegate.get(); }
    std::shared_ptr<LHSafeMutableArray> datas() const { return m_datas; }
    const QList<Tile> &tiles() const { return m_tiles; }

    QSize sizeHint() const override;

private:
    // The record shown by the tile that holds `view`, or null.
    std::shared_ptr<UserPlayRecordVideo> recordOf(const QWidget *view) const;

    QList<Tile> m_tiles;
    std::shared_ptr<LHSafeMutableArray> m_datas;
    WeakDelegate<PlayerRecordViewDelegate> m_delegate;
};
