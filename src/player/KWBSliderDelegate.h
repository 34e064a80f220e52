// What the owner of an image slider hears: every change of the value by the pointer (the
// press and each drag step) and the release. Both are optional.
#pragma once

class KWBSlider;

class KWBSliderDelegate {
public:
    virtual ~KWBSliderDelegate() = default;
    virtual void sliderChange(KWBSlider *) {}
    virtual void sliderFinished(KWBSlider *) {}
};
