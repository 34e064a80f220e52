// The volume popup of the control bars: the computer's output volume on a vertical image
// slider. It reads the volume when it is made (a bar makes a new one at each opening, so
// it always starts at the volume of that moment) and sets it once, when the knob is let
// go; dragging alone changes nothing.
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
