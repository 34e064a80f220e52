// What the player views hear from their control bar: a control code (a button, or the
// user moving the position: 101), the position the user let go of, and a chosen
// definition. Every method is optional; the delegate is a QObject, held weakly.
#pragma once

#include <QtGlobal>

class ControlViewDelegate {
public:
    virtual ~ControlViewDelegate() = default;
    virtual void controlViewClickButton(qint64 /*code*/) {}
    virtual void controlViewSliderFinished(double /*seconds*/) {}
    virtual void controlViewChoiceDefine(qint32 /*definition*/) {}
};
