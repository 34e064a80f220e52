// The "single" row of the related-video and camera lists: one large entry, its picture
// with a hover mask, name and description, and a play icon while the entry plays.
#pragma once

#include "browse/AssembleCell.h"

#include "browse/ElidedLabel.h"
#include "uikit/MaskImageView.h"

class PosterPictureView;
class QLabel;

class SingleAssembleCell : public AssembleCell, public MaskImageViewDelegate {
    Q_OBJECT
public:
    static constexpr const char *kPlaceholder = "DefaultChart7";
    static constexpr const char *kMaskIcon = "PlayIconMini";
    static constexpr const char *kPlayingIcon = "PlayerAssemblePlaying";
    static double firstHeight() { return 90; }
    static double height() { return 70; }

    explicit SingleAssembleCell(QWidget *parent = nullptr);
    ~SingleAssembleCell() override;

    void awakeFromNib();
    void initCell() override;
    void setContent(const std::shared_ptr<LHSafeMutableArray> &datas, qint64 row,
                    TapBlock tapBlock) override;
    void setNormalStatus(qint64 column) override;
    void setSelectStatus(qint64 column) override;
    void clickAction(MaskImageView *view) override;

    MaskImageView *maskImageView() const { return m_maskImageView; }
    PosterPictureView *pic() const { return m_pic; }
    QLabel *name() const { return m_name; }
    QLabel *desc() const { return m_desc; }
    QLabel *playIcon() const { return m_playIcon; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    PosterPictureView *m_pic;
    MaskImageView *m_maskImageView;
    ElidedLabel *m_name;
    QLabel *m_desc;
    QLabel *m_playIcon;
};
