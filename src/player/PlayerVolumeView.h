// The volume popup of the control bars: the computer's output volume on a vertical image
// slider, read when the popup is made (each opening makes a new one) and set once, when the
// knob is let go; dragging alone changes nothing.
#pragma once

#include "player/KWBSlider.h"
#include "player/KWBSliderDelegate.h"

#include <QPointer>
#include <QWidget>

class PlayerVolumeView : public QWidget, public KWBSliderDelegate {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 10;

    explicit PlayerVolumeView(QWidget *parent = nullptr);

    static PlayerVolumeView *loadFromNib();
    // Sets the slider's images and delegate, then its value from the output volume.
    void awakeFromNib();

    KWBSlider *slider() const { return m_slider; }
    void setSlider(KWBSlider *slider) { m_slider = slider; }

    void sliderFinished(KWBSlider *slider) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<KWBSlider> m_slider;
};
