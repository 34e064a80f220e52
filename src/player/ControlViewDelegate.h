// What a control bar tells its player view: a button was used (its tag), the position
// slider was let go, a definition was picked. Every method is optional.
#pragma once

#include <QtGlobal>

class ControlViewDelegate {
public:
    virtual ~ControlViewDelegate() = default;

    virtual void controlViewClickButton(qint64 /*tag*/) {}
    virtual void controlViewSliderFinished(double /*seconds*/) {}
    virtual void controlViewChoiceDefine(qint32 /*definition*/) {}
};
