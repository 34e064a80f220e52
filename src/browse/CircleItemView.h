// A round poster: a circular picture under a click area that shows a hover ring, and
// the item's name as a hover button under it.
#pragma once

#include <QWidget>

class BaseButton;
class PosterPictureView;

class CircleItemView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kHoverImageName = "TemplateCircleHov";
    static constexpr int kNameHeight = 22;

    explicit CircleItemView(QWidget *parent = nullptr);

    BaseButton *circleButton() const { return m_circleButton; }
    PosterPictureView *pic() const { return m_pic; }
    BaseButton *nameBtn() const { return m_nameBtn; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    BaseButton *m_circleButton = nullptr;
    PosterPictureView *m_pic = nullptr;
    BaseButton *m_nameBtn = nullptr;
};
